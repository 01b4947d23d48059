/*
 * Checks a shown CanvasView against the model it displays: its viewport pixels against the
 * Exporter's image, how zoom, fit, resize and the frame place the content, and how the canvas's
 * tool, selection and idle timer respond to the model and the settings. Each test builds a
 * ShownCanvas, which owns the editor, the images and the view. It fills the images from the panels
 * before the view is shown and runs events briefly, so the first layout and paint are done before
 * any check. pixelsUnlikeTheExport ties the two renderers together by grabbing the viewport and
 * comparing it with Exporter::renderImage, placed where the document bounds land in the viewport.
 */
#include "app/editor/canvas/CanvasView.h"

#include "app/support/DefaultsStore.h"
#include "app/support/EditorSettings.h"
#include "app/support/Settings.h"
#include "core/document/DocumentAnnotations.h"
#include "core/imaging/Exporter.h"
#include "core/model/DocumentEditor.h"

#include "support/CanvasOwnerHooks.h"
#include "support/EventLoopWaits.h"
#include "support/ModelBuilders.h"
#include "support/RenderFixtures.h"
#include "support/TestClipboard.h"

#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

using namespace vorlix;
using namespace std::chrono_literals;

namespace {

// A diagonal gradient with a white band, so that an offset or scaling slip between view and export
// changes many pixels, where a flat fill would hide a shift.
QImage gradientImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, w, h);
    gradient.setColorAt(0, QColor(30, 80, 160));
    gradient.setColorAt(1, QColor(240, 160, 40));
    painter.fillRect(image.rect(), gradient);
    // For a 420 x 260 image the band spans x 105 to 314 and y 65 to 96.
    painter.fillRect(QRect(w / 4, h / 4, w / 2, h / 8), Qt::white);
    return image;
}

// One panel of w x h pixels at one pixel per point, with a few annotations, on an
// opaque background with padding.
DocumentModel document(int w, int h, double padding = 24)
{
    DocumentModel d;
    Panel panel;
    panel.id = test::uuid(1);
    panel.imageID = test::uuid(2);
    panel.pixelSize = {double(w), double(h)};
    panel.pixelsPerPoint = 1;
    panel.annotations = {
        Annotation::make(test::uuid(10), AnnotationKind::arrow, {{20, 20}, {w * 0.6, h * 0.5}}),
        Annotation::make(test::uuid(11), AnnotationKind::rectangle, {{w * 0.5, h * 0.2}, {w * 0.9, h * 0.8}}),
        Annotation::make(test::uuid(12), AnnotationKind::text, {{30, h * 0.7}}, QStringLiteral("Fare clic qui")),
    };
    d.panels = {panel};
    d.padding = padding;
    d.background = ColorBackground{RGBAColor::hex("#20242A")};
    return d;
}

// Members are built in declaration order, so settings, editor and images exist before view, whose
// constructor is handed references to them; moving view above them would pass it unbuilt objects.
struct ShownCanvas {
    explicit ShownCanvas(DocumentModel model, QSize size = {800, 600})
        : editor(std::move(model)), view(editor, images, settings, test::clipboard())
    {
        // Every panel gets its picture, at its own pixel size, before the view is shown, so the
        // first paint finds each one.
        for (const Panel& panel : editor.model().panels)
            images.add(panel.imageID, gradientImage(int(panel.pixelSize.width), int(panel.pixelSize.height)));
        // Counts the canvas's state notifications; tests zero it just before the step they check.
        owner.onStateChange = [this] { ++stateChanges; };
        view.canvas().setOwner(&owner);
        view.resize(size);
        view.show();
        // Lets the show, the resize and the first paint run, so later geometry reads and grabs see
        // a laid-out view.
        test::processEventsFor(20ms);
    }

    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    DocumentEditor editor;
    test::TestImages images;
    test::CanvasOwnerHooks owner;
    CanvasView view;
    int stateChanges = 0;
};

Rect bounds(const ShownCanvas& canvas) { return canvasBounds(canvas.editor.model()); }

