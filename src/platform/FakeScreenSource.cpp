/*
 * A screen source for tests: screens, windows and their pictures are added by hand, and grabs
 * answer from them in the order a real source checks things. Each grab is counted, failures are
 * chosen per screen or through capabilities, and activation requests are recorded.
 */
#include "platform/FakeScreenSource.h"

#include "core/imaging/FormatPromise.h"

#include <QTimer>

#include <algorithm>

namespace vorlix {

// Windows come in the order they were added; our own windows are left out unless asked for, as are
// excluded ones and those added as unlisted.
std::vector<WindowInfo> FakeScreenSource::windowsFrontToBack(const std::set<std::uint32_t>& excluded,
                                                             OwnWindows own) const
{
    std::vector<WindowInfo> shown;
    for (const WindowInfo& window : m_windows)
        if ((!window.ours || own == OwnWindows::listed) && !excluded.contains(window.id) &&
            !m_unlisted.contains(window.id))
            shown.push_back(window);
    return shown;
}

std::optional<WindowInfo> FakeScreenSource::activeWindow() const
{
    // A removed window is no longer active, even though m_active still holds its id.
    for (const WindowInfo& window : m_windows)
        if (m_active == window.id)
            return window;
    return std::nullopt;
}

ScreenGrab FakeScreenSource::grab(const ScreenInfo& screen, const QRectF& points)
{
    // Counted before any check, so failed grabs count too.
    ++m_grabCount;
    if (!m_capabilities.has(ScreenCapability::liveGrabs))
        return ScreenGrabError::grabFailed(m_capabilities.whyNot(ScreenCapability::liveGrabs));
    // The whole ScreenInfo must match a known screen, not only its id.
    const auto known = std::find(m_screens.begin(), m_screens.end(), screen);
    if (known == m_screens.end())
        return ScreenGrabError::displayNotFound();
    if (m_failingScreens.contains(screen.id))
        return ScreenGrabError::grabFailed();
    const QRect pixels = pixelRect(points, screen.devicePixelRatio);
    QImage picture = m_screenPictures.at(screen.id).copy(pixels);
    picture.setDevicePixelRatio(screen.devicePixelRatio);
    return picture;
}

WindowGrab FakeScreenSource::grabWindow(std::uint32_t window)
{
    ++m_grabCount;
    // A window that is gone reports that before whether its pixels are kept.
    const auto picture = m_windowPictures.find(window);
    if (picture == m_windowPictures.end())
        return WindowGrabError{WindowGrabError::Kind::gone};
    if (!m_windowPixelsKept)
        return WindowGrabError{WindowGrabError::Kind::notKept};
    return picture->second;
}

void FakeScreenSource::activateWindow(std::uint32_t window)
{
    // Every request is recorded; only a window that is present becomes active.
    m_activationRequests.push_back(window);
    if (std::any_of(m_windows.begin(), m_windows.end(),
                    [window](const WindowInfo& shown) { return shown.id == window; }))
        m_active = window;
}

void FakeScreenSource::grabScreensAtOnce(const std::vector<ScreenInfo>& screens, std::function<void(ScreensGrab)> done)
{
    if (m_capabilities.has(ScreenCapability::liveGrabs))
        return ScreenSource::grabScreensAtOnce(screens, std::move(done));
    ++m_desktopPictures;
    // Answers on a later turn of the event loop, as a real source would, with the desktop answer
    // as it was when asked; bound to m_life, so nothing runs once the source is gone.
    QTimer::singleShot(0, &m_life, [desktop = m_desktop, screens, done = std::move(done)] {
        if (const auto* error = std::get_if<ScreenGrabError>(&desktop))
            done(*error);
        else
            done(splitDesktopPicture(std::get<QImage>(desktop), screens));
    });
}

namespace {

// What the test gives, as a real source would hand it out.
QImage keepingItsPromise(QImage picture)
{
    FormatPromise::keep(picture);
    return picture;
}

} // namespace

void FakeScreenSource::setDesktopPicture(std::variant<QImage, ScreenGrabError> answer)
{
    if (auto* picture = std::get_if<QImage>(&answer))
        *picture = keepingItsPromise(std::move(*picture));
    m_desktop = std::move(answer);
}

void FakeScreenSource::addScreen(const ScreenInfo& screen, const QImage& picture)
{
    // Adding an id again appends another entry but replaces its picture.
    m_screens.push_back(screen);
    m_screenPictures[screen.id] = keepingItsPromise(picture);
}

void FakeScreenSource::addWindow(const WindowInfo& window, const QImage& picture, bool listed)
{
    m_windows.push_back(window);
    m_windowPictures[window.id] = keepingItsPromise(picture);
    if (!listed)
        m_unlisted.insert(window.id);
}

void FakeScreenSource::removeScreen(std::uint32_t screen)
{
    // Removes every entry with that id.
    std::erase_if(m_screens, [screen](const ScreenInfo& shown) { return shown.id == screen; });
    m_screenPictures.erase(screen);
}

void FakeScreenSource::setGrabFails(std::uint32_t screen, bool fails)
{
    if (fails)
        m_failingScreens.insert(screen);
    else
        m_failingScreens.erase(screen);
}

void FakeScreenSource::removeWindow(std::uint32_t window)
{
    std::erase_if(m_windows, [window](const WindowInfo& shown) { return shown.id == window; });
    m_windowPictures.erase(window);
    m_unlisted.erase(window);
}

} // namespace vorlix
