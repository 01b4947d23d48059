#include "app/shell/commands/ShotDocument.h"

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

std::unique_ptr<ProjectDocument> make(const ImageCoding::AdmittedPicture& picture, const QImage& decoded,
                                      const Details& details, Settings& settings)
{
    if (decoded.isNull())
        return nullptr;
    const PanelOrientation orientation = PhotoOrientation::properties(picture).orientation;

    auto document = std::make_unique<ProjectDocument>(settings);
    const QUuid imageID = QUuid::createUuid();
    // The store would decode the bytes just as above.
    document->images().add(ImageAsset{picture.data(), details.fileExtension.toLower()}, imageID, decoded);
    document->change(QString(), [&](DocumentModel& model) {
        addPanel(model, imageID, Size{double(decoded.width()), double(decoded.height())}, details.pixelsPerPoint,
                 orientation);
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
                                      Settings& settings)
{
    return make(picture, ImageCoding::decode(picture.data()), details, settings);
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
