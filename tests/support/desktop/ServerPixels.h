#pragma once
// How the test desktop's X server packs the pixels of a TrueColor visual, and colours and
// pictures packed and read as the tests put and read them, apart from the program's own
// reading so that the tests check it: a colour is packed as X clients put theirs, each 8-bit
// channel widened to 16 bits (c × 257) and its top bits kept (5 bits of 255 are 31, 10 bits
// of 128 are 514); a pixel is read by rounding each channel's intensity to the nearest
// 8-bit level (std::lround(v × 255 / (2ⁿ − 1))). An 8-bit colour packed into channels of 8
// bits or more reads back as itself; into fewer, as the nearest level the screen shows.

#include <QByteArray>
#include <QImage>

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace vorlix::test {

struct ServerVisual {
    xcb_visualid_t id = 0;
    int depth = 0;
    int bitsPerPixel = 0;
    int rowPadBits = 0;
    bool mostSignificantFirst = false;
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    // The depth's bits no colour takes: alpha at depth 32, none at the screen depths.
    std::uint32_t alpha = 0;
};

// The visual of that id, or the first TrueColor visual of `depth`; nullopt when the server
// offers none (or the visual is not TrueColor).
std::optional<ServerVisual> serverVisual(xcb_connection_t* connection, xcb_visualid_t visual);
std::optional<ServerVisual> serverVisualOfDepth(xcb_connection_t* connection, int depth);
// The root window's visual: the screen's depth and layout.
ServerVisual rootVisual(xcb_connection_t* connection);
// The same on the test's desktop, through a connection of its own.
ServerVisual desktopRootVisual();

// The pixel of an (unpremultiplied, where the visual has alpha premultiplied) colour. The
// bits of the pixel no channel takes (the fourth byte of a depth-24 pixel, the top two bits
// of a depth-30 one) are the top bits of `spare`.
std::uint32_t packedColour(QRgb colour, const ServerVisual& visual, std::uint8_t spare = 0);
QRgb readPixel(std::uint32_t pixel, const ServerVisual& visual);

// Pixel values, `width` a row, as rows for PutImage: in the server's byte order, each row
// padded.
QByteArray packedRows(const std::vector<std::uint32_t>& pixels, int width, const ServerVisual& visual);
// `picture` (RGB32 or ARGB32_Premultiplied) as rows for PutImage, each pixel packed, its
// spare bits from the picture's fourth byte as it stands.
QByteArray packedRows(const QImage& picture, const ServerVisual& visual);
// Rows of `width` pixels as GetImage gives them, read into RGB32, or ARGB32_Premultiplied
// where the visual has alpha; a null image when `bytes` holds fewer.
QImage readRows(const QByteArray& bytes, int width, int rows, const ServerVisual& visual);
// What a screen of `visual` shows of `picture`: each colour packed and read back.
QImage asShown(const QImage& picture, const ServerVisual& visual);

} // namespace vorlix::test
