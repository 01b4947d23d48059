/*
 * Tests of Renderer::draw over whole documents: canvas background and its override, panel corners,
 * shadow and frame, shared spotlight dimming, filter patches, seam marks for removed strips, the
 * cursor and its click ring, the highlighter, hidden and document-level annotations, lenses, image
 * previews at low density, caption colour, repeatability, golden scenes, and drawing only a
 * visible rect with and without a render cache. Most tests build a document and test images
 * through the fixtures, render with the local helper, and sample pixels in canvas points
 * multiplied by the render scale.
 */
#include "core/render/Renderer.h"
#include "core/render/SeamLines.h"

#include "core/document/DocumentAnnotations.h"
#include "core/document/PanelCaptions.h"
#include "core/render/RenderCache.h"
#include "support/RenderFixtures.h"

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;

namespace {

// The document drawn at `scale` pixels per point into an image of the canvas bounds
// grown by `margin` points on every side.
QImage render(const DocumentModel& doc, const ImageProviding& images, const Renderer::Options& options = {},
              double scale = 1, double margin = 0)
{
    // A negative inset grows the bounds; the image is rounded to whole pixels, and the painter is
    // scaled then shifted so the bounds' top-left corner lands at pixel 0, 0.
    const Rect bounds = canvasBounds(doc).insetBy(-margin, -margin);
    QImage image(int(std::lround(bounds.width() * scale)), int(std::lround(bounds.height() * scale)),
                 QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.translate(-bounds.minX(), -bounds.minY());
    Renderer::draw(doc, images, painter, options);
    return image;
}

// Builds a single-panel document and registers a solid image of the panel's size under its image
// ID, so the whole panel shows that colour.
DocumentModel onePanel(QColor colour, TestImages& images, Size size = {40, 30}, Point origin = {0, 0})
{
    DocumentModel doc;
    doc.panels = {imagePanel(1, origin, size)};
    images.add(doc.panels[0].imageID, solidImage(int(size.width), int(size.height), colour));
    return doc;
}

const QColor transparent(0, 0, 0, 0);

} // namespace

TEST(Renderer, BackgroundFillsExactlyTheCanvasBounds)
{
    struct Case {
        const char* name;
        CanvasBackground document;
        std::optional<CanvasBackground> override;
        QColor expected;
    };
    const std::vector<Case> cases = {
        {"document colour", ColorBackground{{0, 0, 1, 1}}, std::nullopt, QColor(0, 0, 255)},
        {"override colour", TransparentBackground{}, ColorBackground{{0, 1, 0, 1}}, QColor(0, 255, 0)},
        {"override transparent", ColorBackground{{0, 0, 1, 1}}, TransparentBackground{}, transparent},
        {"document transparent", TransparentBackground{}, std::nullopt, transparent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestImages images;
        DocumentModel doc = onePanel(Qt::red, images, {40, 30}, {10, 10});
        // With margin 10 below, the image is 80 by 70 and the canvas covers pixels 10 to 70 across
        // and 10 to 60 down.
        doc.padding = 10; // canvas bounds (0, 0, 60, 50)
        doc.background = c.document;
        Renderer::Options options;
        options.backgroundOverride = c.override;
        const QImage image = render(doc, images, options, 1, 10); // canvas at (10, 10) in the image
        // (12, 12) and (68, 58) lie just inside opposite canvas corners, (35, 35) is on the panel
        // at pixels 20 to 60, and the four outside points lie just beyond each canvas edge, where
        // nothing may be drawn.
        EXPECT_TRUE(near(pixelAt(image, 12, 12), c.expected));
        EXPECT_TRUE(near(pixelAt(image, 68, 58), c.expected));
        EXPECT_TRUE(near(pixelAt(image, 35, 35), QColor(Qt::red)));
        for (const QPoint outside : {QPoint(8, 30), QPoint(71, 30), QPoint(30, 8), QPoint(30, 61)})
            EXPECT_TRUE(near(pixelAt(image, outside.x(), outside.y()), transparent));
    }
}

TEST(Renderer, CornersAreRoundedByAtMostHalfTheShorterSide)
{
    struct Case {
        double radius;
        bool cornerDrawn;
        bool topMiddleDrawn;
    };
    for (const Case c : {Case{0, true, true}, Case{6, false, true}, Case{1000, false, false}}) {
        SCOPED_TRACE(c.radius);
        TestImages images;
        DocumentModel doc = onePanel(Qt::red, images, {60, 20});
        doc.panelCornerRadius = c.radius;
        const QImage image = render(doc, images);
        // Radius 6 clears the corner pixel but leaves x = 6 on the straight top; zero keeps square
        // corners.
        EXPECT_EQ(pixelAt(image, 0, 0).alpha() > 200, c.cornerDrawn);
        // A radius of 1000 becomes 10: a capsule, whose straight top starts at x = 10.
        EXPECT_EQ(pixelAt(image, 6, 0).alpha() > 200, c.topMiddleDrawn);
        // The middle of the top edge and the centre stay red for every radius.
        EXPECT_EQ(pixelAt(image, 30, 0), QColor(Qt::red));
        EXPECT_EQ(pixelAt(image, 30, 10), QColor(Qt::red));
    }
}

TEST(Renderer, PanelShadowAndWhiteFrameOnlyWhenAsked)
{
    for (const bool shadow : {false, true}) {
        SCOPED_TRACE(shadow);
        TestImages images;
        DocumentModel doc;
        doc.panels = {imagePanel(1, {0, 0}, {40, 30})}; // no image: only the frame can show
        // The second panel only lengthens the canvas, so that the row below the first panel lies
        // inside the image.
        doc.panels.push_back(imagePanel(2, {0, 60}, {40, 10}));
        doc.panelShadow = shadow;
        const QImage image = render(doc, images);
        // With the shadow on, a white frame fills the imageless panel; without it the panel area
        // stays transparent.
        EXPECT_EQ(pixelAt(image, 20, 15), shadow ? QColor(Qt::white) : transparent);
        // Below the first panel's bottom edge the shadow (offset 6, blur 22) darkens.
        const QColor below = pixelAt(image, 20, 36);
        if (shadow) {
            EXPECT_GT(below.alpha(), 20);
            EXPECT_LT(below.red(), 40);
        } else {
            EXPECT_EQ(below, transparent);
        }
    }
}

TEST(Renderer, SpotlightsShareOneDimmingWithTheDarkestIntensityAndOneHoleEach)
{
    struct Case {
        std::vector<double> intensities;
        std::set<int> hidden;
        int outside; // expected grey level over a white image
    };
    // Only the darkest intensity dims: 0.7 leaves about 255 x 0.3 = 77 outside the holes; hiding
    // the 0.7 spotlight leaves 0.3, about 179; hiding both removes the dimming; 1.5 still leaves
    // 13 rather than black.
    const std::vector<Case> cases = {
        {{0.3, 0.7}, {}, 77},
        {{1.5}, {}, 13},
        {{0.3, 0.7}, {11}, 179},
        {{0.3, 0.7}, {10, 11}, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outside);
        TestImages images;
        DocumentModel doc = onePanel(Qt::white, images, {100, 40});
        for (std::size_t i = 0; i < c.intensities.size(); ++i) {
            // Spotlights side by side: the first covers x 5 to 35, the second 55 to 85, so x = 45
            // lies between them.
            Annotation a = opaqueAnnotation(10 + int(i), AnnotationKind::spotlight,
                                            {{5 + 50.0 * double(i), 5}, {35 + 50.0 * double(i), 35}});
            a.style.filterIntensity = c.intensities[i];
            a.style.cornerRadius = 0;
            doc.panels[0].annotations.push_back(a);
        }
        Renderer::Options options;
        for (int id : c.hidden)
            options.hiddenAnnotationIDs.insert(uuid(id));
        const QImage image = render(doc, images, options);
        // Sampled between the spotlights and in the panel's corner, both outside every hole.
        EXPECT_NEAR(pixelAt(image, 45, 20).red(), c.outside, 2);
        EXPECT_NEAR(pixelAt(image, 2, 2).red(), c.outside, 2);
        if (c.hidden.empty()) {
            // Each visible spotlight cuts its own hole, so the centre of each stays white.
            EXPECT_EQ(pixelAt(image, 20, 20), QColor(Qt::white));
            if (c.intensities.size() > 1) {
                EXPECT_EQ(pixelAt(image, 70, 20), QColor(Qt::white));
            }
        }
    }
}

// A pixelated or blurred patch is the picture itself: outside a spotlight's hole it is
// dimmed as the picture around it, inside the hole it stays bright.
TEST(Renderer, FilterPatchesAreDimmedWithThePictureAroundThem)
{
    for (const AnnotationKind kind : {AnnotationKind::pixelate, AnnotationKind::blur}) {
        SCOPED_TRACE(int(kind));
        TestImages images;
        DocumentModel doc = onePanel(Qt::white, images, {100, 40});
        Annotation spotlight = opaqueAnnotation(10, AnnotationKind::spotlight, {{5, 5}, {35, 35}});
        spotlight.style.filterIntensity = 0.5;
        spotlight.style.cornerRadius = 0;
        // The 0.5 spotlight dims the white image to about 128; one patch lies outside its hole and
        // one inside it.
        doc.panels[0].annotations = {spotlight, opaqueAnnotation(11, kind, {{50, 5}, {90, 35}}),
                                     opaqueAnnotation(12, kind, {{10, 10}, {30, 30}})};
        const QImage image = render(doc, images);
        const QColor dimmed = pixelAt(image, 95, 20);
        EXPECT_NEAR(dimmed.red(), 128, 2);
        EXPECT_EQ(pixelAt(image, 70, 20), dimmed) << "the patch outside the hole";
        EXPECT_EQ(pixelAt(image, 50, 5), dimmed) << "its corner";
        EXPECT_EQ(pixelAt(image, 20, 20), QColor(Qt::white)) << "the patch in the hole";
    }
}

TEST(Renderer, SeamPolylines)
{
    // From (0, 0) to (7, 0) the zigzag starts 3 above the start, turns 3 below at x = 5 and ends
    // on the end point.
    const std::vector<Point> zigzag = Renderer::zigzagLine({0, 0}, {7, 0});
    ASSERT_EQ(zigzag.size(), 3u);
    EXPECT_EQ(zigzag[0], (Point{0, -3}));
    EXPECT_EQ(zigzag[1], (Point{5, 3}));
    EXPECT_EQ(zigzag[2], (Point{7, 0}));

    const std::vector<Point> lightning = Renderer::breakLine({0, 0}, {1000, 0});
    // breakLine puts three breaks of four points each between the two end points.
    ASSERT_EQ(lightning.size(), 2u + 3 * 4);
    for (int j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        const Point p = lightning[1 + 4 * j];
        const Point q = lightning[4 + 4 * j];
        // Each break is 18 wide and centred on the middle of its third of the line, 1000 x (j +
        // 0.5) / 3, with its inner points 10 above the first and 10 below the last.
        EXPECT_DOUBLE_EQ(q.x - p.x, 18);
        EXPECT_DOUBLE_EQ((p.x + q.x) / 2, 1000 * (j + 0.5) / 3);
        EXPECT_DOUBLE_EQ(lightning[2 + 4 * j].y - p.y, -10);
        EXPECT_DOUBLE_EQ(lightning[3 + 4 * j].y - q.y, 10);
    }
    // Equal end points give no polyline at all.
    EXPECT_TRUE(Renderer::zigzagLine({3, 3}, {3, 3}).empty());
    EXPECT_TRUE(Renderer::breakLine({3, 3}, {3, 3}).empty());
}

TEST(Renderer, SeamIsDrawnWhiteUnderDarkAcrossTheClosedBand)
{
    for (const CutMark mark : {CutMark::zigzag, CutMark::lightning}) {
        SCOPED_TRACE(int(mark));
        TestImages images;
        DocumentModel doc = onePanel(QColor(0, 0, 255), images, {80, 60});
        doc.cutMark = mark;
        // Removing rows 20 to 40 of the 60 point panel leaves the 40 row image checked below.
        doc.panels[0].removedStrips = {{RemovedStrip::Axis::rows, 20, 40}}; // seam at y = 20
        const QImage image = render(doc, images);
        ASSERT_EQ(image.height(), 40);
        int white = 0;
        int dark = 0;
        for (int y = 10; y < 30; ++y) {
            for (int x = 0; x < 80; ++x) {
                const QColor c = pixelAt(image, x, y);
                // Counts near-white and near-black pixels in the band around the seam; both must
                // be plentiful, while a pixel away from it keeps the image blue.
                white += c.red() > 220 && c.blue() > 220;
                dark += c.red() < 90 && c.green() < 90 && c.blue() < 90;
            }
        }
        EXPECT_GT(white, 40);
        EXPECT_GT(dark, 20);
        EXPECT_EQ(pixelAt(image, 40, 2), QColor(0, 0, 255));
    }
}

TEST(Renderer, CursorSitsOnAnOrangeClickRingScaledWithThePanel)
{
    TestImages images;
    DocumentModel doc = onePanel(Qt::white, images, {80, 80});
    Panel& panel = doc.panels[0];
    panel.scale = 0.5; // frame 40 x 40, ring radius 8, line width 1
    panel.cursor = CursorElement{{40, 40}, uuid(50), {0, 0}, true, true};
    images.add(uuid(50), solidImage(4, 4, Qt::blue)); // 2 x 2 points at scale 0.5
    // Rendered at 4 pixels per point; the cursor at image (40, 40) and panel scale 0.5 sits at
    // point (20, 20), and at() multiplies by 4.
    QImage image = render(doc, images, {}, 4);

    const auto at = [&](double x, double y) { return pixelAt(image, int(x * 4), int(y * 4)); };
    EXPECT_EQ(at(20.5, 20.5), QColor(Qt::blue)); // the cursor image at the tip
    const QColor ring = at(20 - 7.5, 20);        // on the ring's stroke
    EXPECT_GT(ring.red(), 200);
    EXPECT_LT(ring.blue(), 120);
    const QColor fill = at(20, 20 - 4); // inside: light orange tint
    EXPECT_GT(fill.red(), 240);
    EXPECT_LT(fill.blue(), 230);
    EXPECT_EQ(at(20 - 10, 20), QColor(Qt::white)); // outside the ring

    // Without showsClick the orange fill is gone; with isVisible false the cursor image is gone
    // too.
    panel.cursor->showsClick = false;
    image = render(doc, images, {}, 4);
    EXPECT_EQ(at(20, 20 - 4), QColor(Qt::white));
    panel.cursor->isVisible = false;
    image = render(doc, images, {}, 4);
    EXPECT_EQ(at(20.5, 20.5), QColor(Qt::white));
}

TEST(Renderer, HighlighterMultipliesOnLightImagesAndKeepsTextLightOnDarkOnes)
{
    struct Case {
        QColor background;
        QColor onBackground;
        QColor onText;
    };
    // The dark image has a light "text" column at x 40...49; the light one a dark one.
    const std::vector<Case> cases = {
        {QColor(200, 200, 200), QColor(200, 200, 0), QColor(20, 20, 0)},
        {QColor(0, 0, 0), QColor(255, 255, 0), QColor(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background.red());
        TestImages images;
        DocumentModel doc;
        doc.panels = {imagePanel(1, {0, 0}, {60, 40})};
        QImage picture = solidImage(60, 40, c.background);
        QPainter(&picture).fillRect(40, 0, 10, 40, c.background.red() > 100 ? QColor(20, 20, 20) : Qt::white);
        images.add(doc.panels[0].imageID, picture);
        Annotation a = opaqueAnnotation(10, AnnotationKind::highlighter, {{0, 20}, {60, 20}});
        a.style.strokeColor = {1, 1, 0, 1};
        a.style.lineWidth = 10;
        doc.panels[0].annotations = {a};
        // On the light image the yellow stroke multiplies: grey 200 times (1, 1, 0) gives (200,
        // 200, 0) and dark text 20 gives (20, 20, 0); on black the ground turns yellow while the
        // white text stays white.
        const QImage image = render(doc, images);
        EXPECT_TRUE(near(pixelAt(image, 10, 20), c.onBackground, 4)) << pixelAt(image, 10, 20).name().toStdString();
        EXPECT_TRUE(near(pixelAt(image, 45, 20), c.onText, 4)) << pixelAt(image, 45, 20).name().toStdString();
        EXPECT_EQ(pixelAt(image, 10, 5), c.background); // outside the stroke
    }
}

TEST(Renderer, HiddenAnnotationsAndDocumentLevelFiltersAreNotDrawn)
{
    TestImages images;
    DocumentModel doc = onePanel(Qt::white, images, {100, 60});
    Annotation shown = opaqueAnnotation(10, AnnotationKind::rectangle, {{10, 10}, {30, 30}});
    Annotation hidden = opaqueAnnotation(11, AnnotationKind::rectangle, {{50, 10}, {70, 30}});
    doc.panels[0].annotations = {shown, hidden};
    Annotation hiddenOnDocument = opaqueAnnotation(12, AnnotationKind::rectangle, {{10, 40}, {30, 55}});
    doc.annotations = {hiddenOnDocument, opaqueAnnotation(13, AnnotationKind::blur, {{0, 0}, {100, 60}}),
                       opaqueAnnotation(14, AnnotationKind::pixelate, {{0, 0}, {100, 60}}),
                       opaqueAnnotation(15, AnnotationKind::spotlight, {{40, 35}, {60, 55}}),
                       opaqueAnnotation(16, AnnotationKind::lens, {{80, 45}, {85, 45}, {60, 45}})};
    // The hidden IDs cover one panel rectangle and one document-level rectangle; the
    // document-level blur, pixelate, spotlight and lens are not hidden, yet none of them may leave
    // a mark.
    Renderer::Options options;
    options.hiddenAnnotationIDs = {uuid(11), uuid(12)};
    const QImage image = render(doc, images, options);

    EXPECT_NE(pixelAt(image, 10, 20), QColor(Qt::white)); // the shown rectangle's left side
    EXPECT_EQ(pixelAt(image, 50, 20), QColor(Qt::white));
    EXPECT_EQ(pixelAt(image, 10, 47), QColor(Qt::white));
    // Nothing of the filters: every pixel off the shown rectangle is the white image.
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 100; ++x) {
            // The skipped square, 5 to 36, holds the shown rectangle at 10 to 30 with room for its
            // stroke.
            if (x >= 5 && x < 36 && y >= 5 && y < 36)
                continue;
            ASSERT_EQ(pixelAt(image, x, y), QColor(Qt::white)) << x << "," << y;
        }
    }
}

TEST(Renderer, BlurAndPixelateRegionsFilterOnlyTheirRectangle)
{
    for (const AnnotationKind kind : {AnnotationKind::blur, AnnotationKind::pixelate}) {
        SCOPED_TRACE(int(kind));
        TestImages images;
        DocumentModel doc;
        doc.panels = {imagePanel(1, {0, 0}, {80, 40})};
        QImage picture(80, 40, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 80; ++x)
                picture.setPixelColor(x, y, (x / 2 + y / 2) % 2 ? Qt::black : Qt::white); // 2-pixel checks
        images.add(doc.panels[0].imageID, picture);
        Annotation a = opaqueAnnotation(10, kind, {{20, 0}, {60, 40}});
        a.style.filterIntensity = 8;
        doc.panels[0].annotations = {a};
        const QImage image = render(doc, images);
        // Inside the rect from 20 to 60 the 2 pixel checks mix into grey between 40 and 215;
        // pixels at x 10 and 70 lie outside it and keep their exact colour.
        const int inside = pixelAt(image, 40, 20).red();
        EXPECT_GT(inside, 40);
        EXPECT_LT(inside, 215);
        EXPECT_EQ(pixelAt(image, 10, 20), picture.pixelColor(10, 20));
        EXPECT_EQ(pixelAt(image, 70, 21), picture.pixelColor(70, 21));
    }
}

TEST(Renderer, LensShowsTheMagnifiedSourceInAShadowedDisc)
{
    TestImages images;
    DocumentModel doc;
    doc.panels = {imagePanel(1, {0, 0}, {120, 60})};
    QImage picture = solidImage(120, 60, Qt::blue);
    QPainter(&picture).fillRect(0, 0, 40, 60, Qt::red);
    images.add(doc.panels[0].imageID, picture);
    // Source circle about (20, 30), radius 8, shown 2x about (80, 30).
    Annotation lens = opaqueAnnotation(10, AnnotationKind::lens, {{20, 30}, {28, 30}, {80, 30}});
    lens.style.filterIntensity = 2;
    doc.panels[0].annotations = {lens};
    QImage image = render(doc, images);
    EXPECT_EQ(pixelAt(image, 80, 30), QColor(Qt::red));  // magnified red under the blue
    EXPECT_EQ(pixelAt(image, 20, 30), QColor(Qt::red));  // the source itself is unchanged
    EXPECT_EQ(pixelAt(image, 100, 5), QColor(Qt::blue)); // away from the disc

    images.add(doc.panels[0].imageID, QImage()); // no image: the disc is white
    image = render(doc, images);
    EXPECT_EQ(pixelAt(image, 80, 30), QColor(Qt::white));
}

TEST(Renderer, LowDisplayDensityDrawsAPreviewOfTheImage)
{
    struct Case {
        std::optional<double> display;
        std::vector<int> requests;
        QColor drawn;
    };
    // Image density 2; the preview is used below 1.4 display pixels per point.
    const std::vector<Case> cases = {
        {std::nullopt, {}, Qt::red}, {1.5, {}, Qt::red}, {1.0, {120}, Qt::green}, // 200 x 1 / 2 x 1.2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display.value_or(0));
        TestImages images;
        DocumentModel doc;
        // The full image is red and the preview green, so the drawn colour shows which one was
        // used.
        doc.panels = {imagePanel(1, {0, 0}, {200, 100}, 2)};
        images.add(doc.panels[0].imageID, solidImage(200, 100, Qt::red));
        images.addPreview(doc.panels[0].imageID, solidImage(120, 60, Qt::green));
        Renderer::Options options;
        options.displayPixelsPerPoint = c.display;
        const QImage image = render(doc, images, options);
        // With no display density, or 1.5, the full image is drawn and no preview requested; at
        // 1.0 one preview is requested at 120 and drawn.
        EXPECT_EQ(images.previewRequests, c.requests);
        EXPECT_EQ(pixelAt(image, 50, 25), c.drawn);
    }
}

TEST(Renderer, CaptionColourFollowsTheBackgroundActuallyDrawn)
{
    struct Case {
        const char* name;
        CanvasBackground document;
        std::optional<CanvasBackground> override;
        bool lightText;
    };
    const std::vector<Case> cases = {
        {"black document", ColorBackground{{0, 0, 0, 1}}, std::nullopt, true},
        {"black document exported on white", ColorBackground{{0, 0, 0, 1}}, ColorBackground{{1, 1, 1, 1}}, false},
        {"white document exported on black", ColorBackground{{1, 1, 1, 1}}, ColorBackground{{0, 0, 0, 1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestImages images;
        DocumentModel doc = onePanel(Qt::red, images, {120, 30});
        doc.panels[0].caption = QStringLiteral("Passo");
        doc.background = c.document;
        Renderer::Options options;
        options.backgroundOverride = c.override;
        const QImage image = render(doc, images, options, 2);
        // The caption frame comes from the panel in points; image pixels double it at render scale
        // 2.
        const Rect caption = *captionFrame(doc.panels[0]);
        // Ink: pixels that differ clearly from the background, by their lightness.
        const QColor ground = pixelAt(image, 0, int(caption.maxY() * 2) - 1);
        int light = 0;
        int dark = 0;
        for (int y = int(caption.minY() * 2); y < int(caption.maxY() * 2); ++y) {
            for (int x = int(caption.minX() * 2); x < int(caption.maxX() * 2); ++x) {
                const int v = pixelAt(image, x, y).red();
                // A pixel counts as light ink only on a dark ground and as dark ink only on a
                // light one; the opposite count must stay 0, so the text colour follows the
                // override when one is given, not the document background.
                light += v > 200 && ground.red() < 100;
                dark += v < 100 && ground.red() > 200;
            }
        }
        EXPECT_GT(c.lightText ? light : dark, 30);
        EXPECT_EQ(c.lightText ? dark : light, 0);
    }
}

TEST(Renderer, TwoRendersOfOneDocumentAreIdentical)
{
    TestImages images;
    DocumentModel doc = onePanel(QColor(90, 140, 200), images, {120, 80});
    doc.panelShadow = true;
    doc.panelCornerRadius = 8;
    doc.padding = 16;
    doc.background = ColorBackground{{0.9, 0.9, 0.9, 1}};
    doc.panels[0].caption = QStringLiteral("Uno");
    doc.panels[0].annotations = {opaqueAnnotation(10, AnnotationKind::spotlight, {{10, 10}, {60, 50}}),
                                 opaqueAnnotation(11, AnnotationKind::blur, {{70, 10}, {110, 70}}),
                                 opaqueAnnotation(12, AnnotationKind::lens, {{30, 60}, {36, 60}, {90, 40}})};
    // Two renders at scale 2 with shadow, corners, caption, spotlight, blur and lens must match to
    // the pixel, so nothing a render draws may vary from one call to the next.
    EXPECT_EQ(render(doc, images, {}, 2), render(doc, images, {}, 2));
}

TEST(Renderer, GoldenPanelScenes)
{
    TestImages images;
    DocumentModel doc;
    doc.padding = 20;
    doc.panelShadow = true;
    doc.panelCornerRadius = 10;
    doc.background = ColorBackground{RGBAColor::hex("#E8ECF0")};
    doc.cutMark = CutMark::zigzag;
    Panel panel = imagePanel(1, {20, 20}, {240, 200});
    QImage picture(240, 200, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 240; ++x)
            picture.setPixelColor(x, y, QColor(40 + x / 2, 80 + y / 3, 160 + (x + y) % 60));
    QPainter(&picture).fillRect(20, 150, 200, 30, Qt::white);
    images.add(panel.imageID, picture);
    panel.removedStrips = {{RemovedStrip::Axis::rows, 90, 110}};
    panel.cursor = CursorElement{{180, 60}, uuid(50), {0, 0}, true, true};
    images.add(uuid(50), solidImage(6, 9, Qt::black));
    Annotation spot = opaqueAnnotation(10, AnnotationKind::spotlight, {{20, 20}, {120, 80}});
    Annotation lens = opaqueAnnotation(11, AnnotationKind::lens, {{60, 150}, {72, 150}, {180, 140}});
    Annotation blur = opaqueAnnotation(12, AnnotationKind::pixelate, {{140, 20}, {220, 50}});
    panel.annotations = {spot, lens, blur};
    doc.panels = {panel};
    // Compared with a stored picture; the second scene switches to the lightning mark, drops the
    // shadow, halves the panel scale, turns the panel and renders at twice the density.
    EXPECT_TRUE(matchesGolden(render(doc, images), QStringLiteral("panel-scene")));

    doc.cutMark = CutMark::lightning;
    doc.panelShadow = false;
    doc.panels[0].scale = 0.5;
    doc.panels[0].orientation = {1, true};
    EXPECT_TRUE(matchesGolden(render(doc, images, {}, 2), QStringLiteral("panel-turned-lightning")));
}

namespace {

// Three panels in a row with shadows, captions and shapes that reach past their frames
// (an outlined arrow, a filled callout, a lens, a blur, a highlighter), and document-level
// shapes between and around them.
DocumentModel spreadDocument(TestImages& images)
{
    DocumentModel doc;
    doc.padding = 30;
    doc.panelShadow = true;
    doc.panelCornerRadius = 10;
    doc.background = ColorBackground{RGBAColor::hex("#E8ECF0")};
    for (int i = 0; i < 3; ++i) {
        // Panels 260 points apart leave 60 point gaps between 200 point frames.
        Panel panel = imagePanel(1 + i, {20 + 260.0 * i, 20}, {200, 140});
        QImage picture(200, 140, QImage::Format_RGB32); // opaque: the background leaves it a hole
        for (int y = 0; y < 140; ++y)
            for (int x = 0; x < 200; ++x)
                picture.setPixelColor(x, y, QColor(60 + x / 2, 90 + y, 150 + 40 * i));
        images.add(panel.imageID, picture);
        panel.caption = QStringLiteral("Pannello %1").arg(i + 1);
        Annotation arrow = opaqueAnnotation(10 + 10 * i, AnnotationKind::arrow, {{150, 100}, {240, 170}, {180, 150}});
        arrow.style.shapeOutline = true;
        Annotation callout = opaqueAnnotation(11 + 10 * i, AnnotationKind::callout, {{20, 20}, {60, 90}, {110, 60}});
        callout.style.fill = FillMode::solid;
        panel.annotations = {opaqueAnnotation(12 + 10 * i, AnnotationKind::blur, {{120, 10}, {190, 60}}),
                             opaqueAnnotation(13 + 10 * i, AnnotationKind::highlighter, {{10, 120}, {150, 120}}),
                             opaqueAnnotation(14 + 10 * i, AnnotationKind::lens, {{40, 100}, {46, 100}, {-10, 150}}),
                             arrow, callout};
        doc.panels.push_back(panel);
    }
    // Document-level shapes sit in the gap between panels, below them and past the first panel's
    // left side.
    Annotation outlined = opaqueAnnotation(50, AnnotationKind::rectangle, {{230, 100}, {270, 230}});
    outlined.style.shapeOutline = true;
    doc.annotations = {outlined, opaqueAnnotation(51, AnnotationKind::arrow, {{500, 250}, {740, 200}}),
                       opaqueAnnotation(52, AnnotationKind::ellipse, {{-10, 200}, {120, 260}})};
    return doc;
}

} // namespace

TEST(Renderer, DrawingOnlyTheVisibleRectGivesTheSamePixelsThere)
{
    TestImages images;
    const DocumentModel doc = spreadDocument(images);
    constexpr double scale = 1.5;
    const Rect bounds = canvasBounds(doc);
    // The device pixels wholly inside `r`.
    const auto pixelsInside = [&](const Rect& r) {
        // Converts the rect to device pixels; rounding the minimum up and the maximum down, minus
        // one for the inclusive QRect corner, keeps only whole pixels, so a fractional rect such
        // as 20.3 by 20.7 loses its partial edges.
        const Rect d((r.minX() - bounds.minX()) * scale, (r.minY() - bounds.minY()) * scale, r.width() * scale,
                     r.height() * scale);
        return QRect(QPoint(int(std::ceil(d.minX())), int(std::ceil(d.minY()))),
                     QPoint(int(std::floor(d.maxX())) - 1, int(std::floor(d.maxY())) - 1));
    };
    struct Case {
        const char* name;
        Rect visible;
    };
    const Case cases[] = {
        {"inside the first panel", Rect(40, 40, 60, 50)},
        {"across the first panel's lower edge", Rect(60, 150, 80, 30)},
        {"only the third panel's shadow, right of its frame", Rect(741, 30, 25, 70)},
        {"only the third panel's shadow, below its frame", Rect(662, 161, 22, 5)},
        {"only the shadow of a lens past its panel", Rect(0, 196, 25, 6)},
        {"the gap between two panels", Rect(221, 30, 58, 120)},
        {"around a document-level arrow", Rect(600, 200, 90, 50)},
        {"over the captions of two panels", Rect(200, 160, 120, 40)},
        {"a corner of bare background", Rect(bounds.maxX() - 25, bounds.maxY() - 25, 20.3, 20.7)},
    };
    Renderer::RenderCache fullCache;
    Renderer::RenderCache culledCache;
    // First pass without a cache, second with one; the culled renders get their own cache, so none
    // of their pictures come from the full render, and reusesShapePictures is on only when a cache
    // is given.
    for (Renderer::RenderCache* cache : {static_cast<Renderer::RenderCache*>(nullptr), &fullCache}) {
        Renderer::Options options;
        options.cache = cache;
        options.reusesShapePictures = cache != nullptr;
        const QImage full = render(doc, images, options, scale);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (cache ? ", cached" : ""));
            options.visibleRect = c.visible;
            options.cache = cache ? &culledCache : nullptr;
            const QImage culled = render(doc, images, options, scale);
            const QRect inside = pixelsInside(c.visible);
            ASSERT_FALSE(inside.isEmpty());
            // Within each visible rect the culled render must equal the full one exactly,
            // including shadows, captions and shapes reaching in from outside it.
            EXPECT_EQ(culled.copy(inside), full.copy(inside));
        }
    }

    // Off the visible rect, the third panel's image was never drawn.
    Renderer::Options options;
    options.visibleRect = Rect(40, 40, 60, 50);
    const QImage culled = render(doc, images, options, scale);
    // A point inside the third panel, far from the visible rect, stays transparent: neither the
    // panel nor the background was drawn there.
    const QPoint thirdPanel = pixelsInside(Rect(620, 90, 1, 1)).topLeft();
    EXPECT_EQ(pixelAt(culled, thirdPanel.x(), thirdPanel.y()), transparent);
}
