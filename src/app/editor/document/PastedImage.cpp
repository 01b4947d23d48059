#include "app/editor/document/PastedImage.h"

#include "app/editor/document/ShownImages.h"
#include "app/support/Pasteboard.h"
#include "core/imaging/ImageCoding.h"
#include "core/imaging/WorkPool.h"

#include <QCoroFuture>
#include <QMimeData>
#include <QStringList>

#include <algorithm>
#include <variant>
#include <vector>

namespace vorlix {

namespace {

constexpr double pointsPerInch = 72;
constexpr char pngSignature[] = "\x89PNG\r\n\x1a\n";

QStringList imageFormatsPngFirst(const QStringList& offered)
{
    QStringList formats;
    for (const QString& format : offered)
        if (format.startsWith(u"image/"))
            formats << format;
    std::stable_partition(formats.begin(), formats.end(), [](const QString& f) { return f == u"image/png"; });
    return formats;
}

// Of the refusals of a picture's types, the one told: a picture beyond the limits in one
// type is so in all, whatever another type holds.
void keepTold(std::optional<RefusedPicture>& told, const RefusedPicture& next)
{
    if (!told || told->why.reason == ImageCoding::Refusal::Reason::unreadable)
        told = next;
}

} // namespace

double PastedImage::pixelsPerPointFor(double pixelWidth, double pointWidth)
{
    return pointWidth > 0 && pixelWidth / pointWidth >= 1.5 ? 2 : 1;
}

std::variant<PastedImage, RefusedPicture> PastedImage::decoded(const QByteArray& data)
{
    const std::variant<ImageCoding::AdmittedPicture, ImageCoding::Refusal> admitted = ImageCoding::admit(data);
    if (const auto* refusal = std::get_if<ImageCoding::Refusal>(&admitted))
        return RefusedPicture{*refusal};
    return decoded(std::get<ImageCoding::AdmittedPicture>(admitted));
}

std::variant<PastedImage, RefusedPicture> PastedImage::decoded(const ImageCoding::AdmittedPicture& picture)
{
    const QByteArray& data = picture.data();
    QImage image = ImageCoding::decode(data, true);
    if (image.isNull())
        return RefusedPicture{{ImageCoding::Refusal::Reason::unreadable, {}, data.size()}};
    const double dotsPerInch = ImageCoding::dotsPerInch(data).value_or(pointsPerInch);
    const double pointWidth = dotsPerInch > 0 ? image.width() * pointsPerInch / dotsPerInch : 0;
    const double density = pixelsPerPointFor(image.width(), pointWidth);
    PastedImage pasted{std::move(image), density, std::nullopt};
    // Encoding a large picture again would take seconds and give the same pixels.
    if (data.startsWith(pngSignature) && picture.transformation() == QImageIOHandler::TransformationNone) {
        pasted.png = picture;
        return pasted;
    }
    std::variant<ImageCoding::AdmittedPicture, RefusedPicture> png = pasted.admittedPng();
    if (auto* refused = std::get_if<RefusedPicture>(&png))
        return *refused;
    pasted.png = std::move(std::get<ImageCoding::AdmittedPicture>(png));
    return pasted;
}

std::variant<ImageCoding::AdmittedPicture, RefusedPicture> PastedImage::admittedPng() const
{
    if (png)
        return *png;
    const std::optional<QByteArray> encoded = ImageCoding::encode(image, ImageType::png, pixelsPerPoint, 0.9);
    if (!encoded)
        return RefusedPicture{};
    std::variant<ImageCoding::AdmittedPicture, ImageCoding::Refusal> admitted = ImageCoding::admit(*encoded);
    if (auto* picture = std::get_if<ImageCoding::AdmittedPicture>(&admitted))
        return std::move(*picture);
    return RefusedPicture{std::get<ImageCoding::Refusal>(admitted)};
}

namespace {

// The picture PastedImage::read takes; else why the image types the data offered were
// refused; else nothing.
std::optional<std::variant<PastedImage, RefusedPicture>> pictureOf(const QMimeData& data)
{
    const QStringList formats = imageFormatsPngFirst(data.formats());
    std::optional<RefusedPicture> refused;
    for (const QString& format : formats) {
        std::variant<PastedImage, RefusedPicture> picture = PastedImage::decoded(data.data(format));
        if (auto* image = std::get_if<PastedImage>(&picture))
            return std::move(*image);
        keepTold(refused, std::get<RefusedPicture>(picture));
    }
    if (refused)
        return *refused;
    // Qt's own image of the data is for pictures that come as no file type (another
    // program's in-process image). For typed data it would decode what was refused above,
    // with none of the checks.
    if (formats.isEmpty() && data.hasImage()) {
        const QImage object = qvariant_cast<QImage>(data.imageData());
        if (!object.isNull() && object.devicePixelRatio() > 0) {
            const double density =
                PastedImage::pixelsPerPointFor(object.width(), object.width() / object.devicePixelRatio());
            QImage image = ImageCoding::drawable(object);
            image.setDevicePixelRatio(1);
            return PastedImage{std::move(image), density, std::nullopt};
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<PastedImage> PastedImage::read(const QMimeData& data)
{
    std::optional<std::variant<PastedImage, RefusedPicture>> picture = pictureOf(data);
    if (auto* image = picture ? std::get_if<PastedImage>(&*picture) : nullptr)
        return std::move(*image);
    return std::nullopt;
}

namespace {

std::optional<PastedFiles> pastedFiles(const QList<QUrl>& files)
{
    if (files.isEmpty())
        return std::nullopt;
    PastedFiles pasted;
    for (const QUrl& url : files)
        pasted.paths << url.toLocalFile();
    return pasted;
}

} // namespace

std::optional<Pasted> readPasted(const QMimeData& data)
{
    if (std::optional<PastedFiles> files = pastedFiles(Pasteboard::imageFileUrls(data)))
        return std::move(*files);
    if (std::optional<std::variant<PastedImage, RefusedPicture>> picture = pictureOf(data))
        return std::visit([](auto&& taken) -> Pasted { return std::move(taken); }, std::move(*picture));
    return std::nullopt;
}

namespace {

// A picture small enough to decode within a frame is decoded at once, as it always was,
// and so is one refused; a larger one on the work pool. Not a coroutine, and awaited as
// a named future: GCC 12 destroys twice a closure or a braced temporary written inside a
// co_await expression.
QFuture<std::variant<PastedImage, RefusedPicture>> decodedSoon(const QByteArray& data)
{
    // Refused at once too: admitting reads no pixels.
    const std::variant<ImageCoding::AdmittedPicture, ImageCoding::Refusal> admitted = ImageCoding::admit(data);
    const auto* picture = std::get_if<ImageCoding::AdmittedPicture>(&admitted);
    if (!picture)
        return QtFuture::makeReadyFuture(
            std::variant<PastedImage, RefusedPicture>(RefusedPicture{std::get<ImageCoding::Refusal>(admitted)}));
    if (qint64(picture->size().width()) * picture->size().height() * 4 <= ShownImages::decodedAtOnceBytes)
        return QtFuture::makeReadyFuture(PastedImage::decoded(*picture));
    return onWorkPool([picture = *picture] { return PastedImage::decoded(picture); });
}

// The picture of the data Qt holds, a large one's bytes decoded on the work pool.
QCoro::Task<std::optional<Pasted>> readPastedOffThread(const QMimeData& held)
{
    if (std::optional<PastedFiles> files = pastedFiles(Pasteboard::imageFileUrls(held)))
        co_return std::move(*files);
    const QStringList formats = imageFormatsPngFirst(held.formats());
    if (formats.isEmpty())
        co_return readPasted(held); // an image object, taken as it is
    std::vector<QByteArray> typed;
    for (const QString& format : formats)
        typed.push_back(held.data(format));
    std::optional<RefusedPicture> refused;
    for (const QByteArray& bytes : typed) {
        const QFuture<std::variant<PastedImage, RefusedPicture>> decoding = decodedSoon(bytes);
        std::variant<PastedImage, RefusedPicture> picture = co_await decoding;
        if (auto* image = std::get_if<PastedImage>(&picture))
            co_return std::move(*image);
        keepTold(refused, std::get<RefusedPicture>(picture));
    }
    co_return *refused;
}

} // namespace

QCoro::Task<std::optional<Pasted>> readPasted(Pasteboard::Offer offer)
{
    if (const QMimeData* held = offer.local())
        co_return co_await readPastedOffThread(*held);
    const QString uriListType = QStringLiteral("text/uri-list");
    if (offer.hasFormat(uriListType))
        if (const std::optional<QByteArray> list = co_await offer.data(uriListType))
            if (std::optional<PastedFiles> files = pastedFiles(Pasteboard::imageFileUrls(*list)))
                co_return std::move(*files);
    // Typed data only: an image object without a type is never another program's.
    std::optional<RefusedPicture> refused;
    for (const QString& format : imageFormatsPngFirst(offer.formats()))
        if (const std::optional<QByteArray> bytes = co_await offer.data(format)) {
            const QFuture<std::variant<PastedImage, RefusedPicture>> decoding = decodedSoon(*bytes);
            std::variant<PastedImage, RefusedPicture> picture = co_await decoding;
            if (auto* image = std::get_if<PastedImage>(&picture))
                co_return std::move(*image);
            keepTold(refused, std::get<RefusedPicture>(picture));
        }
    if (refused)
        co_return *refused;
    co_return std::nullopt;
}

} // namespace vorlix
