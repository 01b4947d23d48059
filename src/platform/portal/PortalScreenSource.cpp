/*
 * Builds the screen source of a Wayland session, where every pixel comes through the desktop
 * portal's screenshot request. Screens come from Qt's own list, and window queries, window grabs
 * and single grabs answer empty, gone or failed with the reason whyWaylandLacks gives.
 * grabScreensAtOnce makes one PortalScreenshot per call, owned by m_requests; its answer deletes
 * it and either maps the portal's error or splits the desktop picture among the screens asked for.
 */
#include "platform/portal/PortalScreenSource.h"

#include "platform/portal/PortalScreenshot.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <set>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// Why a Wayland session lacks `capability`.
QString whyWaylandLacks(ScreenCapability capability)
{
    switch (capability) {
    case ScreenCapability::windowCapture:
        return u"In una sessione Wayland non è possibile catturare una singola finestra."_s;
    case ScreenCapability::scrolling:
        return u"In una sessione Wayland non è possibile eseguire la cattura a scorrimento."_s;
    case ScreenCapability::liveGrabs:
        return u"In una sessione Wayland ogni immagine dello schermo passa dal portale del desktop, che può chiedere "
               u"il permesso ogni volta."_s;
    case ScreenCapability::globalHotkeys:
        return u"In una sessione Wayland le scorciatoie globali non funzionano: assegna una scorciatoia del desktop "
               u"al comando «vorlix vorlix://capture/area»."_s;
    }
    // Reached only for a value outside the enum's cases; the reason is then empty.
    return {};
}

// Only a refusal stays a refusal; a timeout, a missing portal and an unreadable picture all become
// a failed grab, each keeping the portal's message.
ScreenGrabError grabErrorOf(const PortalScreenshotError& error)
{
    switch (error.kind) {
    case PortalScreenshotErrorKind::refused:
        return {ScreenGrabError::Kind::refused, error.message};
    case PortalScreenshotErrorKind::timedOut:
    case PortalScreenshotErrorKind::unavailable:
    case PortalScreenshotErrorKind::badPicture:
        break;
    }
    return ScreenGrabError::grabFailed(error.message);
}

class PortalScreenSource final : public ScreenSource {
public:
    explicit PortalScreenSource(QDBusConnection connection)
        : m_connection(std::move(connection)), m_capabilities(capabilitiesFrom(&whyWaylandLacks))
    {
    }

    ScreenCapabilities capabilities() const override { return m_capabilities; }

    std::vector<ScreenInfo> screens() const override
    {
        std::vector<ScreenInfo> screens;
        // The id hashes the screen's name, so each call within the run gives the same screen the
        // same id.
        for (const QScreen* screen : QGuiApplication::screens())
            screens.push_back({.id = std::uint32_t(qHash(screen->name())),
                               .name = screen->name(),
                               .geometry = screen->geometry(),
                               .devicePixelRatio = screen->devicePixelRatio()});
        return screens;
    }

    // The session shows the program no other window, so there is none to list, activate or grab.
    std::vector<WindowInfo> windowsFrontToBack(const std::set<std::uint32_t>&, OwnWindows) const override { return {}; }
    std::optional<WindowInfo> activeWindow() const override { return std::nullopt; }
    ScreenGrab grab(const ScreenInfo&, const QRectF&) override
    {
        return ScreenGrabError::grabFailed(whyWaylandLacks(ScreenCapability::liveGrabs));
    }
    WindowGrab grabWindow(std::uint32_t) override { return WindowGrabError{WindowGrabError::Kind::gone}; }
    void activateWindow(std::uint32_t) override {}

    void grabScreensAtOnce(const std::vector<ScreenInfo>& screens, std::function<void(ScreensGrab)> done) override
    {
        // One request of its own each, which ends with its answer, or with the source.
        auto* portal = new PortalScreenshot(m_connection, &m_requests);
        // asked turns null once the portal is destroyed with m_requests, so the answer schedules
        // the deletion only of one still alive.
        QPointer<PortalScreenshot> asked = portal;
        // screens is copied into the completion, so the split uses the screens asked for even once
        // the caller's vector is gone.
        portal->request([asked, screens, done = std::move(done)](PortalScreenshotResult result) {
            if (asked)
                asked->deleteLater();
            if (const auto* error = std::get_if<PortalScreenshotError>(&result))
                done(grabErrorOf(*error));
            else
                done(splitDesktopPicture(std::get<QImage>(result), screens));
        });
    }

private:
    QDBusConnection m_connection;
    ScreenCapabilities m_capabilities;
    // Parent of each request under way: destroying the source destroys them, and a
    // PortalScreenshot's destructor cancels its request, so its completion never runs.
    QObject m_requests; // the requests under way
};

} // namespace

std::unique_ptr<ScreenSource> makePortalScreenSource(QDBusConnection connection)
{
    return std::make_unique<PortalScreenSource>(std::move(connection));
}

} // namespace vorlix
