/*
 * Checks that canvas drawing through kept shape pictures gives the same pixels as direct export
 * drawing. It also checks that a whole-pixel scroll reuses the pictures, that only a changed shape
 * is drawn again, and that the picture store keeps to its pixel budget. Every test builds the same
 * one-panel document with `documentOfKeptShapes`. `drawnThrough` then paints it on a 520 x 380
 * white image: it takes the canvas path when given a `RenderCache` and the export path when given
 * null.
 */
#include "core/render/ShapePictureCache.h"

#include "core/document/DocumentAnnotations.h"
#include "core/render/RenderCache.h"
#include "core/render/Renderer.h"
#include "support/GoldenImage.h"
#include "support/RenderFixtures.h"

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;

namespace {

// One panel with a shape of every kind the canvas keeps as a picture, in their variants
// (outline halo, chalk, opacity layer, measure label), plus a highlighter, which is not kept.
DocumentModel documentOfKeptShapes(TestImages& images)
{
    DocumentModel doc;
    doc.panels = {imagePanel(1, {0, 0}, {320, 220})};
    images.add(doc.panels[0].imageID, solidImage(320, 220, QColor(235, 240, 245)));
    std::vector<Annotation>& a = doc.panels[0].annotations;
    Annotation arrow = opaqueAnnotation(10, AnnotationKind::arrow, {{20, 20}, {140, 90}, {60, 90}});
    arrow.style.shapeOutline = true;
    Annotation chalk = opaqueAnnotation(11, AnnotationKind::rectangle, {{170, 20}, {300, 90}});
    chalk.style.chalk = true;
    Annotation faint = opaqueAnnotation(12, AnnotationKind::ellipse, {{30, 110}, {130, 190}});
    faint.style.opacity = 0.5;
    faint.style.fill = FillMode::solid;
    Annotation measured = opaqueAnnotation(13, AnnotationKind::line, {{150, 120}, {290, 160}});
    measured.style.showsMeasure = true;
    a = {arrow,
         chalk,
         faint,
         measured,
         opaqueAnnotation(14, AnnotationKind::text, {{150, 170}}, QStringLiteral("Salva qui")),
         opaqueAnnotation(15, AnnotationKind::callout, {{200, 30}, {250, 120}, {300, 60}}, QStringLiteral("Nota")),
         opaqueAnnotation(16, AnnotationKind::number, {{100, 30}}),
         opaqueAnnotation(17, AnnotationKind::pencil, {{20, 200}, {60, 180}, {100, 205}}),
         opaqueAnnotation(18, AnnotationKind::highlighter, {{150, 200}, {300, 200}})};
    return doc;
}
// Nine annotations are built and the highlighter is not kept, so one canvas draw should leave
// exactly this many pictures.
const std::size_t keptShapes = 8; // all but the highlighter

// The document drawn through `transform`, as a canvas with `cache` (kept pictures) or,
// without one, as an export.
QImage drawnThrough(const DocumentModel& doc, const ImageProviding& images, const QTransform& transform,
                    Renderer::RenderCache* cache)
{
    QImage image(520, 380, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setTransform(transform);
    Renderer::Options options;
    options.cache = cache;
    // Picture reuse and the display scale are only turned on for the canvas path. The scale is
    // read from `m11`, so translating and then scaling by 1.5 gives 1.5.
    options.reusesShapePictures = cache != nullptr;
    if (cache)
        options.displayPixelsPerPoint = transform.m11();
    Renderer::draw(doc, images, painter, options);
    return image;
}

} // namespace

TEST(ShapePictureCache, CanvasThroughKeptPicturesLooksLikeDirectDrawing)
{
    struct Case {
        const char* name;
        QTransform transform;
    };
    // The three placements that kept pictures must survive: whole-pixel offsets, fractional
    // offsets under zoom, and a quarter turn.
    const std::vector<Case> cases = {
        {"whole pixels", QTransform::fromTranslate(10, 10)},
        {"fractions of a pixel, zoomed", QTransform::fromTranslate(5.37, 9.61).scale(1.5, 1.5)},
        {"turned", QTransform::fromTranslate(450, 10).rotate(90).scale(1.25, 1.25)},
    };
    TestImages images;
    const DocumentModel doc = documentOfKeptShapes(images);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh cache for each case, so the picture count reflects only this transform.
        Renderer::RenderCache cache;
        const QImage direct = drawnThrough(doc, images, c.transform, nullptr);
        const QImage first = drawnThrough(doc, images, c.transform, &cache);
        EXPECT_EQ(cache.shapePictures().pictureCount(), keptShapes);
        const QImage again = drawnThrough(doc, images, c.transform, &cache);
        // A second draw served wholly from kept pictures must match the first draw exactly.
        EXPECT_EQ(first, again);
        // Compared with the direct export drawing using `differingPixels` at threshold 2, no pixel
        // may differ.
        EXPECT_EQ(differingPixels(direct, first, 2).differing, 0);
    }
}

