/*
 * Tests PixelSampler, which answers the colour under a canvas point and the runs of alike pixels
 * through it by rendering rows of a DocumentModel, along with the free functions panelAt and
 * isDarkBackground. Each test builds a document from imagePanel and registers its pictures in
 * TestImages before sampling. The answers are checked against hand-traced numbers or, pixel by
 * pixel, against Exporter's native export of the same document. The sampler keeps the rows it has
 * rendered until invalidate() is called, and renderedRows() counts them. The tests rely on that
 * count to show caching and that only a band of rows around the point is drawn.
 */
#include "core/imaging/PixelSampler.h"

#include "core/document/DocumentAnnotations.h"
#include "core/imaging/Exporter.h"
#include "core/model/EnumerationTable.h"
#include "support/AnnotationSamples.h"
#include "support/RenderFixtures.h"

#include <QLinearGradient>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

using namespace vorlix;
using namespace vorlix::test;

namespace {

// Two panels side by side with a gap between them, on a black background.
DocumentModel twoPanels(TestImages& images, const QImage& left, const QImage& right)
{
    DocumentModel doc;
    doc.background = ColorBackground{{0, 0, 0, 1}};
    // The second panel starts 20 points past the first one's right edge. With 10-point pictures it
    // spans x 30 to 40, so x 35 lands on it and x 15 falls in the gap.
    doc.panels = {imagePanel(1, {0, 0}, {double(left.width()), double(left.height())}),
                  imagePanel(2, {double(left.width()) + 20, 0}, {double(right.width()), double(right.height())})};
    images.add(doc.panels[0].imageID, left);
    images.add(doc.panels[1].imageID, right);
    return doc;
}

} // namespace

TEST(PixelSampler, ColoursAreUnpremultipliedOpaqueAndAbsentWhereNothingIsDrawn)
{
    TestImages images;
    QImage translucent(10, 10, QImage::Format_ARGB32_Premultiplied);
    // Premultiplied red 128 at alpha 128 unpremultiplies to full red, and the expected answer also
    // has alpha 1.
    translucent.fill(qRgba(128, 0, 0, 128)); // premultiplied half-transparent red
    const DocumentModel doc = twoPanels(images, translucent, solidImage(10, 10, QColor(0, 51, 255)));
    PixelSampler sampler;
    EXPECT_EQ(sampler.color({5, 5}, doc, images), (RGBAColor{1, 0, 0, 1}));
    // 51 / 255 = 0.2 for green.
    EXPECT_EQ(sampler.color({35, 5}, doc, images), (RGBAColor{0, 0.2, 1, 1}));
    // The document's background is black, yet the test expects no colour here.
    EXPECT_FALSE(sampler.color({15, 5}, doc, images)); // between the panels
    EXPECT_FALSE(sampler.color({-1, 5}, doc, images));
    // y = 10 is one past the bottom of a 10-point-tall panel, so the lower edge is exclusive.
    EXPECT_FALSE(sampler.color({5, 10}, doc, images));
}

TEST(PixelSampler, KeepsWhatItRenderedUntilInvalidated)
{
    TestImages images;
    DocumentModel doc = twoPanels(images, solidImage(10, 10, Qt::red), solidImage(10, 10, Qt::blue));
    PixelSampler sampler;
    EXPECT_EQ(sampler.color({5, 5}, doc, images), (RGBAColor{1, 0, 0, 1}));
    const std::int64_t rendered = sampler.renderedRows();
    EXPECT_GT(rendered, 0);
    // The picture is replaced without telling the sampler. The next answer stays red and
    // renderedRows does not move, which shows the cached rows are reused.
    images.add(doc.panels[0].imageID, solidImage(10, 10, Qt::green));
    EXPECT_EQ(sampler.color({5, 5}, doc, images), (RGBAColor{1, 0, 0, 1}));
    EXPECT_EQ(sampler.renderedRows(), rendered);
    sampler.invalidate();
    // Only after invalidate() does the sampler render again and see the green picture.
    EXPECT_EQ(sampler.color({5, 5}, doc, images), (RGBAColor{0, 1, 0, 1}));
}

