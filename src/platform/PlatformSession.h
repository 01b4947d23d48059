#pragma once
// The desktop session the program runs in, told in this one place: the desktop portal of
// a Wayland session (portal/), X11 when the application runs on Qt's xcb platform (x11/),
// otherwise the fakes of a session without a display. Its services come from that one
// choice, and what the session allows is its screen source's capabilities(), which every
// service made here obeys: without global hot keys its hot-key centre registers nothing.

#include "platform/ClipboardWriter.h"
#include "platform/HotkeyCenter.h"
#include "platform/ScreenSource.h"

#include <memory>

namespace vorlix {

struct PlatformSession {
    std::unique_ptr<ScreenSource> screens;
    // Registers combinations only where `screens` says the session has global hot keys.
    // Declared after the screens, so that it goes first.
    std::unique_ptr<HotkeyCenter> hotkeys;
    // Where the program's copies go; none where Qt's clipboard takes them.
    std::unique_ptr<ClipboardWriter> clipboard;
};

// The services of the session the program runs in; made once, after the application.
PlatformSession makePlatformSession();

// The session's clipboard writer, as makePlatformSession chooses it: X11's wherever the
// application has an X11 display (XWayland's too, which other programs' clipboards share),
// else none.
std::unique_ptr<ClipboardWriter> makePlatformClipboardWriter();

} // namespace vorlix
