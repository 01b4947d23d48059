#include "app/editor/document/PastedImage.h"

#include "app/support/Pasteboard.h"
#include "core/imaging/ImageCoding.h"

#include <QMimeData>
#include <QStringList>

#include <algorithm>

namespace vorlix {

namespace {

constexpr double pointsPerInch = 72;

QStringList imageFormatsPngFirst(const QMimeData& data)
{
    QStringList formats;
    for (const QString& format : data.formats())
        if (format.startsWith(u"image/"))
            formats << format;
    std::stable_partition(formats.begin(), formats.end(), [](const QString& f) { return f == u"image/png"; });
    return formats;
}

} // namespace

double PastedImage::pixelsPerPointFor(double pixelWidth, double pointWidth)
{
    return pointWidth > 0 && pixelWidth / pointWidth >= 1.5 ? 2 : 1;
}

std::optional<PastedImage> PastedImage::read(const QMimeData& data)
{
    const QStringList formats = imageFormatsPngFirst(data);
    for (const QString& format : formats) {
        const QByteArray bytes = data.data(format);
        QImage image = ImageCoding::decode(bytes, true);
        if (image.isNull())
            continue;
        const double dotsPerInch = ImageCoding::dotsPerInch(bytes).value_or(pointsPerInch);
        const double pointWidth = dotsPerInch > 0 ? image.width() * pointsPerInch / dotsPerInch : 0;
        const double density = pixelsPerPointFor(image.width(), pointWidth);
        return PastedImage{std::move(image), density};
    }
    // Qt's own image of the data is for pictures that come as no file type (another
    // program's in-process image). For typed data it would decode what was refused above,
    // with none of the checks.
    if (formats.isEmpty() && data.hasImage()) {
        QImage image = qvariant_cast<QImage>(data.imageData());
        if (!image.isNull() && image.devicePixelRatio() > 0) {
            const double density = pixelsPerPointFor(image.width(), image.width() / image.devicePixelRatio());
            image.setDevicePixelRatio(1);
            return PastedImage{std::move(image), density};
        }
    }
    return std::nullopt;
}

std::optional<std::variant<PastedFiles, PastedImage>> readPasted(const QMimeData& data)
{
    if (const QList<QUrl> files = Pasteboard::imageFileUrls(data); !files.isEmpty()) {
        PastedFiles pasted;
        for (const QUrl& url : files)
            pasted.paths << url.toLocalFile();
        return pasted;
    }
    if (std::optional<PastedImage> image = PastedImage::read(data))
        return std::move(*image);
    return std::nullopt;
}

} // namespace vorlix