TEST(PixelSampler, EdgesRunWhilePixelsStayWithinTheTolerance)
{
    // A grey 100 field; a button of grey 128 (28 away) from x = 10 to 19, rows 4 to 7;
    // grey 129 (29 away) from x = 20 on.
    QImage picture = solidImage(40, 12, QColor(100, 100, 100));
    {
        QPainter p(&picture);
        p.fillRect(20, 0, 20, 12, QColor(129, 129, 129));
        p.fillRect(10, 4, 10, 4, QColor(128, 128, 128));
    }
    TestImages images;
    DocumentModel doc;
    // A density of 2 maps the 40 × 12 pixel picture onto 20 × 6 points, so pixel x 10 is point x
    // 5.
    doc.panels = {imagePanel(1, {0, 0}, {40, 12}, 2)}; // 20 x 6 points
    images.add(doc.panels[0].imageID, picture);
    PixelSampler sampler;
    struct Case {
        const char* name;
        Point point;
        int tolerance;
        Rect expected;
    };
    // Trace of the first case: point (1, 0.5) is pixel (2, 1), grey 100. Along row 1 there is no
    // button, and grey 129 at x 20 is 29 away, so the run covers pixels 0 to 19, or 10 points.
    // Column 2 is grey 100 for all 12 rows, or 6 points. The button case, pixel (14, 5) at
    // tolerance 0, gives x 10 to 19 and rows 4 to 7, that is Rect(5, 2, 5, 2).
    const std::vector<Case> cases = {
        {"28 matches, 29 stops", {1, 0.5}, 28, Rect(0, 0, 10, 6)},
        {"button", {7, 2.5}, 0, Rect(5, 2, 5, 2)},
        {"uniform run to the border", {15, 1}, 0, Rect(10, 0, 10, 6)},
        {"left edge", {0, 1}, 0, Rect(0, 0, 10, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sampler.edges(c.point, doc, images, c.tolerance), c.expected);
    }
    // x 25 points is pixel 50, past the 40-pixel picture, so no run is found.
    EXPECT_FALSE(sampler.edges({25, 1}, doc, images, 28));
}

TEST(PixelSampler, PanelUnderAPointIsTheTopmost)
{
    DocumentModel doc;
    doc.panels = {imagePanel(1, {0, 0}, {50, 50}), imagePanel(2, {40, 40}, {50, 50})};
    struct Case {
        Point point;
        std::optional<int> panel;
    };
    // The panels overlap on 40 to 50. At (45, 45) the later panel in the list wins. (50, 10) and
    // (90, 60) miss because right edges are exclusive, and y 10 lies above panel 2.
    for (const Case c : {Case{{45, 45}, 2}, Case{{10, 10}, 1}, Case{{40, 10}, 1}, Case{{50, 10}, std::nullopt},
                         Case{{89.9, 89.9}, 2}, Case{{90, 60}, std::nullopt}}) {
        SCOPED_TRACE(c.point.x);
        const Panel* p = panelAt(doc, c.point);
        EXPECT_EQ(p ? std::optional(p->id) : std::nullopt, c.panel ? std::optional(uuid(*c.panel)) : std::nullopt);
    }
}

TEST(PixelSampler, DarknessOfTheImageUnderPoints)
{
    TestImages images;
    const DocumentModel doc = twoPanels(images, solidImage(60, 60, Qt::black), solidImage(60, 60, Qt::white));
    // The black panel covers x 0 to 60 and the white one x 80 to 140.
    EXPECT_EQ(isDarkBackground(doc, {{30, 30}}, 10, images), true);
    // A white point alongside a black one gives false.
    EXPECT_EQ(isDarkBackground(doc, {{110, 30}, {30, 30}}, 10, images), false);
    EXPECT_FALSE(isDarkBackground(doc, {}, 10, images));
    // x 70 lies in the gap between the panels, where there is no picture.
    EXPECT_FALSE(isDarkBackground(doc, {{70, 30}}, 10, images));
}

namespace {

// A picture with gradients and small patches of colour, so filters, lenses and scaled
// drawing all have something to show.
QImage busyPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient light(0, 0, width, height);
    light.setColorAt(0, QColor(20, 80, 160));
    light.setColorAt(1, QColor(240, 150, 40));
    p.fillRect(picture.rect(), light);
    for (int i = 0; i < 60; ++i)
        p.fillRect((i * 53) % width, (i * 37) % height, 3 + i % 17, 2 + i % 9, QColor::fromHsv(i * 29 % 360, 200, 220));
    return picture;
}

// Every kind of annotation, one in each cell of a grid over the panel, in a style that
// takes its less common drawing roads.
std::vector<Annotation> everyKind(double lineWidth, double opacity)
{
    std::vector<Annotation> annotations;
    int n = 0;
    for (const AnnotationKind kind : allEnumerators<AnnotationKind>()) {
        AnnotationSample sample = sampleOf(kind);
        // Seven cells per row at non-integer pitches of 64.3 × 55.1 put shapes off pixel
        // boundaries. Each sample's points are scaled by 1.4 and then moved into its cell.
        const Point cell{10 + (n % 7) * 64.3, 10 + (n / 7) * 55.1};
        for (Point& p : sample.points)
            p = cell + p * 1.4;
        Style style = Style::defaults(kind);
        style.lineWidth = lineWidth;
        style.opacity = opacity;
        style.fill = kind == AnnotationKind::rectangle ? FillMode::gradient : style.fill;
        style.textOutline = kind == AnnotationKind::text;
        style.textBoxBorder = kind == AnnotationKind::callout;
        style.pixelateRandom = true;
        style.dashed = kind == AnnotationKind::ellipse;
        annotations.push_back(Annotation::make(uuid(100 + n), kind, sample.points, sample.text, style));
        ++n;
    }
    // A lens far from what it magnifies: its connector crosses many rows.
    Style lens = Style::defaults(AnnotationKind::lens);
    lens.lineWidth = lineWidth;
    lens.opacity = opacity;
    // The two rectangles lie far apart vertically (y 230 and y 20), which makes the connector
    // cross many rows.
    annotations.push_back(Annotation::make(uuid(100 + n), AnnotationKind::lens,
                                           LensGeometry::points(Rect(20, 230, 16, 16), Rect(300, 20, 60, 60)), {},
                                           lens));
    return annotations;
}

struct Sampled {
    const char* name;
    DocumentModel document;
};

// A document's native export on a transparent background, premultiplied, and where the
// middle of each of its pixels lies on the canvas.
struct NativeExport {
    QImage pixels;
    Point origin;
    double scale = 1; // pixels per point

    // Maps a pixel's centre back to points. With origin (0, 0) and scale 2, pixel (3, 1) gives
    // (1.75, 0.75).
    Point pointAt(int x, int y) const { return origin + Point{(x + 0.5) / scale, (y + 0.5) / scale}; }
};

NativeExport nativeExport(const DocumentModel& doc, const ImageProviding& images)
{
    ExportOptions options;
    options.resolution = ExportOptions::Native{};
    options.background = TransparentBackground{};
    // On the transparent background, uncovered pixels have alpha 0, which the tests read as "no
    // colour". The RGBA8888 format puts the bytes in r, g, b, a order for the scanline reads
    // below.
    QImage pixels = Exporter::renderImage(doc, images, options)->convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const Rect bounds = canvasBounds(doc);
    // Pixels per point is the export width divided by the canvas width in points.
    const double scale = pixels.width() / bounds.width();
    return {std::move(pixels), bounds.origin, scale};
}

// Documents over one 480 x 300 picture (`images` holds it as every panel's).
std::vector<Sampled> sampledDocuments(TestImages& images)
{
    const QImage picture = busyPicture(480, 300);
    const auto panel = [&](int id, Point origin, double density, double scale) {
        Panel p = imagePanel(id, origin, {480, 300}, density);
        p.scale = scale;
        // The same picture is registered under each panel's image id.
        images.add(p.imageID, picture);
        return p;
    };
    std::vector<Sampled> documents;
    const auto add = [&](const char* name, std::vector<Panel> panels) {
        DocumentModel doc;
        doc.panels = std::move(panels);
        // Fractional padding and the rounded, shadowed panels put panel edges between pixels.
        doc.padding = 9.3;
        doc.panelShadow = true;
        doc.panelCornerRadius = 7;
        documents.push_back({name, std::move(doc)});
    };
    Panel plain = panel(1, {13.3, 7.7}, 1, 1);
    plain.annotations = everyKind(4, 1);
    add("every kind at one pixel per point", {plain});
    plain.annotations = everyKind(1, 1);
    add("thin lines", {plain});
    plain.annotations = everyKind(3, 0.6);
    add("translucent", {plain});
    Panel scaled = panel(1, {13.3, 7.7}, 1, 1.3);
    scaled.crop = Rect(17, 11, 430, 270);
    scaled.annotations = everyKind(4, 1);
    add("scaled by 1.3 and cropped", {scaled});
    // The second panel has twice the density, a turned orientation and a scale below 1, so its
    // pixels map to the canvas differently from the first's.
    Panel dense = panel(2, {520, 40}, 2, 0.7);
    dense.orientation = PanelOrientation::make(1, true);
    dense.annotations = everyKind(1, 0.8);
    add("beside a turned panel of twice the density", {plain, dense});
    Panel odd = panel(1, {3.1, 2.9}, 1.5, 0.7);
    odd.crop = Rect(5, 9, 460, 280);
    odd.annotations = everyKind(2, 1);
    add("one and a half pixels per point", {odd});
    return documents;
}

} // namespace

