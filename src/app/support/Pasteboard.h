#pragma once
// Pictures and text on the clipboard: copies whose picture is made on a worker thread with
// an optional confirmation notice, and reading what the clipboard offers and the image
// files named by clipboard or drop data.
//
// A copy's picture offers "image/png" first, then "image/tiff" when given. It also offers
// the picture as an image, made from the PNG only when a program asks for it, so that
// programs wanting another image type (BMP, JPEG...) are served from the same PNG.
//
// Where the session lets another program wait for bytes (X11), a copy's types are offered
// at once and its picture handed over when it is made, by the session's ClipboardWriter,
// which then holds every copy of the program; elsewhere Qt's clipboard takes the copy
// whole once its picture is made. The program's copies go through its one `Clipboard`,
// made over the writer the session chose (platform/PlatformSession.h) and handed down to
// whatever copies or pastes.

#include "core/model/DocumentModel.h"
#include "core/model/ExportOptions.h"
#include "core/render/ImageProviding.h"
#include "platform/ClipboardWriter.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QMimeData>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstdint>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace vorlix {
class ClipboardReader;
}

namespace vorlix::Pasteboard {

inline constexpr char pngType[] = "image/png";
inline constexpr char tiffType[] = "image/tiff";

// The clipboard data a picture's copy gives Qt's clipboard.
std::unique_ptr<QMimeData> pngMimeData(const QByteArray& png, const std::optional<QByteArray>& tiff);

// A copy's picture: its PNG, which may still be being made (`png` then finishes later, with
// nullptr when none could be made), and its size in pixels.
struct Picture {
    QFuture<std::shared_ptr<const ClipboardWriter::Bytes>> png;
    QSize size;
    std::optional<QByteArray> tiff;
    // Set when a later copy takes the clipboard: the making stops, and gives nothing.
    std::shared_ptr<std::atomic<bool>> unwanted = std::make_shared<std::atomic<bool>>(false);
};

// A document's picture as it is drawn when asked for: the document, the images it reads
// (shared, never copied) and how it is drawn.
struct Drawing {
    DocumentModel document;
    std::shared_ptr<const ImageProviding> images;
    ExportOptions options;
};

// The export of `document` as a PNG (Exporter::writePng), drawn and encoded band by band on
// a worker thread into memory or, when large, a file of its own; nothing when the document
// cannot be drawn. `images` is kept until it is made.
std::optional<Picture> drawnPicture(DocumentModel document, std::shared_ptr<const ImageProviding> images,
                                    const ExportOptions& options);

// What one copy puts on the clipboard: a picture, and other types with their bytes.
struct Copy {
    std::optional<Picture> picture;
    std::vector<std::pair<QString, QByteArray>> data;
};

// A copy as the session's writer holds it (Pasteboard.cpp).
struct OwnCopy;
class Clipboard;

// The clipboard's content as a paste takes it (Clipboard::offer): the types offered, then
// the bytes of a type only when asked for. Another program's content on X11 is read on a
// worker thread while the interface thread goes on (a holder may take seconds to hand over
// megabytes); ours is read from the copy itself (its picture once made), and any where
// there is no X11 display comes from Qt's clipboard at once.
class Offer {
public:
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
    // The plain text offered, as a text field pastes it; nothing when there is none or the
    // holder does not hand it over.
    QCoro::Task<std::optional<QString>> text() const;
    // The data when it is held by Qt's clipboard, to read as it stands; nullptr for data
    // read from another program, or once the clipboard has dropped it.
    const QMimeData* local() const { return m_local.data(); }

private:
    friend class Clipboard;

    QStringList m_formats;
    QPointer<const QMimeData> m_local;
    // Our own copy, where the platform's writer holds it.
    std::shared_ptr<const OwnCopy> m_own;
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

// The program's clipboard: where its copies go, through the session's writer when it has
// one (which then holds every copy of the program), else through Qt's clipboard, and what
// the clipboard offers a paste. One for the program, handed down to whatever copies or
// pastes; a test makes its own, over a fake writer or none. Main thread only.
class Clipboard {
public:
    // `writer`, the session's, outlives the clipboard; none: Qt's clipboard takes the copies.
    // At the program's end the copy on the clipboard is handed to the session's clipboard
    // manager, as Qt's clipboard would hand it over.
    explicit Clipboard(ClipboardWriter* writer);
    ~Clipboard();
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;

    // Replaces the clipboard's content with `copy`: at once where other programs can wait
    // for the picture (a writer), else once the picture is made. Shows `notice` over
    // `window` (or the screen under the pointer) once the picture is made, or, when there is
    // none, at once; beeps when nothing but a picture was to be copied and it could not be
    // made. A later copy, by us or by another program, before then drops this one.
    void copy(Copy copy, const std::optional<QString>& notice, QPointer<QWidget> window);
    // Replaces the clipboard's content with the picture; shows `notice` over `window` (or
    // the screen under the pointer) when given.
    void copyPNG(const QByteArray& png, const std::optional<QByteArray>& tiff, const std::optional<QString>& notice,
                 QWidget* window);
    // Replaces the clipboard's content with the picture, encoded as PNG on a worker thread
    // while the interface goes on (a 5K screenshot takes a second or more); then shows
    // `notice` as `copyPNG` does. Beeps when the picture cannot be encoded.
    void copyImage(const QImage& image, double pixelsPerPoint, const std::optional<QString>& notice,
                   QPointer<QWidget> window);
    // Replaces the clipboard's content with the text.
    void copyText(const QString& text);

    // How often the clipboard's content has changed since this was made, by us or by any
    // other program: the same number means the same content.
    std::int64_t changeCount() const;
    // What the clipboard holds now.
    QCoro::Task<Offer> offer() const;
    // Ours is known at once. Another program's is asked for on a worker thread when the
    // clipboard changes, and is nullopt until that program answers: a menu item or a key
    // that asks whether it may paste never waits on a holder that is slow or hung.
    std::optional<Offered> offered();

private:
    struct Copies;
    class OfferWatch;

    // Shared with the copies whose picture is still being made.
    std::shared_ptr<Copies> m_copies;
    // The connections to Qt's clipboard and the application end with the clipboard.
    std::unique_ptr<QObject> m_lifetime;
    std::unique_ptr<OfferWatch> m_watch;
};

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
