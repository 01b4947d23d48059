/*
 * Tests the ruler tool end to end. The label and segment functions are checked against worked
 * values. Then a CanvasFixture canvas is magnified and driven by drags, hovers and pins, and its
 * viewport grabs are compared pixel by pixel before and after. Each canvas test builds its own
 * fixture and magnifies it before choosing the ruler, so one screen pixel is half a canvas point.
 * Results are read back through the canvas state, the editor's history and the grabbed images.
 */
#include "CanvasFixture.h"

#include "app/editor/canvas/MeasurementLabels.h"
#include "app/support/Beeper.h"
#include "core/document/DocumentAnnotations.h"
#include "core/model/PanelGeometry.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

// Two screen pixels per canvas point, so an offset in screen pixels is divided by this to get
// canvas points.
constexpr double zoom = 2;

void magnify(CanvasFixture& canvas)
{
    canvas.view.setMagnification(zoom);
    // Centring on the first panel keeps the points the tests probe, all given relative to its
    // origin, inside the viewport.
    canvas.view.centreOn(frame(canvas.editor.model().panels[0]).center());
    // The short event pump lets the view apply the new zoom and scroll before anything is grabbed.
    processEventsFor(std::chrono::milliseconds(10));
}

// Changes are judged from what the viewport actually renders, not from canvas state.
QImage grabbed(CanvasView& view) { return view.viewport()->grab().toImage(); }

// Whether the two pictures differ anywhere within a pixel of the canvas point.
bool differsAround(const CanvasView& view, const QImage& a, const QImage& b, Point at)
{
    // Checks the 3 × 3 block of viewport pixels around the rounded point, so a one-pixel stroke
    // that rounding shifts by a pixel is still found. Points outside the first image are skipped,
    // and both images are taken to be the same size.
    const QPoint centre = view.toViewport(at).toPoint();
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint p = centre + QPoint(dx, dy);
            if (a.rect().contains(p) && a.pixel(p) != b.pixel(p))
                return true;
        }
    return false;
}

TEST(MeasurementLabels, BadgeReadsPixelsPointsAndCentimetres)
{
    struct Case {
        Measurement measurement;
        double pixelsPerPoint;
        const char16_t* expected;
    };
    // First case: 100 × 50 points at 2 pixels a point read 200 × 100 px, and the diagonal √(200² +
    // 100²) ≈ 223.6 shows as 224. At 72 points an inch, 100 × 50 points are 3.53 × 1.76 cm,
    // printed with a decimal comma. Second case: 2.5 × 0.5 points give 3 × 1 px, a diagonal of ≈
    // 2.55 shown as 3, and 0.09 × 0.02 cm.
    const Case cases[] = {
        {{{10, 10}, {110, 60}},
         2,
         u"200 \u00D7 100 px   \u2197 224 px\n100 \u00D7 50 pt   3,5 \u00D7 1,8 cm\nInvio: fissa la misura "
         u"sull'immagine"},
        // Halves round away from zero, whichever way the drag went.
        {{{5, 5}, {2.5, 4.5}},
         1,
         u"3 \u00D7 1 px   \u2197 3 px\n3 \u00D7 1 pt   0,1 \u00D7 0,0 cm\nInvio: fissa la misura sull'immagine"},
    };
    for (const Case& c : cases) {
        // The trace labels a failure with its case's pixels per point, which differs between the
        // two cases.
        SCOPED_TRACE(c.pixelsPerPoint);
        EXPECT_EQ(measurementBadgeText(c.measurement, c.pixelsPerPoint), QString::fromUtf16(c.expected));
    }
}

