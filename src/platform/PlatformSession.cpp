#include "platform/PlatformSession.h"

#include "platform/FakeHotkeyGrabber.h"
#include "platform/FakeScreenSource.h"
#include "platform/portal/PortalScreenSource.h"
#include "platform/portal/PortalScreenshot.h"
#include "platform/x11/X11ClipboardWriter.h"
#include "platform/x11/X11HotkeyGrabber.h"
#include "platform/x11/X11ScreenSource.h"

namespace vorlix {

std::unique_ptr<ScreenSource> makePlatformScreenSource()
{
    // Under Wayland the program's X11 connection is XWayland's, which sees no other
    // program's window, pixel nor key.
    if (isWaylandSession())
        return makePortalScreenSource();
    if (std::unique_ptr<ScreenSource> x11 = makeX11ScreenSource())
        return x11;
    return std::make_unique<FakeScreenSource>();
}

std::unique_ptr<ClipboardWriter> makePlatformClipboardWriter() { return makeX11ClipboardWriter(); }

PlatformSession makePlatformSession()
{
    PlatformSession session;
    session.screens = makePlatformScreenSource();
    // Under Wayland, XWayland's keyboard still names keys as the desktop's layout does;
    // nothing is grabbed with it, for want of global hot keys.
    std::unique_ptr<HotkeyGrabber> keys = makeX11HotkeyGrabber();
    if (!keys)
        keys = std::make_unique<FakeHotkeyGrabber>();
    session.hotkeys = std::make_unique<HotkeyCenter>(std::move(keys), session.screens->capabilities());
    session.clipboard = makePlatformClipboardWriter();
    return session;
}

} // namespace vorlix
