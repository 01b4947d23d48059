#pragma once
// The clipboard's writer on an X11 session (platform/ClipboardWriter.h): the CLIPBOARD
// selection owned by a window of its own, on a display connection and a worker thread of
// its own.

#include "platform/ClipboardWriter.h"

#include <memory>

namespace vorlix {

// The writer on the running application's X11 display; nullptr when there is none (as with
// Wayland or the offscreen platform).
std::unique_ptr<ClipboardWriter> makeX11ClipboardWriter();

} // namespace vorlix