TEST(MeasurementLabels, PinnedSegmentsFollowTheRectangle)
{
    using Segments = std::vector<Segment>;
    // The ruler's point is (50, 40) and its edges start at (0, 10), 150 wide and 110 high. Its
    // segments therefore run across at y 40 from x 0 to 150, and down at x 50 from y 10 to 120.
    const AutoRuler ruler{{50, 40}, {0, 10, 150, 110}};
    struct Case {
        const char* name;
        std::optional<Measurement> measurement;
        std::optional<AutoRuler> autoRuler;
        Segments expected;
    };
    // A zero-length measurement yields no segments and still hides the ruler. A drag thinner than
    // the threshold collapses to one segment on its midline, 20.125. A box gives two segments 8
    // points outside it: one above, from x 20 to 80, and one to the right, from y 20 to 60,
    // whatever corner the drag began at.
    const Case cases[] = {
        {"nothing", std::nullopt, std::nullopt, {}},
        {"the automatic ruler", std::nullopt, ruler, {{{0, 40}, {150, 40}}, {{50, 10}, {50, 120}}}},
        {"zero length", Measurement{{20, 20}, {20, 20}}, ruler, {}},
        // Thinner than three quarters of an image pixel at 2 pixels a point: 0.375 points.
        {"horizontal", Measurement{{20, 20}, {80, 20.25}}, std::nullopt, {{{20, 20.125}, {80, 20.125}}}},
        {"vertical", Measurement{{20, 80}, {20.25, 20}}, std::nullopt, {{{20.125, 20}, {20.125, 80}}}},
        {"a box", Measurement{{80, 60}, {20, 20}}, std::nullopt, {{{20, 12}, {80, 12}}, {{88, 20}, {88, 60}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument is the pixels per point, the 2 that the thinness threshold above is
        // worked for.
        EXPECT_EQ(measureSegments(c.measurement, c.autoRuler, 2), c.expected);
    }
}

TEST(CanvasMeasurement, DragMeasuresAndDrawsItsBadge)
{
    CanvasFixture canvas;
    // Two image pixels per point makes each pixel figure in the badge twice the point figure.
    canvas.editor.perform(u"Scala"_s, [](DocumentModel& doc) { doc.panels[0].pixelsPerPoint = 2; });
    magnify(canvas);
    canvas.view.canvas().setTool(Tool::ruler);
    const Point o = frame(canvas.editor.model().panels[0]).origin;
    const QImage before = grabbed(canvas.view);
    // The drag spans 60 × 20 points, so the badge reads 120 × 40 px and a diagonal of √16000 ≈
    // 126.5, shown as 126. In centimetres, 60 × 20 points are 2.12 × 0.71 cm.
    canvas.drag(o + Point{20, 20}, o + Point{80, 40});

    // An assertion, not an expectation, because the next line dereferences the measurement.
    ASSERT_TRUE(canvas.view.canvas().state().measurement);
    const Measurement& measured = *canvas.view.canvas().state().measurement;
    EXPECT_EQ(measured, (Measurement{o + Point{20, 20}, o + Point{80, 40}}));
    // The pixels per point are taken from the canvas at the measurement's start; startsWith leaves
    // out the hint line that follows.
    EXPECT_TRUE(measurementBadgeText(measured, canvas.view.canvas().pixelsPerPoint(measured.start))
                    .startsWith(u"120 \u00D7 40 px   \u2197 126 px\n60 \u00D7 20 pt   2,1 \u00D7 0,7 cm"_s));

    const QImage after = grabbed(canvas.view);
    // (50, 30) is the drag's midpoint, on the diagonal.
    EXPECT_TRUE(differsAround(canvas.view, before, after, o + Point{50, 30})) << "the diagonal";
    // The badge is expected 14 screen pixels right of and below the end, which is 7 points at this
    // zoom.
    EXPECT_TRUE(differsAround(canvas.view, before, after, o + Point{80 + 14 / zoom, 40 + 14 / zoom})) << "the badge";
    // (20, 60) lies 20 points below the drag's box, away from both line and badge, so nothing
    // there may change.
    EXPECT_FALSE(differsAround(canvas.view, before, after, o + Point{20, 60}));
}

TEST(CanvasMeasurement, BadgeFlipsInsideTheViewNearItsRightAndBottomEdges)
{
    CanvasFixture canvas;
    magnify(canvas);
    canvas.view.canvas().setTool(Tool::ruler);
    const Rect visible = canvas.view.visibleRect();
    // The drag ends 5 points inside the visible area's bottom-right corner. That leaves no room
    // for a badge placed below and right of the end, as in the previous test.
    const Point end{visible.maxX() - 5, visible.maxY() - 5};
    const QImage before = grabbed(canvas.view);
    canvas.drag(end - Point{100, 10}, end);

    const QImage after = grabbed(canvas.view);
    const double screenPoint = 1 / zoom;
    EXPECT_TRUE(differsAround(canvas.view, before, after, end - Point{14, 14} * screenPoint))
        << "the badge goes above and left of the end";
}

TEST(CanvasMeasurement, PinningInsertsLabelledLinesAsOneStep)
{
    CanvasFixture canvas;
    int beeps = 0;
    // The override counts beeps instead of sounding them, for as long as this object lives.
    Beeper::Override beeper{[&beeps] { ++beeps; }};
    magnify(canvas);
    canvas.view.canvas().setTool(Tool::ruler);
    const Point o = frame(canvas.editor.model().panels[0]).origin;
    const std::size_t existing = canvas.editor.model().panels[0].annotations.size();

    // A press and release at one spot measures nothing, so pinning must beep and leave the history
    // untouched.
    canvas.press(o + Point{30, 150});
    canvas.release(o + Point{30, 150});
    canvas.view.canvas().pinMeasure();
    EXPECT_EQ(beeps, 1) << "nothing measured";
    EXPECT_FALSE(canvas.editor.history().canUndo());

    // A 100-point horizontal drag, which pinning turns into a single undo step.
    canvas.drag(o + Point{30, 150}, o + Point{130, 150});
    canvas.view.canvas().pinMeasure();
    EXPECT_EQ(canvas.editor.history().undoActionName(), u"Fissa la misura"_s);
    const std::vector<Annotation>& annotations = canvas.editor.model().panels[0].annotations;
    // Exactly one annotation is added, and it goes at the end.
    ASSERT_EQ(annotations.size(), existing + 1);
    const Annotation& line = annotations.back();
    EXPECT_EQ(line.kind, AnnotationKind::line);
    EXPECT_TRUE(line.style.showsMeasure);
    EXPECT_EQ(line.style.lineWidth, 2);
    // The new line becomes the only selection, and the live measurement is cleared.
    EXPECT_EQ(canvas.view.canvas().state().selection, std::set<QUuid>{line.id});
    EXPECT_FALSE(canvas.view.canvas().state().measurement);
}

// Bars of colour: the pointer's pixel is base grey; bars within 28 of it in every byte
// belong to its run, bars 29 away end it.
QImage barsImage()
{
    // Fill order matters: each later rectangle paints over earlier ones, so the top and bottom
    // bands cross the vertical bars.
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(QColor(100, 100, 100));
    QPainter painter(&image);
    painter.fillRect(0, 0, 20, 200, QColor(128, 100, 100));    // 28: same run
    painter.fillRect(100, 0, 50, 200, QColor(120, 110, 100));  // 20: same run
    painter.fillRect(150, 0, 150, 200, QColor(129, 100, 100)); // 29: edge at x 150
    painter.fillRect(0, 0, 300, 10, QColor(100, 100, 127));    // 27: same run
    painter.fillRect(0, 120, 300, 80, QColor(100, 100, 71));   // 29: edge at y 120
    return image;
}

TEST(CanvasMeasurement, AutomaticRulerFindsTheColourEdgesAndIsDrawn)
{
    CanvasFixture canvas;
    canvas.images.add(uuid(2), barsImage());
    // Clearing the annotations keeps anything drawn over the picture from affecting the grabs.
    canvas.editor.perform(u"Svuota"_s, [](DocumentModel& doc) { doc.panels[0].annotations.clear(); });
    magnify(canvas);
    canvas.view.canvas().setTool(Tool::ruler);
    const Point o = frame(canvas.editor.model().panels[0]).origin;
    const QImage before = grabbed(canvas.view);

    // Coordinates ending in .25 land on screen pixel centres at zoom 2. (50.25, 50.25) is on the
    // base grey, whose run reaches the picture's left and top borders and stops at x 150 and y
    // 120.
    canvas.hover(o + Point{50.25, 50.25});
    ASSERT_TRUE(canvas.view.canvas().state().autoRuler);
    EXPECT_EQ(canvas.view.canvas().state().autoRuler->edges, Rect(o.x, o.y, 150, 120));

    const QImage after = grabbed(canvas.view);
    // The horizontal line passes through the pointer's y 50.25. The vertical line passes through
    // its x 50.25, and x 200 lies beyond the x 150 edge.
    EXPECT_TRUE(differsAround(canvas.view, before, after, o + Point{5, 50.25})) << "the horizontal line";
    EXPECT_TRUE(differsAround(canvas.view, before, after, o + Point{50.25, 100})) << "the vertical line";
    EXPECT_FALSE(differsAround(canvas.view, before, after, o + Point{200, 50.25})) << "beyond the edge";

    // A drag leaves a measurement, after which the ruler's horizontal line must be gone.
    canvas.drag(o + Point{20, 20}, o + Point{60, 60});
    EXPECT_FALSE(differsAround(canvas.view, before, grabbed(canvas.view), o + Point{5, 50.25}))
        << "a measurement hides the automatic ruler";
}

TEST(CanvasMeasurement, MeasuresAreStrokedInTheProgramsAccentNotTheSystemHighlight)
{
    CanvasFixture canvas;
    QPalette palette = canvas.view.palette();
    // A pure green highlight: a stroke drawn in it would fail the green bound below.
    palette.setColor(QPalette::Highlight, QColor(0, 255, 0));
    canvas.view.setPalette(palette);
    magnify(canvas);
    canvas.view.canvas().setTool(Tool::ruler);
    const Point o = frame(canvas.editor.model().panels[0]).origin;
    // Over the blue half, on screen pixel centres.
    const double y = 150.25;
    struct Case {
        const char* name;
        std::function<void()> show;
        Point onStroke;
    };
    const Case cases[] = {
        {"measurement",
         [&] {
             canvas.drag(o + Point{20, y}, o + Point{120, y});
         },
         o + Point{70, y}},
        {"automatic ruler",
         [&] {
             canvas.hover(o + Point{100, y});
         },
         o + Point{60, y}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a measurement, since one left over would hide the automatic
        // ruler in the second case.
        canvas.view.canvas().setMeasurement(std::nullopt);
        c.show();
        // The reddest pixel where the one-pixel stroke crosses.
        const QImage shown = grabbed(canvas.view);
        const QPoint at = canvas.view.toViewport(c.onStroke).toPoint();
        QColor stroke = shown.pixelColor(at);
        // Five pixels in a column around the stroke point are scanned and the reddest is kept,
        // since rounding may put the one-pixel stroke a row off.
        for (int dy = -2; dy <= 2; ++dy)
            if (const QColor here = shown.pixelColor(at + QPoint(0, dy)); here.red() > stroke.red())
                stroke = here;
        // The stroke must be strongly red and not green; the colour's name is printed to help when
        // the check fails.
        EXPECT_GT(stroke.red(), 200) << stroke.name().toStdString();
        EXPECT_LT(stroke.green(), 200);
    }
}

} // namespace
