#pragma once
// What a QImage's format promises of its bytes, checked and kept. Qt's painters and
// converters read a picture by its format without looking at it: an opaque format with
// bits to spare (RGB32, RGBX8888, RGBX64) is taken to hold all ones there, and a premultiplied
// one (ARGB32_Premultiplied, RGBA8888_Premultiplied, RGBA64_Premultiplied) to hold no colour
// above its alpha. A painter copies RGB32 into a picture with alpha as it stands, so another
// value in its spare byte becomes the alpha of whatever it is drawn into; colour above alpha
// overflows when blended.
//
// Pictures the program makes itself keep the promise. Those that come from outside (the X
// server's pixels, an image decoder, another program's image object) keep it only where they
// are made to, at the border where they cross into the program, so that nothing above has to
// distrust them. Stateless; callable from any thread.

#include <QImage>
#include <QPoint>

#include <cstddef>
#include <optional>

namespace vorlix::FormatPromise {

// The first pixel, row by row, that breaks the promise of its picture's format; nullopt when
// every pixel keeps it, and for a format that promises nothing of the kind (no alpha and no
// spare bits, or alpha that is not premultiplied). Formats of 8- and 16-bit channels are read;
// a picture of another format with spare bits or premultiplied alpha is not, and counts as
// breaking the promise at its first pixel.
std::optional<QPoint> firstBreach(const QImage& image);

// Makes `image` keep its format's promise: spare bits set, colour lowered to its alpha. Reads
// the picture once and writes (detaching it) only from the first pixel that breaks it. A
// picture of a format firstBreach does not read is converted by Qt to RGB32 or
// ARGB32_Premultiplied first.
void keep(QImage& image);

// Copies `pixels` pixels of four bytes whose fourth byte is alpha or spare (RGB32 and
// ARGB32_Premultiplied on this little-endian machine, RGBX8888, RGBA8888_Premultiplied) as
// memcpy would, keeping the promise on the way: an opaque picture's spare bytes become 0xFF;
// a premultiplied picture's colour bytes are lowered to their alpha. As fast as memcpy from
// memory in cache, for the copies pixels take anyway.
void copyOpaque(uchar* to, const uchar* from, std::size_t pixels);
void copyPremultiplied(uchar* to, const uchar* from, std::size_t pixels);

} // namespace vorlix::FormatPromise
