// Every annotation kind, taken from the enumeration: stored and read back, and drawn by the
// renderer over a panel's image. A new kind gets its sample points from its point layout
// and needs a golden picture of its own (VORLIX_UPDATE_GOLDEN=1 writes it; look at it).

#include "core/model/EnumerationTable.h"
#include "core/render/Renderer.h"
#include "core/shapes/KindBehaviour.h"
#include "core/shapes/ShapeGeometry.h"
#include "support/RenderFixtures.h"

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;

namespace {

constexpr int pictureWidth = 120;
constexpr int pictureHeight = 90;

// A shape of the layout that fills most of the picture.
std::vector<Point> samplePoints(PointLayout layout)
{
    switch (layout) {
    case PointLayout::ends:
        return {{18, 72}, {102, 22}};
    case PointLayout::box:
        return {{24, 20}, {96, 70}};
    case PointLayout::polyline:
        return {{16, 60}, {34, 28}, {52, 62}, {70, 30}, {88, 64}, {104, 34}};
    case PointLayout::anchor:
        return {{44, 40}};
    case PointLayout::callout:
        return {{46, 12}, {18, 80}, {108, 52}};
    case PointLayout::lens:
        return LensGeometry::points(Rect(16, 46, 28, 28), Rect(60, 8, 52, 52));
    }
    return {};
}

// Squares and stripes, so that blurring, pixelating, dimming and magnifying show.
QImage panelPicture()
{
    QImage image(pictureWidth, pictureHeight, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x) {
            const bool square = (x / 10 + y / 10) % 2 == 0;
            const bool stripe = y % 12 < 2;
            image.setPixelColor(x, y,
                                stripe   ? QColor(40, 40, 60)
                                : square ? QColor(230, 235, 245 - x / 2)
                                         : QColor(150 + x / 2, 190, 120 + y));
        }
    return image;
}

// One panel with one annotation of the kind, with its default style and a text where
// the kind shows one.
DocumentModel documentWith(AnnotationKind kind)
{
    Panel panel = imagePanel(1, {0, 0}, {pictureWidth, pictureHeight});
    const QString text = isTextual(kind)                 ? QStringLiteral("Nota")
                         : kind == AnnotationKind::stamp ? QStringLiteral("★")
                                                         : QString();
    panel.annotations = {
        Annotation::make(uuid(10), kind, samplePoints(kindBehaviour(kind).points), text, Style::defaults(kind))};
    DocumentModel doc;
    doc.panels = {panel};
    return doc;
}

QImage renderedAlone(const DocumentModel& doc, const ImageProviding& images)
{
    QImage image(pictureWidth, pictureHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Renderer::draw(doc, images, painter);
    return image;
}

} // namespace

TEST(EveryKind, IsReadBackAsWrittenAndDrawnAsItsPicture)
{
    TestImages images;
    images.add(imagePanel(1, {}, {}).imageID, panelPicture());
    for (const AnnotationKind kind : allEnumerators<AnnotationKind>()) {
        const std::string name(enumText(kind));
        SCOPED_TRACE(name);
        const DocumentModel written = documentWith(kind);
        const DocumentModel read = decodeDocument(encodeJson(written).dump());
        EXPECT_EQ(read, written);
        EXPECT_TRUE(matchesGolden(renderedAlone(read, images),
                                  QStringLiteral("kind-%1").arg(QString::fromStdString(name)),
                                  {.channel = 12, .outliers = 40}));
    }
}
