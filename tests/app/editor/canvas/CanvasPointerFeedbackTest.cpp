/*
 * Tests the feedback the canvas gives while the pointer moves, before any click. This covers the
 * colour reported under the pointer, the cursor shape per tool and target, the ruler's automatic
 * edges, Ctrl-wheel zoom, the right-click colour menu and the eyedropper image. Small helpers send
 * synthetic mouse and wheel events straight to the viewport, at canvas points converted through
 * toViewport. Most tests use CanvasFixture. The last two build a CanvasView over a
 * PictureDocument: one for a very tall picture whose long runs are measured on the work pool, one
 * for a picture still being decoded on another thread.
 */
#include "CanvasFixture.h"
#include "DocumentCanvas.h"

#include "app/editor/canvas/EyedropperCursor.h"
#include "app/editor/tools/Tool.h"
#include "core/document/DocumentAnnotations.h"
#include "core/imaging/PixelSampler.h"
#include "support/TestClipboard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <thread>
#include <vector>

using namespace vorlix;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// A move with no button held, which is what drives hover colour, cursor and ruler updates.
void moveTo(CanvasView& view, Point canvasPoint)
{
    const QPointF at = view.toViewport(canvasPoint);
    QMouseEvent event(QEvent::MouseMove, at, view.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
}

void rightClick(CanvasView& view, Point canvasPoint)
{
    const QPointF at = view.toViewport(canvasPoint);
    QMouseEvent event(QEvent::MouseButtonPress, at, view.viewport()->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
}

// angleDelta is in eighths of a degree, 120 per notch; pixelDelta is what touchpads send.
void wheel(CanvasView& view, QPointF at, QPoint angleDelta, QPoint pixelDelta, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent event(at, view.viewport()->mapToGlobal(at), pixelDelta, angleDelta, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &event);
}

bool near(const RGBAColor& c, const QColor& q)
{
    // RGBAColor channels are fractions of 1, so this allows 1.5 steps of an 8-bit channel each
    // way.
    const double e = 1.5 / 255;
    return std::abs(c.red - q.redF()) < e && std::abs(c.green - q.greenF()) < e && std::abs(c.blue - q.blueF()) < e;
}

// Places on the fixture's document.
const Point inPanel{60, 150};
const Point alsoInPanel{80, 170};
const Point rightInPanel{230, 150};
const Point outsidePanels{-15, 100}; // in the padding
const Point onText{205, 28};
const Point onArrow{60, 20};

// A project document of one picture, with no history.
struct PictureDocument {
    // The members are built in declaration order before this body runs: notifications, then
    // settings, then document, each used by the next. The picture is encoded as PNG before it is
    // added.
    explicit PictureDocument(const QImage& picture)
    {
        document.addImage(test::admitted(*ImageCoding::encode(picture, ImageType::png, 1, 0.9)), u"png"_s, 1,
                          u"Aggiungi"_s);
        document.resetHistory();
    }

    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    ProjectDocument document{settings};
};

} // namespace

TEST(CanvasPointerFeedback, HoverTellsTheColourUnderThePointerOnlyWhenItChanges)
{
    test::CanvasFixture canvas;
    std::vector<std::optional<RGBAColor>> told;
    canvas.owner.onHoverColor = [&](std::optional<RGBAColor> c) { told.push_back(c); };

    moveTo(canvas.view, inPanel);
    moveTo(canvas.view, alsoInPanel); // same colour: not told again
    moveTo(canvas.view, rightInPanel);
    moveTo(canvas.view, {-150, -150}); // nothing drawn there
    // Three reports: the left colour, the right colour, and an empty one once the pointer leaves
    // the drawing.
    ASSERT_EQ(told.size(), 3u);
    ASSERT_TRUE(told[0] && told[1]);
    EXPECT_TRUE(near(*told[0], test::leftColor));
    EXPECT_TRUE(near(*told[1], test::rightColor));
    EXPECT_FALSE(told[2]);
    EXPECT_EQ(canvas.view.canvas().state().hoveredColor, std::nullopt);
}

TEST(CanvasPointerFeedback, TheCursorSaysWhatAClickWouldDo)
{
    struct Case {
        Tool tool;
        Point point;
        Qt::CursorShape expected;
    };
    // The expected shape follows what a press would do there. An open hand shows where an existing
    // object would be grabbed, an I-beam where text would be typed, and a cross where a shape
    // would be drawn. Tools that need a panel show a forbidden sign outside one, while the number
    // and stamp tools show a pointing hand, even in the padding.
    const Case cases[] = {
        {Tool::select, inPanel, Qt::OpenHandCursor},
        {Tool::select, outsidePanels, Qt::ArrowCursor},
        {Tool::select, onText, Qt::OpenHandCursor},
        {Tool::text, onText, Qt::IBeamCursor},
        {Tool::callout, onText, Qt::IBeamCursor},
        {Tool::arrow, onText, Qt::OpenHandCursor},
        {Tool::text, onArrow, Qt::OpenHandCursor},
        {Tool::text, inPanel, Qt::IBeamCursor},
        {Tool::arrow, inPanel, Qt::CrossCursor},
        {Tool::number, inPanel, Qt::PointingHandCursor},
        {Tool::stamp, outsidePanels, Qt::PointingHandCursor},
        {Tool::callout, inPanel, Qt::CrossCursor},
        {Tool::cursor, inPanel, Qt::CrossCursor},
        {Tool::pixelate, inPanel, Qt::CrossCursor},
        {Tool::pixelate, outsidePanels, Qt::ForbiddenCursor},
        {Tool::lens, outsidePanels, Qt::ForbiddenCursor},
        {Tool::cutStrip, inPanel, Qt::CrossCursor},
        {Tool::cutStrip, outsidePanels, Qt::ForbiddenCursor},
        {Tool::ruler, onText, Qt::CrossCursor},
        {Tool::ocr, inPanel, Qt::CrossCursor},
        {Tool::cutOut, inPanel, Qt::CrossCursor},
        // The session it opens holds the whole image, which has nowhere to move: a press
        // draws a new rectangle.
        {Tool::crop, inPanel, Qt::CrossCursor},
        {Tool::colorPicker, onText, Qt::BitmapCursor},
    };
    // One fixture serves every case; each case sets its tool and moves, so the cursor reflects
    // only that case.
    test::CanvasFixture canvas;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << rawValue(c.tool).toStdString() << " at " << c.point.x << ", " << c.point.y);
        canvas.view.canvas().setTool(c.tool);
        moveTo(canvas.view, c.point);
        EXPECT_EQ(canvas.view.viewport()->cursor().shape(), c.expected);
    }
}

