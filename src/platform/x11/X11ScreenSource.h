#pragma once
// Screens, windows and pictures of an X11 session, over the xcb connection of the running
// QGuiApplication: monitors from RandR, the window list from the window manager's
// stacking order (the plain window tree when none runs), screen pictures through GetImage
// and window pictures from the Composite extension. Pixels of every TrueColor visual are
// read (core/imaging/PackedPixels.h): screens of depth 15, 16, 24 and 30 into RGB32, windows
// with alpha into ARGB32_Premultiplied, 8 bits a channel. X11Windows describes the
// screens and windows, X11Pixels reads their pixels.

#include "platform/ScreenSource.h"

#include <chrono>
#include <memory>

namespace vorlix {

// The source of the running application's X11 connection; nullptr when the application
// does not run on the xcb platform. Its pictures are in memory of its own, which is kept
// for the next grabs until no picture has held it for `keepUnusedPicturesFor`: longer than
// people pause between captures, so that the press after a pause costs what the press in
// a row costs, and short enough that the memory is back a minute after the last capture.
std::unique_ptr<ScreenSource> makeX11ScreenSource(
    std::chrono::milliseconds keepUnusedPicturesFor = std::chrono::seconds(40));

} // namespace vorlix
