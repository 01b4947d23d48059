#include "app/support/Pasteboard.h"

#include "app/support/Beeper.h"
#include "app/support/CopyNotice.h"
#include "core/imaging/ImageCoding.h"
#include "core/imaging/WorkPool.h"
#include "platform/ClipboardReader.h"

#include <QApplication>
#include <QClipboard>
#include <QCoroFuture>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QMimeDatabase>
#include <QThread>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vorlix::Pasteboard {

using namespace Qt::StringLiterals;

namespace {

// Qt's own name for image data; with it the platform offers every type it can write.
constexpr auto qtImageType = "application/x-qt-image"_L1;

// PNG data this large waits on the clipboard in a file rather than in memory.
constexpr qsizetype largestPngInMemory = qsizetype(1) << 20;

// Bytes in a file of their own that has no name (in the temporary folder, which is
// cleared of it when the program ends however it ends), read back when asked for: the
// PNG of the last shot waits there for a paste instead of in the program's memory, 14 MB
// for a photograph over a 5K screen. Nothing when the folder takes no such file.
class UnnamedFile {
public:
    static std::unique_ptr<UnnamedFile> holding(const QByteArray& bytes)
    {
        const int descriptor = open(QFile::encodeName(QDir::tempPath()).constData(), O_TMPFILE | O_RDWR, 0600);
        if (descriptor < 0)
            return nullptr;
        std::unique_ptr<UnnamedFile> file(new UnnamedFile(descriptor, bytes.size()));
        for (qsizetype written = 0; written < bytes.size();) {
            const ssize_t n =
                pwrite(descriptor, bytes.constData() + written, std::size_t(bytes.size() - written), off_t(written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return nullptr;
            written += n;
        }
        return file;
    }

    UnnamedFile(const UnnamedFile&) = delete;
    UnnamedFile& operator=(const UnnamedFile&) = delete;
    ~UnnamedFile() { close(m_descriptor); }

    // Empty when the file can no longer be read whole.
    QByteArray bytes() const
    {
        QByteArray bytes(m_size, Qt::Uninitialized);
        for (qsizetype read = 0; read < m_size;) {
            const ssize_t n = pread(m_descriptor, bytes.data() + read, std::size_t(m_size - read), off_t(read));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return {};
            read += n;
        }
        return bytes;
    }

private:
    UnnamedFile(int descriptor, qsizetype size) : m_descriptor(descriptor), m_size(size) {}

    int m_descriptor;
    qsizetype m_size;
};

// The picture is decoded only when a reader wants it as an image: copying a large
// screenshot stays cheap, and most readers take the PNG bytes as they are.
class PNGMimeData : public QMimeData {
public:
    PNGMimeData(const QByteArray& png, const std::optional<QByteArray>& tiff)
    {
        if (png.size() > largestPngInMemory)
            m_pngFile = UnnamedFile::holding(png);
        if (!m_pngFile)
            setData(QString::fromLatin1(pngType), png);
        if (tiff)
            setData(QString::fromLatin1(tiffType), *tiff);
    }

    QStringList formats() const override
    {
        QStringList types = QMimeData::formats();
        if (m_pngFile)
            types.prepend(QString::fromLatin1(pngType));
        return types << qtImageType;
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        if (m_pngFile && mimeType == QLatin1StringView(pngType))
            return m_pngFile->bytes();
        if (mimeType != qtImageType)
            return QMimeData::retrieveData(mimeType, type);
        if (!m_decoded) {
            m_image = QImage::fromData(data(QString::fromLatin1(pngType)), "PNG");
            m_decoded = true;
        }
        return m_image.isNull() ? QVariant() : QVariant(m_image);
    }

private:
    std::unique_ptr<UnnamedFile> m_pngFile;
    mutable QImage m_image;
    mutable bool m_decoded = false;
};

bool isImageType(const QMimeType& type)
{
    const auto isImage = [](const QString& name) { return name.startsWith("image/"_L1); };
    return isImage(type.name()) || std::ranges::any_of(type.allAncestors(), isImage);
}

// Qt has no change count of its own: every change it reports is counted, and our own
// writes once more, so a change is seen even before the platform reports it.
std::int64_t& changes()
{
    static std::int64_t count = [] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [] { ++changes(); });
        return std::int64_t(0);
    }();
    return count;
}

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

// Keeps what another program's clipboard offers, learnt in the background each time the
// clipboard changes; lives as long as the application.
class OfferWatch : public QObject {
public:
    explicit OfferWatch(ClipboardReader& reader) : QObject(qApp), m_reader(reader)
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
        if (!QGuiApplication::clipboard()->ownsClipboard())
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
    int m_generation = 0;
    std::optional<Offered> m_foreign;
};

} // namespace

std::optional<Offered> offered()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    ClipboardReader* reader = foreignClipboard();
    if (!reader || clipboard->ownsClipboard()) {
        const QMimeData* data = clipboard->mimeData();
        if (!data)
            return Offered{};
        return Offered{.types = data->formats(), .image = offersImage(*data)};
    }
    static const QPointer<OfferWatch> watch = new OfferWatch(*reader);
    return watch ? watch->foreign() : std::nullopt;
}

QCoro::Task<Offer> Offer::current()
{
    Offer offer;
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
    if (!m_local)
        co_return std::nullopt;
    co_return m_local->data(type);
}

std::int64_t changeCount() { return changes(); }

void setMimeData(std::unique_ptr<QMimeData> data)
{
    QGuiApplication::clipboard()->setMimeData(data.release());
    ++changes();
}

std::unique_ptr<QMimeData> pngMimeData(const QByteArray& png, const std::optional<QByteArray>& tiff)
{
    return std::make_unique<PNGMimeData>(png, tiff);
}

void copyPNG(const QByteArray& png, const std::optional<QByteArray>& tiff, const std::optional<QString>& notice,
             QWidget* window)
{
    setMimeData(pngMimeData(png, tiff));
    if (notice)
        CopyNotice::show(*notice, window);
}

void copyImage(const QImage& image, double pixelsPerPoint, const std::optional<QString>& notice,
               QPointer<QWidget> window)
{
    // Each copy is numbered, so that only the latest one still encoding lands.
    static std::int64_t latestCopy = 0;
    const std::int64_t copy = ++latestCopy;
    const std::int64_t contentBefore = changeCount();
    const auto land = [copy, contentBefore, notice, window](std::unique_ptr<QMimeData> data) {
        if (copy != latestCopy || changeCount() != contentBefore)
            return;
        if (!data) {
            Beeper::beep();
            return;
        }
        setMimeData(std::move(data));
        if (notice)
            CopyNotice::show(*notice, window);
    };
    QThread* const interfaceThread = QThread::currentThread();
    workPool().start([image, pixelsPerPoint, land, interfaceThread] {
        // The data is made here too: a large PNG is written to its file on this thread.
        auto data = std::make_shared<std::unique_ptr<QMimeData>>();
        if (const std::optional<QByteArray> png = ImageCoding::encode(image, ImageType::png, pixelsPerPoint, 0.9)) {
            *data = pngMimeData(*png, std::nullopt);
            (*data)->moveToThread(interfaceThread);
        }
        QMetaObject::invokeMethod(
            qApp, [land, data] { land(std::move(*data)); }, Qt::QueuedConnection);
    });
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
