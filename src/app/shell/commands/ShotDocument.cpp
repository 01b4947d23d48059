#include "app/shell/commands/ShotDocument.h"

#include "app/editor/document/ShownImages.h"
#include "app/support/Settings.h"
#include "core/document/PanelComposition.h"
#include "core/formats/PhotoOrientation.h"
#include "core/formats/TimestampFormat.h"
#include "core/imaging/ImageCoding.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace vorlix::ShotDocument {

double pixelsPerPointOf(const QByteArray& data)
{
    const std::optional<double> dpi = ImageCoding::dotsPerInch(data);
    return dpi && *dpi >= 144 ? 2 : 1;
}

namespace {

// A null `decoded` leaves the decode to the store: the window shows the picture once it
// is done.
std::unique_ptr<ProjectDocument> make(const ImageCoding::AdmittedPicture& picture, const QImage& decoded,
                                      const Details& details, Settings& settings)
{
    const PhotoOrientation::Properties properties = PhotoOrientation::properties(picture);

    auto document = std::make_unique<ProjectDocument>(settings);
    const QUuid imageID = QUuid::createUuid();
    const ImageAsset asset{picture.data(), details.fileExtension.toLower()};
    if (decoded.isNull())
        document->images().add(asset, imageID);
    else // the store would decode the bytes just as the caller did
        document->images().add(asset, imageID, decoded);
    document->change(QString(), [&](DocumentModel& model) {
        addPanel(model, imageID, properties.pixelSize, details.pixelsPerPoint, properties.orientation);
        if (details.timestamp)
            addTimestamp(model, *details.timestamp, timestampStyle());
    });
    document->resetHistory();
    document->createdAt = details.createdAt;
    document->sourceAppName = details.sourceAppName;
    return document;
}

// The shot's PNG admitted as any picture that comes in is.
std::optional<ImageCoding::AdmittedPicture> admitted(const CapturedShot& shot)
{
    std::variant<ImageCoding::AdmittedPicture, ImageCoding::Refusal> admitted = ImageCoding::admit(shot.pngData);
    if (auto* picture = std::get_if<ImageCoding::AdmittedPicture>(&admitted))
        return std::move(*picture);
    return std::nullopt;
}

} // namespace

std::unique_ptr<ProjectDocument> make(const ImageCoding::AdmittedPicture& picture, const Details& details,
                                      Settings& settings, const QImage& decoded)
{
    if (!decoded.isNull())
        return make(picture, decoded, details, settings);
    // A large picture would hold the interface for seconds: its editor opens at once, at
    // the size its header gives, and shows it decoded off the interface thread.
    const QSize size = picture.size();
    if (qint64(size.width()) * size.height() * 4 > ShownImages::decodedAtOnceBytes)
        return make(picture, QImage(), details, settings);
    const QImage read = ImageCoding::decode(picture.data());
    if (read.isNull())
        return nullptr;
    return make(picture, read, details, settings);
}

std::unique_ptr<ProjectDocument> make(const CapturedShot& shot, const QDateTime& date, Settings& settings)
{
    const std::optional<ImageCoding::AdmittedPicture> picture = admitted(shot);
    if (!picture)
        return nullptr;
    Details details;
    details.pixelsPerPoint = shot.pixelsPerPoint;
    details.createdAt = date;
    if (shot.sourceApp && !shot.sourceApp->name.isEmpty())
        details.sourceAppName = shot.sourceApp->name;
    details.timestamp = settings.timestamp(date);
    // An opaque shot's PNG decodes to its pixels exactly: the editor opens without decoding
    // what was just encoded, which takes a 5K shot a few hundred milliseconds.
    const bool opaque = !shot.image.isNull() && !shot.image.hasAlphaChannel();
    const QImage decoded =
        opaque ? shot.image.convertToFormat(QImage::Format_RGB32) : ImageCoding::decode(shot.pngData);
    if (decoded.isNull())
        return nullptr;
    std::unique_ptr<ProjectDocument> document = make(*picture, decoded, details, settings);
    if (document && shot.kind == CaptureKind::window)
        document->applyWindowFrame();
    return document;
}

bool add(const CapturedShot& shot, ProjectDocument& document)
{
    const std::optional<ImageCoding::AdmittedPicture> picture = admitted(shot);
    if (!picture)
        return false;
    document.addImage(*picture, u"png"_s, shot.pixelsPerPoint, u"Aggiungi scatto"_s);
    return true;
}

} // namespace vorlix::ShotDocument
