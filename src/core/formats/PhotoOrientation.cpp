/*
 * Reads what an admitted picture says about itself into Properties: the panel orientation, the
 * stored pixel size and the density. exifOrientation turns Qt's upright-making transformation back
 * into the EXIF number 1 to 8. panelOrientation turns that number into quarter turns and a flip.
 * Unknown values fall back to 1 and to the identity.
 */
#include "core/formats/PhotoOrientation.h"

#include <QImageIOHandler>

namespace vorlix::PhotoOrientation {

namespace {

// Qt reports the EXIF orientation as the transformation that makes the picture upright.
int exifOrientation(QImageIOHandler::Transformations t)
{
    // Transformations is a flags type, so it is switched on as int. Combinations not listed, and
    // TransformationNone, give 1.
    switch (int(t)) {
    case QImageIOHandler::TransformationMirror:
        return 2;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationFlip:
        return 4;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return 5;
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return 7;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    default:
        return 1;
    }
}

} // namespace

PanelOrientation panelOrientation(int exif)
{
    // For example, 6 gives one quarter turn and no flip, and 7 gives three quarter turns and a
    // flip.
    switch (exif) {
    case 2:
        return {0, true};
    case 3:
        return {2, false};
    case 4:
        return {2, true};
    case 5:
        return {1, true};
    case 6:
        return {1, false};
    case 7:
        return {3, true};
    case 8:
        return {3, false};
    default:
        return PanelOrientation::identity();
    }
}

Properties properties(const ImageCoding::AdmittedPicture& picture)
{
    Properties result;
    result.orientation = panelOrientation(exifOrientation(picture.transformation()));
    result.pixelSize = {double(picture.size().width()), double(picture.size().height())};
    // A recorded 144 or 300 dpi gives 2 pixels per point. A recorded 72 dpi, or no density at all
    // (value_or(0)), gives 1.
    result.pixelsPerPoint = ImageCoding::dotsPerInch(picture.data()).value_or(0) >= 144 ? 2 : 1;
    return result;
}

} // namespace vorlix::PhotoOrientation