TEST(CanvasPointerFeedback, TheRulerFollowsTheEdgesUnderThePointerUntilAMeasurementIsShown)
{
    test::CanvasFixture canvas;
    canvas.view.canvas().setTool(Tool::ruler);
    moveTo(canvas.view, inPanel);
    ASSERT_TRUE(canvas.view.canvas().state().autoRuler);
    // The ruler is anchored at the hover point itself.
    EXPECT_EQ(canvas.view.canvas().state().autoRuler->point, inPanel);
    // The blue half runs from the panel's left edge to its middle.
    EXPECT_NEAR(canvas.view.canvas().state().autoRuler->edges.origin.x, 0, 1);
    EXPECT_NEAR(canvas.view.canvas().state().autoRuler->edges.maxX(), 150, 1);

    // Once a measurement is shown, later moves drop the automatic ruler.
    canvas.view.canvas().setMeasurement(Measurement{{0, 0}, {10, 10}});
    moveTo(canvas.view, alsoInPanel);
    EXPECT_FALSE(canvas.view.canvas().state().autoRuler);
}

TEST(CanvasPointerFeedback, CtrlWheelZoomsAboutThePointer)
{
    struct Case {
        const char* name;
        QPoint angle;
        QPoint pixels;
        Qt::KeyboardModifiers modifiers;
        double factor;
    };
    // Each zoom step multiplies by 1.25. Angle deltas take 1200 units, ten notches, per step, so
    // one notch gives 1.25^0.1. The 500 touchpad pixels are capped at two steps, and 100 pixels
    // give one step even with Alt added to Ctrl.
    const Case cases[] = {
        {"touchpad, capped at two steps", {}, {0, 500}, Qt::ControlModifier, 1.25 * 1.25},
        {"one notch", {0, 120}, {}, Qt::ControlModifier, std::pow(1.25, 0.1)},
        {"ten notches out", {0, -1200}, {}, Qt::ControlModifier, 1 / 1.25},
        {"with Alt too", {}, {0, 100}, Qt::ControlModifier | Qt::AltModifier, 1.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case, so each starts from the same magnification and scroll.
        test::CanvasFixture canvas;
        canvas.view.resize(200, 150); // the document is larger than the view: room to scroll
        test::processEventsFor(20ms);
        canvas.view.centreOn({150, 100});
        const QPointF pointer(60, 40);
        // The canvas point under the pointer must stay under it, within a pixel, after the zoom.
        const Point under = canvas.view.toCanvas(pointer);
        const double before = canvas.view.magnification();

        wheel(canvas.view, pointer, c.angle, c.pixels, c.modifiers);
        EXPECT_NEAR(canvas.view.magnification(), before * c.factor, 1e-9);
        const QPointF after = canvas.view.toViewport(under);
        EXPECT_NEAR(after.x(), pointer.x(), 1);
        EXPECT_NEAR(after.y(), pointer.y(), 1);
        // Zooming is view state and adds no undo step.
        EXPECT_FALSE(canvas.editor.history().canUndo());
    }
}

TEST(CanvasPointerFeedback, RightClickOpensTheColourMenuForStylesWithAColour)
{
    test::CanvasFixture canvas;
    canvas.editor.perform(u"Cambia colore"_s, [](DocumentModel& doc) {
        // Giving the arrow a separate head colour lets the test check that choosing a colour
        // clears it.
        updateAnnotation(doc, test::uuid(10), [](Annotation& a) { a.style.arrowHeadColor = RGBAColor{0, 0, 1, 1}; });
    });
    int requests = 0;
    RGBAColor shown;
    std::function<void(RGBAColor)> choose;
    // The handler keeps the callback so the test can answer the menu later, as a user would.
    canvas.owner.onColorMenuRequest = [&](QPoint, RGBAColor current, std::function<void(RGBAColor)> chosen) {
        ++requests;
        shown = current;
        choose = std::move(chosen);
    };

    rightClick(canvas.view, inPanel); // select tool, nothing selected: no style
    canvas.view.canvas().setSelection({test::uuid(13)});
    rightClick(canvas.view, inPanel); // a stamp has no colour
    EXPECT_EQ(requests, 0);

    canvas.view.canvas().setSelection({test::uuid(10)});
    rightClick(canvas.view, inPanel);
    ASSERT_EQ(requests, 1);
    // The menu opens showing the selection's stroke colour.
    EXPECT_EQ(shown, canvas.annotationAt(0).style.strokeColor);
    const RGBAColor green{0, 1, 0, 1};
    // Choosing green sets the stroke and clears the separate head colour in one named step;
    // undoing brings the head colour back.
    choose(green);
    EXPECT_EQ(canvas.annotationAt(0).style.strokeColor, green);
    EXPECT_FALSE(canvas.annotationAt(0).style.arrowHeadColor);
    EXPECT_EQ(canvas.editor.history().undoActionName(), u"Cambia colore"_s);
    canvas.editor.undo();
    EXPECT_EQ(canvas.annotationAt(0).style.arrowHeadColor, (RGBAColor{0, 0, 1, 1}));
}

TEST(CanvasPointerFeedback, TheEyedropperIsABlackGlyphWithAWhiteOutline)
{
    // Scale 2 gives a 44 × 44 image.
    const QImage image = EyedropperCursor::image(2);
    EXPECT_EQ(image.size(), QSize(44, 44));
    int black = 0, white = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Counts opaque pixels that are nearly black or nearly white; both must be plentiful.
            black += c.alpha() == 255 && c.lightness() < 20;
            white += c.alpha() == 255 && c.lightness() > 235;
        }
    EXPECT_GT(black, 20);
    EXPECT_GT(white, 20);
    EXPECT_EQ(EyedropperCursor::cursor().hotSpot(), QPoint(5, 18));
}