// The colour under every pixel is the native export's there, exactly: rows rendered apart
// meet the same strokes, gradients, scaled pictures, layers and filters as the whole.
TEST(PixelSampler, ColoursAreTheNativeExportsPixelForPixel)
{
    TestImages images;
    for (const Sampled& sampled : sampledDocuments(images)) {
        SCOPED_TRACE(sampled.name);
        const DocumentModel& doc = sampled.document;
        const NativeExport exported = nativeExport(doc, images);
        const QImage& whole = exported.pixels;
        PixelSampler sampler;
        int differing = 0;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x) {
                const uchar* bytes = whole.constScanLine(y) + x * 4;
                const double a = bytes[3];
                // Dividing each premultiplied byte by the alpha byte gives the straight component
                // in 0 to 1. For example, (64, 0, 0, 128) becomes (0.5, 0, 0, 1).
                const auto expected =
                    a == 0 ? std::nullopt : std::optional(RGBAColor{bytes[0] / a, bytes[1] / a, bytes[2] / a, 1});
                // Every mismatch is counted, but only the first five are reported, to keep the
                // output short.
                if (sampler.color(exported.pointAt(x, y), doc, images) != expected && ++differing <= 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y;
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

namespace {

// The runs through pixel (x, y) of the picture within the tolerance, as the sampler
// answers them in canvas points.
std::optional<Rect> runsThrough(const QImage& picture, int x, int y, int tolerance, Point origin, double scale)
{
    const auto at = [&](int px, int py) { return picture.constScanLine(py) + px * 4; };
    const uchar* start = at(x, y);
    if (start[3] == 0)
        return std::nullopt;
    // All four bytes, alpha included, must each lie within the tolerance of the start pixel.
    const auto alike = [&](const uchar* other) {
        return std::equal(start, start + 4, other, [&](uchar a, uchar b) { return std::abs(a - b) <= tolerance; });
    };
    // Only row y and column x are walked, not a flood fill. The rectangle takes its width from the
    // row's run and its height from the column's.
    int left = x, right = x, top = y, bottom = y;
    while (left > 0 && alike(at(left - 1, y)))
        --left;
    while (right + 1 < picture.width() && alike(at(right + 1, y)))
        ++right;
    while (top > 0 && alike(at(x, top - 1)))
        --top;
    while (bottom + 1 < picture.height() && alike(at(x, bottom + 1)))
        ++bottom;
    // Pixel extents are converted to points by dividing by the scale and adding the canvas origin.
    return Rect(origin.x + left / scale, origin.y + top / scale, (right - left + 1) / scale,
                (bottom - top + 1) / scale);
}

} // namespace

// The runs the ruler snaps to are the native export's, however far up or down they go.
TEST(PixelSampler, EdgesAreTheNativeExportsRuns)
{
    TestImages images;
    // A tall document too, whose columns run far past the rows around the pointer.
    DocumentModel tall;
    tall.panels = {imagePanel(9, {0, 0}, {40, 3000})};
    QImage stripes = solidImage(40, 3000, QColor(90, 90, 90));
    {
        // The white band is painted first. The grey 100 fill over the right half then covers it
        // there, so only the left 20 columns meet white at row 2500.
        QPainter p(&stripes);
        p.fillRect(0, 2500, 40, 3, Qt::white);
        p.fillRect(20, 0, 20, 3000, QColor(100, 100, 100));
    }
    images.add(tall.panels[0].imageID, stripes);
    std::vector<Sampled> documents = sampledDocuments(images);
    documents.push_back({"tall", tall});
    for (const Sampled& sampled : documents) {
        SCOPED_TRACE(sampled.name);
        const DocumentModel& doc = sampled.document;
        const NativeExport exported = nativeExport(doc, images);
        const QImage& whole = exported.pixels;
        PixelSampler sampler;
        for (int i = 0; i < 120; ++i) {
            // Multiplying by large constants modulo the size scatters 120 sample pixels over the
            // export.
            const int x = (i * 7919) % whole.width();
            const int y = (i * 104729) % whole.height();
            for (const int tolerance : {0, 28}) {
                SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y << " within " << tolerance);
                EXPECT_EQ(sampler.edges(exported.pointAt(x, y), doc, images, tolerance),
                          runsThrough(whole, x, y, tolerance, exported.origin, exported.scale));
            }
        }
    }
}

// A colour after a change renders a band of rows around the pointer, not the picture.
TEST(PixelSampler, AColourRendersTheRowsAroundItNotThePicture)
{
    TestImages images;
    DocumentModel doc;
    // A 4000-row picture, so rendering the whole picture would far exceed the band bound checked
    // below.
    doc.panels = {imagePanel(1, {0, 0}, {600, 4000})};
    images.add(doc.panels[0].imageID, busyPicture(600, 4000));
    doc.panels[0].annotations = everyKind(4, 1);
    PixelSampler sampler;
    ASSERT_TRUE(sampler.color({300, 2000}, doc, images));
    const std::int64_t band = sampler.renderedRows();
    EXPECT_GT(band, 0);
    // A single colour answer renders at most 64 rows.
    EXPECT_LE(band, 64);
    ASSERT_TRUE(sampler.color({310, 2001}, doc, images)); // the same band
    ASSERT_TRUE(sampler.color({10, 10}, doc, images));
    // The second point shares the first band, and (10, 10) adds at most one more band.
    EXPECT_LE(sampler.renderedRows(), 2 * band);
    sampler.invalidate();
    ASSERT_TRUE(sampler.color({300, 3900}, doc, images));
    // The bound rises to three bands after invalidate(), so the test expects renderedRows to keep
    // counting rather than reset.
    EXPECT_LE(sampler.renderedRows(), 3 * band);
}
