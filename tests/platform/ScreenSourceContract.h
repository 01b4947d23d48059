#pragma once
// What every screen source promises of the pictures it hands out, checked over one source as
// a test has set it up: each picture, whichever way it leaves the source (a screen, a
// rectangle of one, every screen at once, a window, the pixels beneath others), keeps its
// QImage format's promise (core/imaging/FormatPromise.h). A failure names the way out, the
// format and the first pixel that breaks it.

#include "platform/ScreenSource.h"

#include <QRect>

#include <cstdint>
#include <vector>

namespace vorlix::test {

struct ContractScene {
    // Windows grabbed besides those the source lists (a window it leaves out of its list,
    // such as one the window manager does not manage, is still grabbed by its number).
    std::vector<std::uint32_t> windows;
    // Rectangles in logical global pixels grabbed, and grabbed beneath, besides the frames
    // of the listed windows.
    std::vector<QRect> areas;
};

// How many pictures of each way out were checked.
struct PicturesChecked {
    int screens = 0; // whole screens, rectangles of them, every screen at once
    int windows = 0; // window grabs that gave a picture
    int beneath = 0; // grabs beneath that gave a picture
};

PicturesChecked expectPicturesKeepTheirFormat(ScreenSource& source, const ContractScene& scene = {});

// Pictures to show in windows that tempt a source to break the promise: `picture` (RGB32)
// with 0 in the byte RGB32 holds as 0xFF, as X leaves it undefined; a premultiplied picture
// of `size` whose colour lies above its alpha.
QImage pictureWithout0xFF(QImage picture);
QImage colourAboveAlpha(QSize size);

} // namespace vorlix::test