TEST(CanvasPointerFeedback, AfterAReleaseTheCursorTellsAtOnceWhatAClickThereWouldDo)
{
    test::CanvasFixture canvas;
    CanvasView& view = canvas.view;
    view.activateWindow();
    // QCursor::setPos moves the real pointer, so the window must be active for the platform to
    // report that move to the view.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // The pointer is put where the release will be first: the platform tells a move there
    // at once, and nothing moves it after the release.
    const auto releaseAt = [&](Point from, Point to) {
        QCursor::setPos(view.viewport()->mapToGlobal(view.toViewport(to).toPoint()));
        QCoreApplication::processEvents();
        canvas.press(from);
        // A midpoint move makes the drag go through the usual move handling before it ends.
        canvas.moveTo(from + (to - from) * 0.5);
        canvas.moveTo(to);
        canvas.release(to);
    };

    struct Case {
        Tool tool;
        Point from, to;
    };
    const Case cases[] = {
        {Tool::rectangle, {40, 120}, {100, 160}}, // drawn: its corner handle is under the pointer
        {Tool::select, {70, 120}, {75, 140}},     // its top edge moved: the edge's handle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.tool).toStdString());
        view.canvas().setTool(c.tool);
        releaseAt(c.from, c.to);
        const Qt::CursorShape shown = view.viewport()->cursor().shape();
        // The cursor after the release must match what cursorAt gives for that spot. It must be
        // neither the plain arrow nor the closed hand of a drag.
        EXPECT_EQ(shown, view.canvas().cursorAt(c.to).shape());
        EXPECT_NE(shown, Qt::ArrowCursor);
        EXPECT_NE(shown, Qt::ClosedHandCursor);
    }
}

