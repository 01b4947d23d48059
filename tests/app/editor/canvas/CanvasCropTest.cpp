/*
 * Checks the canvas crop tool. A CropSession shows the panel uncropped with its visible pixels
 * where they were. Drags reshape or move the rectangle through handles, edge snapping, Shift
 * squares, fixed aspects and a 4 pixel minimum. Applying, by Return, Enter, a double click or
 * leaving the tool, makes one undoable "Ritaglia" step that keeps pixels in place, while Escape
 * changes nothing. CropCanvas starts from a panel cropped to startingCrop, magnified, with a
 * session open. at() maps image pixels through the session's preview.
 */
#include "CanvasFixture.h"

#include "app/editor/canvas/sessions/CropGeometry.h"
#include "core/document/CropAndStrips.h"
#include "core/document/PanelRecrop.h"
#include "core/model/PanelGeometry.h"

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

// At magnification 2, one image pixel spans two screen points, so screen tolerances halve on the
// image.
constexpr double zoom = 2; // tolerances are screen points: every test runs magnified
// In image pixels of the fixture's 300 × 200 image: x 50..150, y 40..120.
const Rect startingCrop{50, 40, 100, 80};

// The fixture's panel cropped to `startingCrop`, magnified, with a crop session open.
struct CropCanvas : CanvasFixture {
    CropCanvas()
    {
        // Resetting history after the crop leaves only steps made through the session to undo.
        editor.perform(u"Ritaglia"_s, [](DocumentModel& doc) { applyCrop(doc, startingCrop, uuid(1)); });
        editor.resetHistory();
        view.setMagnification(zoom);
        view.centreOn(frame(editor.model().panels[0]).center());
        // Lets the view lay out after centring, before points are mapped to the viewport.
        processEventsFor(std::chrono::milliseconds(10));
        view.canvas().setTool(Tool::crop);
    }
    // Dereferences the session, so it is valid only while one is open.
    const CropSession& session() const { return *view.canvas().session<CropSession>(); }
    // Where an image pixel of the cropped panel shows during the session.
    Point at(Point image) const { return canvasPointFromImage(session().preview(), image); }
};

TEST(CanvasCrop, SessionShowsThePanelUncroppedAndStartsFromItsCrop)
{
    CropCanvas canvas;
    ASSERT_TRUE(canvas.view.canvas().session<CropSession>());
    EXPECT_EQ(canvas.session().rect(), startingCrop);
    // The display model drops the crop during the session, while the document keeps it.
    EXPECT_EQ(canvas.view.canvas().displayModel().panels[0].crop, std::nullopt);
    // The pixels that were showing keep their place on the canvas.
    const Panel& real = canvas.editor.model().panels[0];
    // Pixel (60, 50) sits at the same canvas point uncropped as in the real cropped panel.
    EXPECT_EQ(canvas.at({60, 50}), canvasPointFromImage(real, {60, 50}));

    CanvasFixture uncropped;
    uncropped.view.canvas().setTool(Tool::crop);
    // With no crop the session starts from the whole 300 × 200 image.
    EXPECT_EQ(uncropped.view.canvas().session<CropSession>()->rect(), Rect(0, 0, 300, 200));
}

