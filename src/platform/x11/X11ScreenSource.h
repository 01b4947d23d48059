#pragma once
// Screens, windows and pictures of an X11 session, over the xcb connection of the running
// QGuiApplication: monitors from RandR, the window list from the window manager's
// stacking order (the plain window tree when none runs), screen pictures through MIT-SHM
// (a plain GetImage when the server offers no shared memory) and window pictures from
// the Composite extension.

#include "platform/ScreenSource.h"

#include <chrono>
#include <memory>

namespace vorlix {

// The source of the running application's X11 connection; nullptr when the application
// does not run on the xcb platform. Without `sharedMemory` it grabs as it does when the
// server offers no MIT-SHM (a server on another machine). The shared memory of a grab is
// kept for the next ones until no picture has held it for `keepFreeSegmentsFor`; a grab
// after that pays for new memory (190 ms for a 5K screen under Xvfb, against 4 ms).
// Memory filled by prepareGrabs is kept until a grab uses it.
std::unique_ptr<ScreenSource> makeX11ScreenSource(
    bool sharedMemory = true, std::chrono::milliseconds keepFreeSegmentsFor = std::chrono::seconds(5));

} // namespace vorlix