// In a shown document a run up or down too long to render within a move (a page's margin
// in a long capture) is measured on the work pool: the move is answered without a ruler,
// which shows the whole run once it arrives, unless the pointer has moved on meanwhile.
TEST(CanvasPointerFeedback, ALongRunIsMeasuredElsewhereAndShownOnlyIfThePointerStays)
{
    // One colour down to row 5000, then stripes ten rows high.
    QImage picture(40, 6000, QImage::Format_RGB32);
    picture.fill(QColor(90, 90, 90));
    // A stripe starts every 20 rows and is white for ten, leaving ten-row grey bands between the
    // stripes.
    for (int y = 5000; y < picture.height(); y += 20)
        for (int x = 0; x < picture.width(); ++x)
            for (int row = y; row < y + 10; ++row)
                picture.setPixel(x, row, qRgb(240, 240, 240));
    PictureDocument made(picture);
    Settings& settings = made.settings;
    ProjectDocument& document = made.document;
    CanvasView view(document, settings, test::clipboard());
    view.resize(500, 700);
    view.show();
    test::processEventsFor(20ms);
    Canvas& canvas = view.canvas();
    canvas.setTool(Tool::ruler);
    const Point origin = document.model().panels[0].origin;
    const Point inTheMargin = origin + Point{20, 2500};
    const Point inTheStripes = origin + Point{20, 5505};
    PixelSampler sampler;
    // The reference edges are computed directly with tolerance 28, and their run must span more
    // than 4000 rows.
    const std::optional<Rect> whole = sampler.edges(inTheMargin, document.model(), document.images(), 28);
    ASSERT_TRUE(whole);
    ASSERT_GT(whole->height(), 4000);

    canvas.hover(inTheMargin);
    EXPECT_FALSE(canvas.state().autoRuler) << "measured within the move";
    // Waits up to 10 s for the background result, which must carry the hover point and match the
    // reference.
    ASSERT_TRUE(test::waitUntil([&] { return canvas.state().autoRuler.has_value(); }, 10s));
    EXPECT_EQ(canvas.state().autoRuler->point, inTheMargin);
    EXPECT_EQ(canvas.state().autoRuler->edges, *whole);

    // Moved on to the stripes before the margin's ruler arrives: the stripes' one stays.
    canvas.hover(inTheMargin + Point{0, 100});
    // The move 100 points on starts another background measure, while the stripes' short run is
    // measured at once.
    canvas.hover(inTheStripes);
    ASSERT_TRUE(canvas.state().autoRuler);
    EXPECT_EQ(canvas.state().autoRuler->point, inTheStripes);
    EXPECT_EQ(canvas.state().autoRuler->edges.height(), 10);
    // 1.5 s gives any pending margin result time to arrive; it must not replace the stripes'
    // ruler.
    test::processEventsFor(1500ms);
    EXPECT_EQ(canvas.state().autoRuler->point, inTheStripes);
}

