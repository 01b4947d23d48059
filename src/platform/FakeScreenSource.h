#pragma once
// The screen source of a session without a display (tests on the offscreen platform):
// the screens, windows, pictures and capabilities are those the test gives. A screen's
// picture is in device pixels; a grab cuts the asked rectangle out of it. Without live
// grabs it plays a portal's session: grabs fail, and the screens come at once from one
// picture of the whole desktop, a turn of the event loop later. The pictures it is given
// are made to keep their format's promise as they come in, as a real source makes its own.

#include "platform/ScreenSource.h"

#include <QObject>

#include <map>
#include <variant>

namespace vorlix {

class FakeScreenSource final : public ScreenSource {
public:
    ScreenCapabilities capabilities() const override { return m_capabilities; }
    std::vector<ScreenInfo> screens() const override { return m_screens; }
    std::vector<WindowInfo> windowsFrontToBack(const std::set<std::uint32_t>& excluded = {},
                                               OwnWindows own = OwnWindows::leftOut) const override;
    std::optional<WindowInfo> activeWindow() const override;
    ScreenGrab grab(const ScreenInfo& screen, const QRectF& points) override;
    WindowGrab grabWindow(std::uint32_t window) override;
    // Makes a known window the active one; every request is recorded.
    void activateWindow(std::uint32_t window) override;
    void grabScreensAtOnce(const std::vector<ScreenInfo>& screens, std::function<void(ScreensGrab)> done) override;

    void setCapabilities(ScreenCapabilities capabilities) { m_capabilities = std::move(capabilities); }
    // What grabScreensAtOnce answers without live grabs: the whole desktop's picture, in
    // device pixels, or why there is none.
    void setDesktopPicture(std::variant<QImage, ScreenGrabError> answer);
    int desktopPictureCount() const { return m_desktopPictures; }

    // `picture` is the screen's content, geometry.size() × devicePixelRatio pixels.
    void addScreen(const ScreenInfo& screen, const QImage& picture);
    // Windows are added front to back; `picture` is what grabWindow returns. A window that
    // is not `listed` is one a real source leaves out of its list (too small, too
    // transparent): it is still shown, grabbed and active.
    void addWindow(const WindowInfo& window, const QImage& picture = {}, bool listed = true);
    void removeWindow(std::uint32_t window);
    void removeScreen(std::uint32_t screen);
    // While set, grabs of the screen fail (grabFailed), as a refused grab of the server does.
    void setGrabFails(std::uint32_t screen, bool fails);
    void setActiveWindow(std::optional<std::uint32_t> window) { m_active = window; }
    // While off, window grabs answer notKept, as without a compositing manager.
    void setWindowPixelsKept(bool kept) { m_windowPixelsKept = kept; }
    int grabCount() const { return m_grabCount; }
    const std::vector<std::uint32_t>& activationRequests() const { return m_activationRequests; }

private:
    ScreenCapabilities m_capabilities;
    std::variant<QImage, ScreenGrabError> m_desktop;
    int m_desktopPictures = 0;
    std::vector<ScreenInfo> m_screens;
    std::map<std::uint32_t, QImage> m_screenPictures;
    std::set<std::uint32_t> m_failingScreens;
    std::vector<WindowInfo> m_windows;
    std::map<std::uint32_t, QImage> m_windowPictures;
    std::set<std::uint32_t> m_unlisted;
    std::optional<std::uint32_t> m_active;
    bool m_windowPixelsKept = true;
    int m_grabCount = 0;
    QObject m_life; // ends the answers still to come with the source
    std::vector<std::uint32_t> m_activationRequests;
};

} // namespace vorlix