TEST(ShapePictureCache, ScrolledByWholePixelsReusesPicturesAndChangedShapesAreDrawnAfresh)
{
    TestImages images;
    DocumentModel doc = documentOfKeptShapes(images);
    Renderer::RenderCache canvas;
    const Renderer::ShapePictureCache& cache = canvas.shapePictures();
    // The offset starts at 20.25, 30.5. The later offset of 27.25, 22.5 differs by whole pixels
    // (+7, -8), so the fractional part is the same.
    const QImage before = drawnThrough(doc, images, QTransform::fromTranslate(20.25, 30.5), &canvas);
    const qsizetype pixels = cache.pixelCount();
    const std::uint64_t made = cache.picturesMade();

    const QImage scrolled = drawnThrough(doc, images, QTransform::fromTranslate(27.25, 22.5), &canvas);
    // Because the sub-pixel phase did not change, no picture is made or resized: both pixel count
    // and pictures made stay equal.
    EXPECT_EQ(cache.pixelCount(), pixels);
    EXPECT_EQ(cache.picturesMade(), made);
    // The scrolled image is the earlier one shifted by (7, -8). So the 400 x 300 block at (20, 30)
    // before reappears at (27, 22).
    EXPECT_EQ(scrolled.copy(27, 22, 400, 300), before.copy(20, 30, 400, 300));

    // The chalk rectangle moves; nothing of it stays where it was.
    doc.panels[0].annotations[1].points = {{170, 130}, {300, 200}};
    const QImage moved = drawnThrough(doc, images, QTransform::fromTranslate(27.25, 22.5), &canvas);
    // After the move, the canvas output must still match a fresh export drawing at the same
    // transform.
    EXPECT_EQ(
        differingPixels(drawnThrough(doc, images, QTransform::fromTranslate(27.25, 22.5), nullptr), moved, 2).differing,
        0);
    // The moved shape's picture replaces its old one rather than adding a ninth.
    EXPECT_EQ(cache.pictureCount(), keptShapes);
    // Exactly one new picture is made, so the other seven are reused unchanged.
    EXPECT_EQ(cache.picturesMade(), made + 1);
}

TEST(ShapePictureCache, KeepsWithinItsPixelsDroppingTheLeastRecentlyUsed)
{
    // A budget of 40,000 pixels. Three pictures of over 100 x 100 pixels each, margins included,
    // cannot all fit.
    Renderer::ShapePictureCache cache(40'000);
    QImage target(400, 400, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QPainter painter(&target);
    const auto rectangle = [](double x) {
        Style style = Style::defaults(AnnotationKind::rectangle);
        style.opacity = 1;
        return CanvasShape{AnnotationKind::rectangle, {{x, 20}, {x + 100, 120}}, {}, style};
    };
    // Each picture is the rectangle and its margin, over 100 x 100 pixels.
    for (int i = 0; i < 3; ++i) {
        // The rectangles sit at x = 20, 140 and 260, so none overlap. The budget must hold after
        // every insertion.
        cache.draw(painter, uuid(i), rectangle(20 + 120 * i), std::nullopt);
        EXPECT_LE(cache.pixelCount(), 40'000);
    }
    // At least one picture was dropped to stay within budget.
    EXPECT_LT(cache.pictureCount(), 3U);
    // The newest picture is kept: drawing it again adds nothing.
    const qsizetype pixels = cache.pixelCount();
    // `uuid(2)` with the same rectangle at 260 is the most recently drawn picture, so it is found
    // and the pixel count stays unchanged.
    cache.draw(painter, uuid(2), rectangle(260), std::nullopt);
    EXPECT_EQ(cache.pixelCount(), pixels);
}
