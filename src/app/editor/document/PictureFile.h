#pragma once
// An image file read to become a document's picture: opened, read and admitted
// (ImageCoding::admit) in one place, whichever road named it (opening it, a later start,
// a drop, a paste, "Aggiungi immagine", a history shot), with the reason the open-failure
// alert gives when it cannot be taken.

#include "core/imaging/ImageCoding.h"

#include <QFuture>
#include <QString>

#include <variant>

namespace vorlix::PictureFile {

// The picture the file at `path` holds; else why not: OpenFailures::missingReason,
// that it cannot be read or may not be, OpenFailures::notAPictureReason when it holds
// no picture that can be read, or that its picture is too large (OpenFailures::reason).
// A file larger than a project's image may be (2 GiB) is refused unread.
std::variant<ImageCoding::AdmittedPicture, QString> read(const QString& path);

// Files of at most these many bytes are read at once, within a frame.
constexpr qint64 readAtOnceBytes = qint64(4) << 20;
// `read`, done on the work pool for a larger file, whose reading and admitting would hold
// the interface for as long as the file is large. Awaited as a named future (GCC 12
// destroys twice a temporary written inside a co_await expression).
QFuture<std::variant<ImageCoding::AdmittedPicture, QString>> readSoon(const QString& path);

} // namespace vorlix::PictureFile