// The shown pixels of the document that differ from its export; -1 when the view does
// not show enough of it whole-pixel aligned to compare.
int pixelsUnlikeTheExport(ShownCanvas& canvas)
{
    const std::optional<QImage> exported = Exporter::renderImage(canvas.editor.model(), canvas.images, {});
    // Converted to RGB32 so the grabbed pixels are read in a single known format for the
    // comparison below.
    const QImage shown = canvas.view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPointF topLeft = canvas.view.toViewport(bounds(canvas).origin);
    // A fractional top-left means the view draws the document off the pixel grid, where its pixels
    // cannot equal the export's, so there is nothing fair to compare.
    if (!exported || topLeft != topLeft.toPoint())
        return -1;
    const QRect compared = QRect(topLeft.toPoint(), exported->size()).intersected(shown.rect());
    // A strip 100 pixels wide or narrower is too small a sample, so it gives -1 rather than a
    // near-vacuous 0.
    if (compared.width() <= 100)
        return -1;
    int differing = 0;
    for (int y = compared.top(); y <= compared.bottom(); ++y)
        for (int x = compared.left(); x <= compared.right(); ++x)
            differing += shown.pixel(x, y) != exported->pixel(x - int(topLeft.x()), y - int(topLeft.y()));
    return differing;
}

} // namespace

TEST(CanvasViewTest, DrawsTheDocumentPixelForPixelAsTheExporterDoes)
{
    // 800 x 600 holds the 420 x 260 panel whole, while 300 x 240 does not, so the second case
    // compares a scrolled, partly shown view that still leaves more than 100 columns to compare.
    for (const QSize size : {QSize(800, 600), QSize(300, 240)}) { // centred, and scrolled
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        ShownCanvas canvas(document(420, 260), size);
        canvas.view.canvas().setSelection({}); // no overlay over the document
        EXPECT_EQ(pixelsUnlikeTheExport(canvas), 0);
    }
}

// Frames of a scroll composite kept pictures of the shapes; once the view is still, it is
// drawn directly again and matches the export pixel for pixel.
TEST(CanvasViewTest, ScrollFramesReuseShapePicturesAndTheStillViewIsExact)
{
    ShownCanvas canvas(document(420, 260), QSize(300, 240));
    canvas.view.canvas().setSelection({});
    // Zooming in and back, repainting after each, checks that neither a zoomed repaint nor a still
    // one makes any shape pictures.
    canvas.view.setMagnification(1.25);
    canvas.view.viewport()->repaint();
    canvas.view.setMagnification(1);
    canvas.view.viewport()->repaint();
    ASSERT_EQ(canvas.view.renderCache().shapePictures().pictureCount(), 0u) << "a still or zoomed view draws directly";

    QScrollBar* bar = canvas.view.horizontalScrollBar();
    ASSERT_GE(bar->maximum() - bar->minimum(), 10);
    // Moves the bar 10 away from wherever it stands, so the value really changes and a scroll
    // frame is painted.
    bar->setValue(bar->value() == bar->minimum() ? bar->minimum() + 10 : bar->minimum());
    canvas.view.viewport()->repaint();
    EXPECT_GT(canvas.view.renderCache().shapePictures().pictureCount(), 0u);
    const std::uint64_t made = canvas.view.renderCache().shapePictures().picturesMade();
    // A further move of whole pixels; an unchanged picturesMade count means the existing pictures
    // were reused, not rebuilt.
    bar->setValue(bar->minimum() + 5);
    canvas.view.viewport()->repaint();
    EXPECT_EQ(canvas.view.renderCache().shapePictures().picturesMade(), made) << "whole-pixel scrolls keep them";

    // Waits past the settle time, with 100 ms to spare, so the view counts as still and paints
    // directly again.
    test::processEventsFor(CanvasView::scrollSettleTime + 100ms);
    EXPECT_EQ(pixelsUnlikeTheExport(canvas), 0);
}

TEST(CanvasViewTest, ZoomKeepsTheChosenPointStill)
{
    // A 2000 x 1400 document is larger than the 800 x 600 view at every magnification tried, so
    // the anchored point can stay put without hitting a scroll limit.
    ShownCanvas canvas(document(2000, 1400));
    canvas.view.centreOn(bounds(canvas).center()); // room to scroll both ways
    for (const double m : {2.0, 1.25, 0.8, 3.0}) {
        SCOPED_TRACE(m);
        // The canvas point under viewport (300, 200) is taken afresh before each zoom and must
        // come back to the same viewport place.
        const Point point = canvas.view.toCanvas(QPointF(300, 200));
        canvas.view.setMagnification(m, point);
        EXPECT_EQ(canvas.view.magnification(), m);
        const QPointF after = canvas.view.toViewport(point);
        // Within the pixel to which the canvas and the scroll position are rounded.
        EXPECT_NEAR(after.x(), 300, 1);
        EXPECT_NEAR(after.y(), 200, 1);
    }
    // 100 is above the maximum, so the magnification is clamped to it rather than set.
    canvas.view.setMagnification(100);
    EXPECT_EQ(canvas.view.magnification(), ScrollGeometry::maximumMagnification);
}

