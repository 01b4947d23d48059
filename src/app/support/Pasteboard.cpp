#include "app/support/Pasteboard.h"

#include "app/support/Beeper.h"
#include "app/support/CopyNotice.h"
#include "core/imaging/Exporter.h"
#include "core/imaging/ImageCoding.h"
#include "core/imaging/WorkPool.h"
#include "platform/ClipboardReader.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCoroFuture>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPromise>
#include <QThread>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

namespace vorlix::Pasteboard {

using namespace Qt::StringLiterals;

namespace {

// Qt's own name for image data; with it the platform offers every type it can write.
constexpr auto qtImageType = "application/x-qt-image"_L1;

// A copy's bytes this large wait on the clipboard in a file rather than in memory.
constexpr qsizetype largestInMemory = qsizetype(1) << 20;
// Pictures of more pixels are offered as PNG alone: any other image type is made of the
// whole picture decoded, which for a long scrolled page would take gigabytes.
constexpr qint64 largestConvertedPixels = qint64(4096) * 4096;

using BytesPointer = std::shared_ptr<const ClipboardWriter::Bytes>;

// The bytes of one type of a copy, written once (a picture's PNG as it is made, band by
// band, on a worker thread) and then read from any thread: in memory while small, past
// largestInMemory in a file of their own that has no name (in the temporary folder, which
// is cleared of it when the program ends however it ends), read back when asked for. The
// PNG of the last shot waits there for a paste instead of in the program's memory, 14 MB
// for a photograph over a 5K screen. When the folder takes no such file, they stay in
// memory.
class CopiedBytes final : public ClipboardWriter::Bytes, public PngSink {
public:
    static std::shared_ptr<CopiedBytes> of(const QByteArray& bytes)
    {
        auto copied = std::make_shared<CopiedBytes>();
        if (bytes.size() <= largestInMemory || !copied->write(bytes.constData(), bytes.size()))
            copied->m_memory = bytes;
        return copied;
    }

    CopiedBytes() = default;
    CopiedBytes(const CopiedBytes&) = delete;
    CopiedBytes& operator=(const CopiedBytes&) = delete;
    ~CopiedBytes() override
    {
        if (m_descriptor >= 0)
            close(m_descriptor);
    }