// A picture another thread is decoding (a copy that asked first): the canvas draws and the
// pointer, with every tool, shows what they can without it, never waiting for the decode;
// once it ends the colour under the pointer is the picture's.
TEST(CanvasPointerFeedback, NoToolWaitsForAPictureDecodedElsewhere)
{
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(QColor(30, 120, 200));
    PictureDocument made(picture);
    Settings& settings = made.settings;
    ProjectDocument& document = made.document;
    const QUuid id = document.model().panels[0].imageID;

    // The decode elsewhere stops at its first bytes until let go, or three seconds.
    std::promise<void> letGo;
    // A shared future, so the thread's copy can wait on it while the test keeps the promise.
    std::shared_future<void> goes = letGo.get_future().share();
    std::thread elsewhere([store = document.images().access(), id, goes] {
        // The progress callback blocks at the first report until let go or until 3 s pass.
        store.image(id, [&](double) {
            goes.wait_for(3s);
            return true;
        });
    });
    // Waiting until the store reports progress for the id ensures the decode is under way before
    // the view exists.
    ASSERT_TRUE(test::waitUntil([&] { return document.images().decodeProgress(id).has_value(); }, 5s));

    const auto started = std::chrono::steady_clock::now();
    CanvasView view(document, settings, test::clipboard());
    view.resize(600, 500);
    view.show();
    test::processEventsFor(20ms);
    Canvas& canvas = view.canvas();
    const Point over = document.model().panels[0].origin + Point{400, 300};
    for (const ToolRow& row : tools::rows) {
        SCOPED_TRACE(row.name);
        canvas.setTool(row.tool);
        // The point is offset by the tool's value modulo 7, from 0 to 6 points.
        moveTo(view, over + Point{double(int(row.tool) % 7), 0});
        test::processEventsFor(5ms);
    }
    // The whole loop must finish within 1.5 s, half the 3 s the decode is held, so any wait on it
    // would show.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1500ms) << "the canvas waited for the decode";
    // No colour is reported while the picture is not decoded.
    EXPECT_EQ(canvas.state().hoveredColor, std::nullopt);

    letGo.set_value();
    elsewhere.join();
    canvas.setTool(Tool::colorPicker);
    // After the decode ends, the colour picker must report the picture's single colour, compared
    // after rounding to 8 bits.
    ASSERT_TRUE(test::waitUntil([&] { return canvas.state().hoveredColor.has_value(); }, 5s));
    const RGBAColor shown = *canvas.state().hoveredColor;
    EXPECT_EQ(qRgb(qRound(shown.red * 255), qRound(shown.green * 255), qRound(shown.blue * 255)), picture.pixel(0, 0));
}