TEST(CanvasCrop, PointerGesturesShapeTheRectangle)
{
    struct Case {
        const char* name;
        Point from; // image pixels
        Point to;
        Qt::KeyboardModifiers modifiers;
        CropAspect aspect;
        Rect expected;
    };
    // (153, 122) is about 3.6 pixels from the corner at (150, 120), about 7.2 screen points,
    // inside the 8.5 reach. A drag to (900, 700) stops at the 300 × 200 limit. 2.5 pixels is 5
    // screen points, so that edge snaps to 0, while 4 pixels is 8 screen points and stays. A move
    // of (500, 10) slides x to 300 − 100 = 200. With Shift, a drag of (60, 30) becomes a side of
    // 60, and (−20, −50) a side of 50. At 16:9, a width of 80 gives a height of 45. From (10, 150)
    // only 50 pixels remain below, so the width is 50 · 16/9. From the top-left handle the
    // opposite corner (150, 120) stays put: a width of 130 gives a height of 73.125, so the top is
    // 46.875.
    const Case cases[] = {
        // Handles are caught 8.5 screen points away: 3.6 canvas points off the corner is on it.
        {"corner handle", {153, 122}, {200, 150}, {}, CropAspect::free, {50, 40, 150, 110}},
        {"handle past the work area stops at it", {150, 120}, {900, 700}, {}, CropAspect::free, {50, 40, 250, 160}},
        {"edge within 6 screen points snaps to the image", {50, 80}, {2.5, 80}, {}, CropAspect::free, {0, 40, 150, 80}},
        {"edge further away stays", {50, 80}, {4, 80}, {}, CropAspect::free, {4, 40, 146, 80}},
        {"move", {100, 80}, {130, 100}, {}, CropAspect::free, {80, 60, 100, 80}},
        {"move slides along the limit", {100, 80}, {600, 90}, {}, CropAspect::free, {200, 50, 100, 80}},
        {"Shift draws a square", {170, 20}, {230, 50}, Qt::ShiftModifier, CropAspect::free, {170, 20, 60, 60}},
        {"square towards the upper left",
         {250, 150},
         {230, 100},
         Qt::ShiftModifier,
         CropAspect::free,
         {200, 100, 50, 50}},
        {"16:9 keeps the start corner", {170, 10}, {250, 190}, {}, CropAspect::sixteenNine, {170, 10, 80, 45}},
        {"16:9 short of room below narrows",
         {10, 150},
         {250, 190},
         {},
         CropAspect::sixteenNine,
         {10, 150, 50 * (16.0 / 9), 50}},
        {"16:9 from a corner handle anchors the opposite one",
         {50, 40},
         {20, 20},
         {},
         CropAspect::sixteenNine,
         {20, 46.875, 130, 73.125}},
        {"under 4 pixels is ignored", {170, 20}, {173, 60}, {}, CropAspect::free, startingCrop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CropCanvas canvas;
        canvas.view.canvas().sessions().setCropAspect(c.aspect);
        // Each case sets its aspect and its starting rectangle afresh.
        canvas.view.canvas().sessions().setCropRect(startingCrop);
        canvas.drag(canvas.at(c.from), canvas.at(c.to), c.modifiers);
        EXPECT_EQ(canvas.session().rect(), c.expected);
        // No undo step appears, because a session changes the document only when applied.
        EXPECT_TRUE(canvas.editor.history().undoActionName().isEmpty()) << "a session changes nothing until applied";
    }
}

// A session on an uncropped panel starts with the whole image, which has nowhere to move:
// a drag on the image draws a new rectangle, as one from beside the image does.
TEST(CanvasCrop, ADragOverTheWholeImageDrawsANewRectangle)
{
    struct Case {
        const char* name;
        Point from; // image pixels
        Point to;
        Rect expected;
    };
    const Case cases[] = {
        {"on the image", {60, 50}, {200, 150}, {60, 50, 140, 100}},
        {"from beside the image", {-20, -20}, {100, 80}, {0, 0, 100, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasFixture canvas;
        canvas.view.setMagnification(zoom);
        canvas.view.centreOn(frame(canvas.editor.model().panels[0]).center());
        processEventsFor(std::chrono::milliseconds(10));
        canvas.view.canvas().setTool(Tool::crop);
        const CropSession& session = *canvas.view.canvas().session<CropSession>();
        ASSERT_EQ(session.rect(), Rect(0, 0, 300, 200));
        const auto at = [&](Point image) { return canvasPointFromImage(session.preview(), image); };
        // A cross shows a new rectangle will be drawn, both on the image and beside it.
        EXPECT_EQ(canvas.view.canvas().cursorAt(at(c.from)).shape(), Qt::CrossCursor);
        canvas.drag(at(c.from), at(c.to));
        EXPECT_EQ(canvas.view.canvas().session<CropSession>()->rect(), c.expected);
    }
}

TEST(CanvasCrop, ApplyingIsOneStepThatKeepsThePixelsInPlace)
{
    struct Case {
        const char* name;
        int key; // 0: double click
    };
    for (const Case c : {Case{"Return", Qt::Key_Return}, Case{"Enter", Qt::Key_Enter}, Case{"double click", 0}}) {
        SCOPED_TRACE(c.name);
        CropCanvas canvas;
        const Panel before = canvas.editor.model().panels[0];
        const Point shown = canvas.at({120, 70});
        // The top-left handle dragged to (100, 60) leaves the opposite corner at (150, 120), so
        // the crop is (100, 60, 50, 60).
        canvas.drag(canvas.at({50, 40}), canvas.at({100, 60}));
        if (c.key)
            canvas.key(c.key);
        else {
            // Taken before the clicks: the second one ends the session.
            const Point inside = canvas.at({125, 90});
            canvas.press(inside);
            canvas.release(inside);
            // Sent 50 ms after the first click so the two count as a double click.
            canvas.press(inside, std::chrono::milliseconds(50));
            canvas.release(inside);
        }
        EXPECT_FALSE(canvas.view.canvas().session<CropSession>());
        EXPECT_EQ(canvas.view.canvas().tool(), Tool::select);
        const Panel& after = canvas.editor.model().panels[0];
        EXPECT_EQ(after.crop, Rect(100, 60, 50, 60));
        EXPECT_EQ(after.origin, recropped(before, Rect(100, 60, 50, 60)).origin);
        // Image pixel (120, 70) must land where it showed during the session.
        const Point now = canvasPointFromImage(after, {120, 70});
        EXPECT_NEAR(now.x, shown.x, 1e-9);
        EXPECT_NEAR(now.y, shown.y, 1e-9);
        EXPECT_EQ(canvas.editor.history().undoActionName(), u"Ritaglia"_s);
        canvas.editor.undo();
        EXPECT_EQ(canvas.editor.model().panels[0], before);
        // Nothing else is left to undo, because the constructor reset history after its own crop.
        EXPECT_FALSE(canvas.editor.history().canUndo());
    }
}

TEST(CanvasCrop, RemovingTheCropMovesThePanelBack)
{
    CropCanvas canvas;
    const Panel cropped = canvas.editor.model().panels[0];
    // Choosing the whole image means the crop is removed when applied.
    canvas.view.canvas().sessions().setCropRect(Rect(0, 0, 300, 200)); // "Immagine intera"
    canvas.view.canvas().setTool(Tool::select);                        // leaving the tool applies
    const Panel& after = canvas.editor.model().panels[0];
    EXPECT_EQ(after.crop, std::nullopt);
    EXPECT_EQ(after.origin, recropped(cropped, std::nullopt).origin);
    EXPECT_EQ(canvas.editor.history().undoActionName(), u"Ritaglia"_s);
}

TEST(CanvasCrop, EscapeLeavesTheDocumentUntouched)
{
    CropCanvas canvas;
    const DocumentModel before = canvas.editor.model();
    canvas.drag(canvas.at({60, 50}), canvas.at({200, 150}));
    canvas.key(Qt::Key_Escape);
    EXPECT_FALSE(canvas.view.canvas().session<CropSession>());
    EXPECT_EQ(canvas.view.canvas().tool(), Tool::select);
    EXPECT_EQ(canvas.editor.model(), before);
    EXPECT_FALSE(canvas.editor.history().canUndo());
}

TEST(CanvasCrop, UndoAndRedoUnderARunningCropKeepItOnThePanelAsItNowIs)
{
    CropCanvas canvas;
    // Escape first, so the edits below are made with no session open.
    canvas.key(Qt::Key_Escape);
    canvas.editor.perform(
        u"Elimina"_s, [](DocumentModel& doc) { doc.panels[0].annotations.erase(doc.panels[0].annotations.begin()); });
    canvas.editor.perform(u"Elimina pannello"_s, [](DocumentModel& doc) { doc.panels.clear(); });
    // Undoing brings the panel back, so the crop below has a panel to work on.
    canvas.editor.undo();
    canvas.view.canvas().setTool(Tool::crop);
    ASSERT_TRUE(canvas.view.canvas().session<CropSession>());
    // Cropping to (100, 60, 50, 60) as in the applying test.
    canvas.drag(canvas.at({50, 40}), canvas.at({100, 60}));

    // The undo restores the deleted annotation under the running session.
    canvas.editor.undo(); // the arrow comes back while the crop is chosen
    ASSERT_TRUE(canvas.view.canvas().session<CropSession>());
    // The preview follows the panel as it now is, and the chosen rectangle is kept.
    EXPECT_EQ(canvas.session().preview(), recropped(canvas.editor.model().panels[0], std::nullopt));
    EXPECT_EQ(canvas.session().rect(), Rect(100, 60, 50, 60));

    canvas.editor.redo();
    // The first redo removes the annotation again and the second removes the panel, which ends the
    // session.
    canvas.editor.redo(); // the panel goes: nothing is left to crop
    EXPECT_FALSE(canvas.view.canvas().session<CropSession>());
    EXPECT_EQ(canvas.view.canvas().tool(), Tool::select);
    EXPECT_TRUE(canvas.editor.model().panels.empty());
}

TEST(CanvasCrop, CursorShowsWhatAPressWouldGrab)
{
    CropCanvas canvas;
    struct Case {
        Point image;
        Qt::CursorShape shape;
    };
    // Corners show diagonal arrows and the top edge's middle a vertical one. (152, 80) is 2
    // pixels, or 4 screen points, from the right edge and shows a horizontal one. The inside shows
    // an open hand, and (250, 160), outside the crop, a cross.
    const Case cases[] = {
        {{50, 40}, Qt::SizeFDiagCursor}, {{150, 40}, Qt::SizeBDiagCursor}, {{100, 40}, Qt::SizeVerCursor},
        {{152, 80}, Qt::SizeHorCursor},  {{100, 80}, Qt::OpenHandCursor},  {{250, 160}, Qt::CrossCursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image.x << ", " << c.image.y);
        EXPECT_EQ(canvas.view.canvas().cursorAt(canvas.at(c.image)).shape(), c.shape);
    }
    canvas.press(canvas.at({100, 80}));
    // While a move is being held the cursor becomes a closed hand.
    EXPECT_EQ(canvas.view.viewport()->cursor().shape(), Qt::ClosedHandCursor);
    canvas.release(canvas.at({100, 80}));
}

TEST(CanvasCrop, OverlayDimsTheLimitOutsideTheRectangleOnly)
{
    CanvasFixture canvas;
    canvas.view.setMagnification(zoom);
    canvas.view.centreOn(frame(canvas.editor.model().panels[0]).center());
    processEventsFor(std::chrono::milliseconds(10));
    const QImage before = canvas.view.viewport()->grab().toImage();
    canvas.view.canvas().setTool(Tool::crop);
    canvas.view.canvas().sessions().setCropRect(startingCrop);
    const QImage during = canvas.view.viewport()->grab().toImage();

    const Panel& preview = canvas.view.canvas().session<CropSession>()->preview();
    const auto pixel = [&](const QImage& image, Point imagePoint) {
        return QColor(image.pixel(canvas.view.toViewport(canvasPointFromImage(preview, imagePoint)).toPoint()));
    };
    const QColor outside = pixel(during, {140, 180});
    // Outside the crop the image is darkened to under 60% of its lightness.
    EXPECT_LT(outside.lightness(), pixel(before, {140, 180}).lightness() * 0.6);
    EXPECT_EQ(pixel(during, {100, 55}), pixel(before, {100, 55})) << "inside the crop";
    // Pixel (49, 60), one column left of the crop, is dimmed as much as anywhere outside.
    EXPECT_EQ(pixel(during, {49, 60}), outside) << "dimmed right up to the border";
}

TEST(CanvasCrop, OnePanelLimitTakesInTheDocumentsAnnotations)
{
    DocumentModel model = styledDocument();
    const Rect panelFrame = frame(model.panels[0]);
    // An annotation 40..80 points past the panel's right edge, on the document rather than the
    // panel.
    model.annotations = {Annotation::make(uuid(20), AnnotationKind::rectangle,
                                          {{panelFrame.maxX() + 40, 10}, {panelFrame.maxX() + 80, 50}})};
    const CropSession session(model.panels[0]);
    // With one panel, the crop limit reaches out to include that annotation.
    EXPECT_GE(cropLimit(model, session.preview()).maxX(), panelFrame.maxX() + 80);

    Panel second = model.panels[0];
    second.id = uuid(3);
    second.origin = {0, 400};
    model.panels.push_back(second);
    // With a second panel below, the limit no longer reaches it and stays within 10 points of the
    // panel's edge.
    EXPECT_LT(cropLimit(model, session.preview()).maxX(), panelFrame.maxX() + 10);
}

} // namespace