TEST(CanvasViewTest, FitZoomsInForSmallDocumentsAndOutForLargeOnes)
{
    struct Case {
        int w, h;
        double padding;
        bool zoomsIn;
    };
    // A small document, one larger than the view, and a 20 x 20 one with no padding at all.
    for (const Case c : {Case{200, 120, 24, true}, Case{3000, 2000, 24, false}, Case{20, 20, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        ShownCanvas canvas(document(c.w, c.h, c.padding));
        // From an extreme zoom out, fit still comes back in (and from far in, out).
        canvas.view.setMagnification(c.zoomsIn ? 0.05 : 8);
        canvas.view.zoomToFit();
        test::processEventsFor(20ms); // the scroll bars go
        const double m = canvas.view.magnification();
        // Fitting a small document magnifies it above 1, and fitting a large one shrinks it below
        // 1.
        EXPECT_EQ(m > 1, c.zoomsIn);
        EXPECT_LE(m, ScrollGeometry::maximumMagnification);
        // The whole content is visible without scrolling (give or take the rounding of
        // the canvas to whole pixels).
        EXPECT_TRUE(canvas.view.visibleRect().insetBy(-1 / m, -1 / m).contains(bounds(canvas)));
        // Scroll bar maxima of 0 confirm nothing is left to scroll once the fit has settled.
        EXPECT_EQ(canvas.view.horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(canvas.view.verticalScrollBar()->maximum(), 0);
    }
}

TEST(CanvasViewTest, FrameHoldsTheContentAndRefitsOnlyOutsideGestures)
{
    // 900 x 700 is larger than the 800 x 600 view, so the frame has to grow past the clip to hold
    // the content.
    ShownCanvas canvas(document(900, 700));
    const ScrollGeometry& g = canvas.view.scrollGeometry();
    EXPECT_TRUE(Rect(g.boundsOrigin, g.frameSize).contains(bounds(canvas)));
    EXPECT_EQ(canvas.view.frameFit().lastClipSize, canvas.view.clipSize());
    // Settled: one pass.
    EXPECT_EQ(canvas.view.updateFrameForCanvas(), 1);

    const Rect before(g.boundsOrigin, g.frameSize);
    // While a gesture moves the panel far off to x 3000, the frame keeps its size and origin; it
    // refits only when the interaction ends.
    canvas.editor.beginInteraction([] { return QStringLiteral("Sposta pannello"); });
    canvas.editor.updateInteraction([](DocumentModel& doc) { doc.panels[0].origin = {3000, 0}; });
    EXPECT_EQ(Rect(g.boundsOrigin, g.frameSize), before);
    canvas.editor.endInteraction(QStringLiteral("Sposta pannello"));
    EXPECT_TRUE(Rect(g.boundsOrigin, g.frameSize).contains(bounds(canvas)));
}

TEST(CanvasViewTest, ResizingRecentresASmallCanvas)
{
    // A 200 x 100 document is smaller than the view both before and after the resize, so it must
    // stay centred, within a pixel, as the viewport grows.
    ShownCanvas canvas(document(200, 100));
    canvas.view.resize(1000, 700);
    test::processEventsFor(20ms);
    const Rect b = bounds(canvas);
    const QPointF centre = canvas.view.toViewport(b.center());
    const QSize viewport = canvas.view.viewport()->size();
    EXPECT_NEAR(centre.x(), viewport.width() / 2.0, 1);
    EXPECT_NEAR(centre.y(), viewport.height() / 2.0, 1);
}

TEST(CanvasViewTest, ToolChangeClearsMarksAndTheSelectionOfOtherTools)
{
    ShownCanvas canvas(document(300, 200));
    // A region being drawn for its text.
    canvas.view.canvas().setTool(Tool::ocr);
    // Press and drag near the panel's bottom-right corner, which starts a text region without
    // finishing it.
    canvas.view.canvas().press({280, 180}, {}, 1);
    canvas.view.canvas().drag({295, 195}, {});
    ASSERT_TRUE(canvas.view.canvas().state().textRegion);
    canvas.view.canvas().setSelection({test::uuid(10)});
    canvas.view.canvas().setMeasurement(Measurement{{0, 0}, {10, 10}});

    // Select: marks go, the selection stays, and the window hears of it.
    canvas.stateChanges = 0;
    canvas.view.canvas().setTool(Tool::select);
    EXPECT_FALSE(canvas.view.canvas().state().measurement);
    EXPECT_FALSE(canvas.view.canvas().state().textRegion);
    EXPECT_EQ(canvas.view.canvas().state().selection, std::set<QUuid>{test::uuid(10)});
    EXPECT_GE(canvas.stateChanges, 1);
    canvas.view.canvas().release(); // nothing left to read

    // The same tool again drops the marks too.
    canvas.view.canvas().setMeasurement(Measurement{{0, 0}, {10, 10}});
    canvas.view.canvas().setTool(Tool::select);
    EXPECT_FALSE(canvas.view.canvas().state().measurement);

    // The ruler keeps its measurement; a drawing tool drops the selection.
    canvas.view.canvas().setTool(Tool::ruler);
    canvas.view.canvas().setMeasurement(Measurement{{0, 0}, {10, 10}});
    canvas.view.canvas().setTool(Tool::ruler);
    EXPECT_TRUE(canvas.view.canvas().state().measurement);
    EXPECT_TRUE(canvas.view.canvas().state().selection.empty());
    // A panel selection is dropped as well when a drawing tool is chosen.
    canvas.view.canvas().setSelectedPanel(test::uuid(1));
    canvas.view.canvas().setTool(Tool::arrow);
    EXPECT_EQ(canvas.view.canvas().tool(), Tool::arrow);
    EXPECT_FALSE(canvas.view.canvas().state().selectedPanel);
}

TEST(CanvasViewTest, SelectionFollowsTheModel)
{
    ShownCanvas canvas(document(300, 200));
    canvas.view.canvas().setSelectedPanel(test::uuid(1));
    canvas.view.canvas().setSelection({test::uuid(10), test::uuid(11)});
    EXPECT_FALSE(canvas.view.canvas().state().selectedPanel); // annotations end a panel selection

    // The annotation is removed through the editor, not the canvas; the canvas prunes its
    // selection to match.
    canvas.editor.perform(QStringLiteral("Elimina oggetti"),
                          [](DocumentModel& doc) { removeAnnotations(doc, {test::uuid(10)}); });
    EXPECT_EQ(canvas.view.canvas().state().selection, std::set<QUuid>{test::uuid(11)});

    // The canvas writes the value through the editor, so it becomes an undo step with its own
    // name.
    canvas.view.canvas().setNumberingStart(5);
    EXPECT_EQ(canvas.editor.model().numberingStart, 5);
    EXPECT_EQ(canvas.editor.history().undoActionName(), QStringLiteral("Cambia numero di partenza"));
}

TEST(CanvasViewTest, DrawingToolsReturnToSelectAfterTheIdleTime)
{
    ShownCanvas canvas(document(300, 200));
    // Zero seconds turns the idle return off, so no timer runs even for a drawing tool.
    canvas.settings.set(setting::toolIdleSeconds, 0);
    canvas.view.canvas().setTool(Tool::arrow);
    EXPECT_FALSE(canvas.view.canvas().isIdleTimerActive());

    canvas.settings.set(setting::toolIdleSeconds, 60);
    canvas.view.canvas().setTool(Tool::ruler); // never returns by itself
    EXPECT_FALSE(canvas.view.canvas().isIdleTimerActive());
    canvas.view.canvas().setTool(Tool::arrow);
    EXPECT_TRUE(canvas.view.canvas().isIdleTimerActive());

    // Something under way: the timer starts again and the tool stays.
    canvas.view.canvas().press({290, 190}, {}, 1);
    ASSERT_TRUE(canvas.view.canvas().state().hasDrag());
    canvas.view.canvas().returnToHandIfIdle();
    EXPECT_EQ(canvas.view.canvas().tool(), Tool::arrow);
    EXPECT_TRUE(canvas.view.canvas().isIdleTimerActive());
    canvas.view.canvas().release(); // a click draws nothing
    // An interaction open in the editor also keeps the tool; cancelling it leaves the model
    // unchanged for the steps that follow.
    canvas.editor.beginInteraction([] { return QStringLiteral("Sposta pannello"); });
    canvas.view.canvas().returnToHandIfIdle();
    EXPECT_EQ(canvas.view.canvas().tool(), Tool::arrow);
    canvas.editor.cancelInteraction();

    // The timer itself, at its shortest.
    canvas.settings.set(setting::toolIdleSeconds, 1);
    canvas.view.canvas().noteActivity();
    // One second of idle time, with up to three to see the tool switch back to select.
    EXPECT_TRUE(test::waitUntil([&] { return canvas.view.canvas().tool() == Tool::select; }, 3s));
    EXPECT_FALSE(canvas.view.canvas().isIdleTimerActive());

    canvas.view.canvas().setTool(Tool::arrow);
    // After tearDown the timer stops, so a canvas being torn down is not switched back to select
    // later.
    canvas.view.tearDown();
    EXPECT_FALSE(canvas.view.canvas().isIdleTimerActive());
}
