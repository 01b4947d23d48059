#pragma once
// Pictures on the clipboard: writing PNG data with an optional confirmation notice, and
// reading the image files named by clipboard or drop data.
//
// The data we write offers "image/png" first, then "image/tiff" when given. It also
// offers the picture as an image, decoded only when a program asks for it, so that
// programs wanting another image type (BMP, JPEG...) are served from the same PNG.

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QMimeData>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <cstdint>

#include <memory>
#include <optional>

class QWidget;

namespace vorlix {
class ClipboardReader;
}

namespace vorlix::Pasteboard {

inline constexpr char pngType[] = "image/png";
inline constexpr char tiffType[] = "image/tiff";

// How often the clipboard's content has changed in this run, by us or by any other
// program: the same number means the same content. Counting starts with the first call
// of this or of `setMimeData`.
std::int64_t changeCount();
// Replaces the clipboard's content.
void setMimeData(std::unique_ptr<QMimeData> data);

// The clipboard data `copyPNG` writes.
std::unique_ptr<QMimeData> pngMimeData(const QByteArray& png, const std::optional<QByteArray>& tiff);

// Replaces the clipboard's content with the picture; shows `notice` over `window` (or the
// screen under the pointer) when given.
void copyPNG(const QByteArray& png, const std::optional<QByteArray>& tiff, const std::optional<QString>& notice,
             QWidget* window);

// Replaces the clipboard's content with the picture, encoded as PNG on a worker thread while
// the interface goes on (a 5K screenshot takes a second or more); then shows `notice` as
// `copyPNG` does. A copy made meanwhile, by us or another program, stays: this one is
// dropped. Beeps when the picture cannot be encoded.
void copyImage(const QImage& image, double pixelsPerPoint, const std::optional<QString>& notice,
               QPointer<QWidget> window);

// The clipboard's content as a paste takes it: the types offered, then the bytes of a type
// only when asked for. Another program's content on X11 is read on a worker thread while
// the interface thread goes on (a holder may take seconds to hand over megabytes); ours,
// and any where there is no X11 display, comes from Qt's clipboard at once.
class Offer {
public:
    // What the clipboard holds now.
    static QCoro::Task<Offer> current();
    // What a drop carries. Another program's drop on X11 is read on a worker thread too, its
    // types taken from the drop's own list; the bytes a paste asks for first (a URI list,
    // else an image type) are asked for at once. Data dragged within this program
    // (`fromThisProgram`) is read as it stands.
    static Offer ofDrop(const QMimeData& data, bool fromThisProgram);

    // Waits, on the calling thread, until the bytes asked for at once have arrived or
    // `bound` has passed. A dropping program is owed its answer before it is told the drop
    // is done, after which some forget what they dropped.
    void awaitFirst(std::chrono::milliseconds bound) const;
    // Whether the holder handed over the bytes asked for at once: false once it has failed
    // to, as a program that quit or hung does; true for data read as it stands.
    bool firstHandedOver() const;

    const QStringList& formats() const { return m_formats; }
    bool hasFormat(const QString& type) const { return m_formats.contains(type); }
    // The bytes offered as `type`; nothing when the type is not offered or the holder does
    // not hand them over.
    QCoro::Task<std::optional<QByteArray>> data(const QString& type) const;
    // The data when it is held by Qt's clipboard, to read as it stands; nullptr for data
    // read from another program, or once the clipboard has dropped it.
    const QMimeData* local() const { return m_local.data(); }

private:
    QStringList m_formats;
    QPointer<const QMimeData> m_local;
    ClipboardReader* m_reader = nullptr;
    // The type asked for at once, and its answer to come.
    QString m_firstType;
    QFuture<std::optional<QByteArray>> m_first;
};

// What the clipboard offers, as far as it is known without waiting on its holder.
struct Offered {
    QStringList types;
    bool image = false; // a picture can be made of it: image data, or image files it names
    bool operator==(const Offered&) const = default;
};
// Ours is known at once. Another program's is asked for on a worker thread when the
// clipboard changes, and is nullopt until that program answers: a menu item or a key
// that asks whether it may paste never waits on a holder that is slow or hung.
std::optional<Offered> offered();

// The local files among `data`'s URLs whose extension names an image type, in order.
// URLs of folders, of other types, with an unknown or no extension are left out.
QList<QUrl> imageFileUrls(const QMimeData& data);
// The same among the URLs of a URI list ("text/uri-list" data).
QList<QUrl> imageFileUrls(const QByteArray& uriList);

// Whether a picture can be made from `data`: image data of any type, or image files named
// by it (copied or dragged from a file manager). What a paste, a drop and "Carica dagli
// appunti" take; whether the data decodes is found out when it is taken.
bool offersImage(const QMimeData& data);
// Whether data of these types may hold a picture: image data, or a URI list that may name
// image files. Known from the types alone, without asking the holder for any bytes, as a
// drag must be judged at every move of the pointer.
bool mayOfferImage(const QStringList& formats);

} // namespace vorlix::Pasteboard
