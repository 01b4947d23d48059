#pragma once
// A picture taken from clipboard or drop data that carries no file, and the density at
// which it joins a document. A picture whose pixels are at least half again as many as
// its points across (a shot of a dense screen, which records 108 dots per inch or more)
// is added at 2 pixels per point, anything else at 1.

#include "app/support/Pasteboard.h"
#include "core/imaging/ImageCoding.h"

#include <QCoroTask>
#include <QImage>
#include <QStringList>

#include <optional>
#include <variant>

class QMimeData;

namespace vorlix {

// Image data that clipboard or drop data offered and that was refused: no type of it gave
// a picture that passed ImageCoding::admit and decoded. The person is told why, as opening
// a refused file tells them: beyond the limits when a type's picture was, else unreadable.
struct RefusedPicture {
    ImageCoding::Refusal why;

    bool operator==(const RefusedPicture&) const = default;
};

struct PastedImage {
    // Upright (any EXIF orientation of the data applied), in the format a decoded picture has
    // and keeping its promise, whatever the data or the image object held.
    QImage image;
    double pixelsPerPoint = 1;
    // The PNG it joins a document as, when made already: encoded data's own PNG when it
    // needs no turning, else the picture encoded again.
    std::optional<ImageCoding::AdmittedPicture> png;

    // 2 when `pointWidth` is above 0 and `pixelWidth / pointWidth` is at least 1.5, else 1.
    static double pixelsPerPointFor(double pixelWidth, double pointWidth);

    // The first readable picture of the data: encoded image data ("image/png" first, then
    // the other image types), whose width in points follows the dots per inch it records
    // (72 when none); else an image object, whose points follow its device pixel ratio.
    // Nothing when the data holds no readable picture.
    static std::optional<PastedImage> read(const QMimeData& data);
    // The picture of one type's encoded data, once admitted (ImageCoding::admit), with its
    // PNG; else why it was refused, unreadable when its pixels cannot be read. Seconds for
    // a large picture: the clipboard's and drops' roads run it on the work pool.
    static std::variant<PastedImage, RefusedPicture> decoded(const QByteArray& data);
    // The same of data admitted already.
    static std::variant<PastedImage, RefusedPicture> decoded(const ImageCoding::AdmittedPicture& picture);

    // The picture as the PNG a panel keeps, admitted as every picture that comes in is;
    // else why not: unreadable when it cannot be encoded, or beyond the limits (an image
    // object too large).
    std::variant<ImageCoding::AdmittedPicture, RefusedPicture> admittedPng() const;
};

// The image files named by clipboard or drop data (copied or dragged from a file manager),
// as local paths in order.
struct PastedFiles {
    QStringList paths;
};

// What a paste takes from clipboard or drop data, as the editor's Paste and "Carica dagli
// appunti" both take it: the image files it names, which come with whatever picture of
// them the data also offers; else its picture, or its image data refused. Nothing when it
// holds neither files nor image data, or its holder handed no image data over.
using Pasted = std::variant<PastedFiles, PastedImage, RefusedPicture>;
std::optional<Pasted> readPasted(const QMimeData& data);
// The same from the clipboard, each type read only once the ones before it gave nothing.
QCoro::Task<std::optional<Pasted>> readPasted(Pasteboard::Offer offer);

} // namespace vorlix
