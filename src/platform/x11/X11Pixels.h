#pragma once
// Pictures of what an X11 server shows, read over an xcb connection: of the root (the
// screen) through GetImage, and of a window's own pixels from the Composite extension,
// which only a compositing manager keeps. Pixels of every TrueColor visual are read
// (core/imaging/PackedPixels.h): screens of depth 15, 16, 24 and 30 into RGB32, windows
// with alpha into ARGB32_Premultiplied, 8 bits a channel, each keeping its format's
// promise. The pictures are in memory of its own, kept for the next grabs until no
// picture has held it for a while.

#include "core/imaging/LargePageImage.h"
#include "core/imaging/PackedPixels.h"

#include <QImage>
#include <QRect>
#include <QTimer>

#include <xcb/xcb.h>

#include <chrono>
#include <map>
#include <optional>

namespace vorlix {

class X11Pixels {
public:
    // Memory no picture has held for `keepUnusedPicturesFor` goes back.
    X11Pixels(xcb_connection_t* connection, std::chrono::milliseconds keepUnusedPicturesFor);
    X11Pixels(const X11Pixels&) = delete;
    X11Pixels& operator=(const X11Pixels&) = delete;

    // Whether the server can name a window's own pixels (Composite 0.2), which a
    // compositing manager then keeps.
    bool readsWindowPixels() const { return m_hasComposite; }

    // Pixels of `drawable`, of `visual`, in device pixels; a null image when the server
    // refuses or the visual's pixels cannot be read.
    QImage image(xcb_drawable_t drawable, const QRect& pixels, xcb_visualid_t visual);
    // `part` of a window's own pixels, as a compositing manager keeps them apart from the
    // screen; a null image when there are none (no compositing manager).
    QImage windowPixels(xcb_window_t window, const QRect& part, xcb_visualid_t visual);

private:
    // The reader of pixels of `visual`, made once; nullptr for a visual whose pixels it
    // cannot read.
    const PackedPixelReader* readerOf(xcb_visualid_t visual);

    xcb_connection_t* m_connection;
    bool m_hasComposite = false;
    LargePageImagePool m_pictures;
    std::map<xcb_visualid_t, std::optional<PackedPixelReader>> m_readers;
    std::chrono::milliseconds m_keepUnusedPicturesFor;
    QTimer m_sweep; // runs while the pool keeps memory
};

} // namespace vorlix