    bool write(const char* data, qsizetype size) override
    {
        if (m_descriptor < 0 && m_memory.size() + size > largestInMemory)
            moveToFile();
        if (m_descriptor < 0) {
            m_memory.append(data, size);
            return true;
        }
        for (qsizetype written = 0; written < size;) {
            const ssize_t n =
                pwrite(m_descriptor, data + written, std::size_t(size - written), off_t(m_size + written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            written += n;
        }
        m_size += size;
        return true;
    }

    bool restart() override
    {
        m_memory.clear();
        m_size = 0;
        return m_descriptor < 0 || ftruncate(m_descriptor, 0) == 0;
    }

    qint64 size() const override { return m_descriptor < 0 ? m_memory.size() : m_size; }

    bool read(qint64 offset, char* into, qint64 length) const override
    {
        if (m_descriptor < 0) {
            std::memcpy(into, m_memory.constData() + offset, std::size_t(length));
            return true;
        }
        for (qint64 done = 0; done < length;) {
            const ssize_t n = pread(m_descriptor, into + done, std::size_t(length - done), off_t(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

private:
    void moveToFile()
    {
        const int descriptor = open(QFile::encodeName(QDir::tempPath()).constData(), O_TMPFILE | O_RDWR, 0600);
        if (descriptor < 0)
            return;
        m_descriptor = descriptor;
        m_size = 0;
        const QByteArray held = std::exchange(m_memory, {});
        if (!write(held.constData(), held.size())) {
            close(std::exchange(m_descriptor, -1));
            m_memory = held;
        }
    }

    QByteArray m_memory;
    int m_descriptor = -1;
    qint64 m_size = 0;
};

// The bytes whole; empty when they can no longer be read.
QByteArray wholeOf(const ClipboardWriter::Bytes& bytes)
{
    QByteArray whole(bytes.size(), Qt::Uninitialized);
    return bytes.read(0, whole.data(), whole.size()) ? whole : QByteArray();
}

QFuture<BytesPointer> readyBytes(BytesPointer bytes) { return QtFuture::makeReadyFuture(std::move(bytes)); }

// The picture is decoded only when a reader wants it as an image: copying a large
// screenshot stays cheap, and most readers take the PNG bytes as they are.
class PNGMimeData : public QMimeData {
public:
    PNGMimeData(BytesPointer png, const std::optional<QByteArray>& tiff) : m_png(std::move(png))
    {
        if (tiff)
            setData(QString::fromLatin1(tiffType), *tiff);
    }

    QStringList formats() const override
    {
        QStringList types = QMimeData::formats();
        types.prepend(QString::fromLatin1(pngType));
        return types << qtImageType;
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        if (mimeType == QLatin1StringView(pngType))
            return wholeOf(*m_png);
        if (mimeType != qtImageType)
            return QMimeData::retrieveData(mimeType, type);
        if (!m_decoded) {
            m_image = QImage::fromData(wholeOf(*m_png), "PNG");
            m_decoded = true;
        }
        return m_image.isNull() ? QVariant() : QVariant(m_image);
    }

private:
    BytesPointer m_png;
    mutable QImage m_image;
    mutable bool m_decoded = false;
};

bool isImageType(const QMimeType& type)
{
    const auto isImage = [](const QString& name) { return name.startsWith("image/"_L1); };
    return isImage(type.name()) || std::ranges::any_of(type.allAncestors(), isImage);
}

} // namespace

struct OwnCopy {
    std::vector<ClipboardWriter::Type> types;
    bool picture = false;
};

// The program's copies: the session's writer where there is one (which then holds every
// copy), our copy as it holds it, the latest copy, whose picture may still be made, and the
// changes of the clipboard's content counted.
struct Clipboard::Copies {
    ClipboardWriter* writer = nullptr;
    std::shared_ptr<const OwnCopy> own;
    std::int64_t latest = 0;
    std::shared_ptr<std::atomic<bool>> latestUnwanted;
    std::int64_t changes = 0;

    // Whether the clipboard holds our latest copy, where the writer holds it.
    bool writerOwns() const { return writer && own && writer->owns(); }
    // The latest copy's picture, if still being made, is given up.
    void stopUnfinished() const
    {
        if (latestUnwanted)
            *latestUnwanted = true;
    }
};

namespace {

// Another program's clipboard is read through this; none where Qt's answers at once.
ClipboardReader* foreignClipboard()
{
    static const std::unique_ptr<ClipboardReader> reader = ClipboardReader::forDisplay();
    return reader.get();
}

// And another program's drop through this.
ClipboardReader* foreignDrop()
{
    static const std::unique_ptr<ClipboardReader> reader =
        ClipboardReader::forDisplay(ClipboardReader::Selection::dragAndDrop);
    return reader.get();
}

const QString uriListType = u"text/uri-list"_s;

bool isImageTypeName(const QString& type) { return type.startsWith(u"image/"); }

} // namespace

// Keeps what another program's clipboard offers, learnt in the background each time the
// clipboard changes.
class Clipboard::OfferWatch : public QObject {
public:
    OfferWatch(ClipboardReader& reader, std::shared_ptr<const Copies> copies)
        : m_reader(reader), m_copies(std::move(copies))
    {
        connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &OfferWatch::refresh);
        refresh();
    }

    const std::optional<Offered>& foreign() const { return m_foreign; }

private:
    void refresh()
    {
        ++m_generation;
        m_foreign.reset();
        if (!QGuiApplication::clipboard()->ownsClipboard() && !m_copies->writerOwns())
            learn(QPointer<OfferWatch>(this), m_generation);
    }

    QCoro::Task<void> learn(QPointer<OfferWatch> self, int generation)
    {
        Offered offer;
        offer.types = co_await m_reader.formats();
        offer.image = std::ranges::any_of(offer.types, [](const QString& t) { return t.startsWith(u"image/"); });
        if (!offer.image && offer.types.contains(u"text/uri-list"_s)) {
            const std::optional<QByteArray> uris = co_await m_reader.data(u"text/uri-list"_s);
            offer.image = uris && !imageFileUrls(*uris).isEmpty();
        }
        if (self && generation == m_generation)
            m_foreign = std::move(offer);
    }

    ClipboardReader& m_reader;
    std::shared_ptr<const Copies> m_copies;
    int m_generation = 0;
    std::optional<Offered> m_foreign;
};

Clipboard::Clipboard(ClipboardWriter* writer)
    : m_copies(std::make_shared<Copies>()), m_lifetime(std::make_unique<QObject>())
{
    m_copies->writer = writer;
    // Qt has no change count of its own: every change it reports is counted, and our own
    // writes once more, so a change is seen even before the platform reports it. While the
    // writer holds our copy, what Qt reports is its taking the clipboard for it.
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, m_lifetime.get(),
                     [copies = m_copies.get()] {
                         if (!copies->writerOwns())
                             ++copies->changes;
                     });
    if (writer)
        // The program's end: a picture still being made is given up, and what is on the
        // clipboard goes to the session's clipboard manager, as Qt's clipboard would hand it
        // over.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_lifetime.get(), [copies = m_copies.get()] {
            copies->stopUnfinished();
            copies->writer->handOver();
        });
}

Clipboard::~Clipboard() { m_copies->stopUnfinished(); }

std::optional<Offered> Clipboard::offered()
{
    if (const Copies& ours = *m_copies; ours.writerOwns()) {
        Offered offer;
        for (const ClipboardWriter::Type& type : ours.own->types)
            offer.types << type.name;
        offer.image = ours.own->picture;
        return offer;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    ClipboardReader* reader = foreignClipboard();
    if (!reader || clipboard->ownsClipboard()) {
        const QMimeData* data = clipboard->mimeData();
        if (!data)
            return Offered{};
        return Offered{.types = data->formats(), .image = offersImage(*data)};
    }
    if (!m_watch)
        m_watch = std::make_unique<OfferWatch>(*reader, m_copies);
    return m_watch->foreign();
}

QCoro::Task<Offer> Clipboard::offer() const
{
    Offer offer;
    if (const Copies& ours = *m_copies; ours.writerOwns()) {
        offer.m_own = ours.own;
        for (const ClipboardWriter::Type& type : ours.own->types)
            offer.m_formats << type.name;
        co_return offer;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    ClipboardReader* reader = foreignClipboard();
    if (!reader || clipboard->ownsClipboard()) {
        offer.m_local = clipboard->mimeData();
        if (offer.m_local)
            offer.m_formats = offer.m_local->formats();
        co_return offer;
    }
    offer.m_reader = reader;
    offer.m_formats = co_await reader->formats();
    co_return offer;
}

Offer Offer::ofDrop(const QMimeData& data, bool fromThisProgram)
{
    Offer offer;
    // Types only: the list came with the drag, so asking for it waits on nobody.
    offer.m_formats = data.formats();
    ClipboardReader* reader = foreignDrop();
    if (fromThisProgram || !reader) {
        offer.m_local = &data;
        return offer;
    }
    offer.m_reader = reader;
    const QStringList images = offer.m_formats.filter(u"image/"_s);
    offer.m_firstType = offer.hasFormat(uriListType)                    ? uriListType
                        : offer.hasFormat(QString::fromLatin1(pngType)) ? QString::fromLatin1(pngType)
                                                                        : images.value(0);
    if (!offer.m_firstType.isEmpty())
        offer.m_first = reader->data(offer.m_firstType);
    return offer;
}

void Offer::awaitFirst(std::chrono::milliseconds bound) const
{
    if (m_firstType.isEmpty())
        return;
    QDeadlineTimer deadline(bound);
    while (!m_first.isFinished() && !deadline.hasExpired())
        QThread::msleep(2);
}

bool Offer::firstHandedOver() const
{
    if (m_local || m_firstType.isEmpty())
        return true;
    return m_first.isFinished() && m_first.resultCount() > 0 && m_first.result().has_value();
}

QCoro::Task<std::optional<QByteArray>> Offer::data(const QString& type) const
{
    if (!hasFormat(type))
        co_return std::nullopt;
    if (!m_firstType.isEmpty() && type == m_firstType)
        co_return co_await QFuture<std::optional<QByteArray>>(m_first);
    if (ClipboardReader* reader = m_reader)
        co_return co_await reader->data(type);
    if (const std::shared_ptr<const OwnCopy> own = m_own) {
        const auto offered = std::ranges::find(own->types, type, &ClipboardWriter::Type::name);
        const BytesPointer bytes = co_await offered->deliver();
        if (!bytes)
            co_return std::nullopt;
        co_return wholeOf(*bytes);
    }
    if (!m_local)
        co_return std::nullopt;
    co_return m_local->data(type);
}

QCoro::Task<std::optional<QString>> Offer::text() const
{
    if (m_local)
        co_return m_local->hasText() ? std::optional(m_local->text()) : std::nullopt;
    const std::optional<QByteArray> bytes = co_await data(u"text/plain"_s);
    co_return bytes ? std::optional(QString::fromUtf8(*bytes)) : std::nullopt;
}

std::int64_t Clipboard::changeCount() const { return m_copies->changes; }

std::unique_ptr<QMimeData> pngMimeData(const QByteArray& png, const std::optional<QByteArray>& tiff)
{
    return std::make_unique<PNGMimeData>(CopiedBytes::of(png), tiff);
}

namespace {

// The picture made of the PNG and written as `type`, one of QImageWriter's; nothing when
// either cannot be done.
BytesPointer converted(const BytesPointer& png, const QByteArray& type)
{
    if (!png)
        return nullptr;
    if (type == "application/x-qt-image")
        return png;
    const QImage image = QImage::fromData(wholeOf(*png), "PNG");
    const QList<QByteArray> formats = QImageWriter::imageFormatsForMimeType(type);
    if (image.isNull() || formats.isEmpty())
        return nullptr;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, formats.first()).write(image))
        return nullptr;
    return CopiedBytes::of(bytes);
}

// The image types other than PNG and TIFF a picture is offered as, made of it when asked.
const QList<QByteArray>& otherImageTypes()
{
    static const QList<QByteArray> types = [] {
        QList<QByteArray> all = QImageWriter::supportedMimeTypes();
        all.removeAll(pngType);
        all.removeAll(tiffType);
        return all;
    }();
    return types;
}

// The types of `copy` as the platform's writer offers them, each delivering its bytes.
std::vector<ClipboardWriter::Type> typesOf(const Copy& copy)
{
    std::vector<ClipboardWriter::Type> types;
    if (const std::optional<Picture>& picture = copy.picture) {
        const QFuture<BytesPointer> png = picture->png;
        types.push_back({QString::fromLatin1(pngType), [png] { return png; }});
        if (const std::optional<QByteArray>& tiff = picture->tiff)
            types.push_back(
                {QString::fromLatin1(tiffType), [tiff = CopiedBytes::of(*tiff)] { return readyBytes(tiff); }});
        const auto madeOfPng = [png](const QByteArray& type) {
            return [png, type] {
                return QFuture<BytesPointer>(png).then(
                    &workPool(), [type](const BytesPointer& bytes) { return converted(bytes, type); });
            };
        };
        types.push_back({QString(qtImageType), madeOfPng(QByteArray(qtImageType.data(), qtImageType.size()))});
        if (qint64(picture->size.width()) * picture->size.height() <= largestConvertedPixels)
            for (const QByteArray& type : otherImageTypes())
                types.push_back({QString::fromLatin1(type), madeOfPng(type)});
    }
    for (const auto& [type, bytes] : copy.data)
        types.push_back({type, [bytes = CopiedBytes::of(bytes)] { return readyBytes(bytes); }});
    return types;
}

// What Qt's clipboard takes of `copy`, with its picture's PNG when there is one.
std::unique_ptr<QMimeData> mimeDataOf(const Copy& copy, const BytesPointer& png)
{
    std::unique_ptr<QMimeData> data =
        png ? std::make_unique<PNGMimeData>(png, copy.picture->tiff) : std::make_unique<QMimeData>();
    for (const auto& [type, bytes] : copy.data) {
        if (type == u"text/plain")
            data->setText(QString::fromUtf8(bytes));
        else
            data->setData(type, bytes);
    }
    return data;
}

// Calls `done` with the picture's PNG once it is made, at once when it is (or there is
// none), else later on the interface thread.
void whenMade(const Copy& copy, std::function<void(BytesPointer)> done)
{
    if (!copy.picture) {
        done(nullptr);
        return;
    }
    const QFuture<BytesPointer> png = copy.picture->png;
    if (png.isFinished()) {
        done(png.result());
        return;
    }
    QFuture<BytesPointer>(png).then(qApp, [done = std::move(done)](const BytesPointer& bytes) { done(bytes); });
}

} // namespace

void Clipboard::copy(Copy copy, const std::optional<QString>& notice, QPointer<QWidget> window)
{
    Copies& ours = *m_copies;
    ours.stopUnfinished();
    const std::int64_t number = ++ours.latest;
    ours.latestUnwanted = copy.picture ? copy.picture->unwanted : nullptr;
    const bool pictureAlone = copy.picture && copy.data.empty();
    // Told when the picture is made; each road below first checks that no later copy has
    // taken the clipboard meanwhile.
    const auto confirm = [notice, window, pictureAlone](bool made) {
        if (!made && pictureAlone) {
            Beeper::beep();
            return;
        }
        if (notice)
            CopyNotice::show(*notice, window);
    };
    // The picture may be made after the clipboard has gone: then it is nobody's.
    const std::weak_ptr<Copies> held = m_copies;
    if (ours.writer) {
        auto own = std::make_shared<OwnCopy>(OwnCopy{typesOf(copy), copy.picture.has_value()});
        ours.writer->offer(own->types);
        ours.own = std::move(own);
        ++ours.changes;
        whenMade(copy, [held, number, confirm](const BytesPointer& png) {
            const std::shared_ptr<Copies> copies = held.lock();
            if (copies && number == copies->latest && copies->writerOwns())
                confirm(png != nullptr);
        });
        return;
    }
    const std::int64_t contentBefore = ours.changes;
    whenMade(copy, [held, copy, number, contentBefore, confirm](const BytesPointer& png) {
        const std::shared_ptr<Copies> copies = held.lock();
        if (!copies || number != copies->latest || copies->changes != contentBefore)
            return;
        if (png || !copy.data.empty() || !copy.picture) {
            QGuiApplication::clipboard()->setMimeData(mimeDataOf(copy, png).release());
            ++copies->changes;
        }
        confirm(png != nullptr);
    });
}

std::optional<Picture> drawnPicture(DocumentModel document, std::shared_ptr<const ImageProviding> images,
                                    const ExportOptions& options)
{
    const auto size = Exporter::bitmapSize(document, options);
    if (!std::holds_alternative<Exporter::PixelSize>(size))
        return std::nullopt;
    Picture picture;
    picture.size =
        QSize(int(std::get<Exporter::PixelSize>(size).width), int(std::get<Exporter::PixelSize>(size).height));
    auto promise = std::make_shared<QPromise<BytesPointer>>();
    picture.png = promise->future();
    promise->start();
    workPool().start(
        [promise, document = std::move(document), images = std::move(images), options, unwanted = picture.unwanted] {
            // Writing stops as soon as the copy is no longer wanted.
            struct UnlessUnwanted final : PngSink {
                CopiedBytes& bytes;
                const std::atomic<bool>& unwanted;
                UnlessUnwanted(CopiedBytes& b, const std::atomic<bool>& u) : bytes(b), unwanted(u) {}
                bool write(const char* data, qsizetype size) override { return !unwanted && bytes.write(data, size); }
                bool restart() override { return !unwanted && bytes.restart(); }
            };
            auto png = std::make_shared<CopiedBytes>();
            UnlessUnwanted sink(*png, *unwanted);
            const bool made = Exporter::writePng(document, *images, options, sink);
            promise->addResult(made ? BytesPointer(std::move(png)) : nullptr);
            promise->finish();
        });
    return picture;
}

void Clipboard::copyPNG(const QByteArray& png, const std::optional<QByteArray>& tiff,
                        const std::optional<QString>& notice, QWidget* window)
{
    Picture picture;
    picture.png = readyBytes(CopiedBytes::of(png));
    picture.tiff = tiff;
    if (const std::optional<ImageCoding::Header> header = ImageCoding::readHeader(png))
        picture.size = header->size;
    copy(Copy{std::move(picture), {}}, notice, window);
}

void Clipboard::copyImage(const QImage& image, double pixelsPerPoint, const std::optional<QString>& notice,
                          QPointer<QWidget> window)
{
    Picture picture;
    picture.size = image.size();
    auto promise = std::make_shared<QPromise<BytesPointer>>();
    picture.png = promise->future();
    promise->start();
    workPool().start([promise, image, pixelsPerPoint] {
        const std::optional<QByteArray> png = ImageCoding::encode(image, ImageType::png, pixelsPerPoint, 0.9);
        promise->addResult(png ? BytesPointer(CopiedBytes::of(*png)) : nullptr);
        promise->finish();
    });
    copy(Copy{std::move(picture), {}}, notice, std::move(window));
}

void Clipboard::copyText(const QString& text)
{
    copy(Copy{std::nullopt, {{u"text/plain"_s, text.toUtf8()}}}, std::nullopt, nullptr);
}

namespace {

QList<QUrl> imageFileUrls(const QList<QUrl>& urls)
{
    const QMimeDatabase database;
    QList<QUrl> result;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo file(url.toLocalFile());
        if (file.suffix().isEmpty() || file.isDir())
            continue;
        if (isImageType(database.mimeTypeForFile(file, QMimeDatabase::MatchExtension)))
            result << url;
    }
    return result;
}

} // namespace

QList<QUrl> imageFileUrls(const QMimeData& data) { return imageFileUrls(data.urls()); }

QList<QUrl> imageFileUrls(const QByteArray& uriList)
{
    // Parsed the way Qt parses the URI lists of drops and of its own clipboard.
    QMimeData data;
    data.setData(u"text/uri-list"_s, uriList);
    return imageFileUrls(data.urls());
}

bool mayOfferImage(const QStringList& formats)
{
    return formats.contains(uriListType) || formats.contains(qtImageType) ||
           std::ranges::any_of(formats, isImageTypeName);
}

bool offersImage(const QMimeData& data)
{
    const QStringList formats = data.formats();
    return data.hasImage() || std::ranges::any_of(formats, [](const QString& f) { return f.startsWith(u"image/"); }) ||
           !imageFileUrls(data).isEmpty();
}

} // namespace vorlix::Pasteboard
