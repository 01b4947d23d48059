// The canvas's behaviour without a widget: input in canvas points, and what it asks of a
// host that records it.

#include "CanvasFixture.h"

#include "app/editor/canvas/Canvas.h"
#include "app/editor/canvas/CanvasKeys.h"
#include "core/analysis/TextRecognition.h"
#include "core/document/DocumentAnnotations.h"

#include "support/CanvasOwnerHooks.h"
#include "support/TestClipboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vorlix;
using namespace Qt::StringLiterals;
using test::uuid;

namespace {

// Implements every call of CanvasHost with fixed answers (an 800 by 600 visible area, always
// shown, no pointer, no notice window) and records what the canvas asks for. It counts full
// redraws and refits, keeps each redrawn area, and stores the last cursor set. A crop redraw is
// recorded as the union of the old and new rectangles. `zoom` feeds magnification(), so a test can
// change it between gestures.
struct RecordingHost : CanvasHost {
    double magnification() const override { return zoom; }
    Pasteboard::Clipboard& clipboard() const override { return test::clipboard(); }
    Rect visibleRect() const override { return {0, 0, 800, 600}; }
    bool isShown() const override { return true; }
    std::optional<Point> pointerPosition() const override { return std::nullopt; }
    QWidget* noticeWindow() const override { return nullptr; }
    void redrawAll() override { ++everything; }
    void redraw(const Rect& area, int) override { areas.push_back(area); }
    void redrawCrop(const Rect& before, const Rect& after) override { areas.push_back(before.united(after)); }
    void setCursor(const std::optional<QCursor>& shown) override { cursor = shown; }
    void refreshCursor() override {}
    void takeFocus(Qt::FocusReason) override {}
    void refitFrame() override { ++refits; }
    void openTextEditor(const QString& text, bool) override { typing = text; }
    void textSessionChanged() override {}
    // Hands back the typed text and resets `typing` to nullopt, so a later close returns nothing
    // and a test can tell that the editor closed.
    std::optional<QString> closeTextEditor() override { return std::exchange(typing, std::nullopt); }
    void textRegionChanged(const std::optional<Rect>&) override {}
    void showTextResult(const TextRecognition::Result&, const Rect&) override {}

    double zoom = 1;
    int everything = 0;
    std::vector<Rect> areas;
    int refits = 0;
    std::optional<QCursor> cursor;
    // The open editing widget's text.
    std::optional<QString> typing;
};

// Members are built in declaration order, so `canvas` is created last, from the editor, images,
// settings and host above it. The constructor then registers the image under uuid(2), attaches the
// owner hooks and counts every state change the owner hears of.
struct CanvasTest : testing::Test {
    CanvasTest()
    {
        images.add(uuid(2), test::halvesImage());
        canvas->setOwner(&owner);
        owner.onStateChange = [this] { ++stateChanges; };
    }

    // Presses at `from`, moves in four equal steps and releases. For example, (20, 100) to (120,
    // 180) passes through (45, 120), (70, 140), (95, 160) and (120, 180).
    void drag(Point from, Point to, Qt::KeyboardModifiers modifiers = {})
    {
        canvas->press(from, modifiers, 1);
        for (int step = 1; step <= 4; ++step)
            canvas->drag(from + (to - from) * (step / 4.0), modifiers);
        canvas->release();
    }
    // Returns whether the canvas handled the key; false means it is left to the host or window.
    bool key(std::uint32_t position, Qt::KeyboardModifiers modifiers = {}, const QString& text = {})
    {
        return canvas->key(position, text, modifiers);
    }
    // The styled document's first panel starts with four annotations, so one drawn shape makes
    // five.
    const Panel& panel() const { return editor.model().panels[0]; }

    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    DocumentEditor editor{test::styledDocument()};
    test::TestImages images;
    RecordingHost host;
    test::CanvasOwnerHooks owner;
    std::unique_ptr<Canvas> canvas = std::make_unique<Canvas>(editor, images, settings, host);
    int stateChanges = 0;
};

TEST_F(CanvasTest, DrawingRedrawsOnlyWhereTheShapeGoesAndEndsAsOneStep)
{
    canvas->setTool(Tool::rectangle);
    // Zeroed after the tool change so the count only holds what the gesture itself causes.
    host.everything = 0;
    drag({20, 100}, {120, 180});

    ASSERT_EQ(panel().annotations.size(), 5u);
    const Annotation& drawn = panel().annotations.back();
    EXPECT_EQ(canvas->state().selection, std::set{drawn.id});
    EXPECT_EQ(editor.history().undoActionName(), u"Disegna rettangolo"_s);
    EXPECT_FALSE(canvas->state().hasDrag());
    // The steps of the gesture redraw an area in canvas points that holds the shape, at
    // its last step all of it.
    ASSERT_FALSE(host.areas.empty());
    EXPECT_TRUE(host.areas.back().contains(Rect::corner({20, 100}, {120, 180})));
    EXPECT_GE(host.refits, 1) << "the frame refits after the gesture";

    editor.undo();
    EXPECT_EQ(panel().annotations.size(), 4u);
    EXPECT_TRUE(canvas->state().selection.empty()) << "what the undo removed leaves the selection";
}

TEST_F(CanvasTest, TolerancesShrinkAsTheHostMagnifies)
{
    canvas->setTool(Tool::rectangle);
    // Under three points apart: no shape at 1x (under the drag distance of 3 screen points), one at 4x.
    for (const double zoom : {1.0, 4.0}) {
        host.zoom = zoom;
        drag({20, 100}, {22, 102});
    }
    // Five means exactly one of the two tiny drags made a shape.
    EXPECT_EQ(panel().annotations.size(), 5u);
}

TEST_F(CanvasTest, KeysActOnTheSelectionAndLeaveTheRestToTheHost)
{
    const QUuid arrow = uuid(10);
    // Read anew each time, because each key replaces the model.
    const auto arrowStart = [&] { return canvasShape(editor.model(), arrow)->points[0]; };
    canvas->setSelection({arrow});

    EXPECT_TRUE(key(keycode::right));
    EXPECT_TRUE(key(keycode::down, Qt::ShiftModifier));
    EXPECT_EQ(arrowStart(), (Point{21, 30}));
    EXPECT_FALSE(key(keycode::right, Qt::ControlModifier)) << "a shortcut is the window's";
    EXPECT_FALSE(canvas->key(std::nullopt, u"ù"_s, {})) << "a key the canvas has no use for";

    // The shifted letter is taken as a tool shortcut from its text and switches to the rectangle
    // tool.
    EXPECT_TRUE(canvas->key(std::nullopt, u"R"_s, Qt::ShiftModifier));
    EXPECT_EQ(canvas->tool(), Tool::rectangle);
    EXPECT_TRUE(canvas->state().selection.empty()) << "another tool leaves the selection";

    canvas->setTool(Tool::select);
    canvas->setSelection({arrow});
    // The press and drag have no release, so a move is still in progress when Escape arrives.
    canvas->press({60, 30}, {}, 1);
    canvas->drag({160, 120}, {});
    EXPECT_TRUE(key(keycode::escape)) << "the first Escape cancels the move";
    EXPECT_EQ(arrowStart(), (Point{21, 30}));
    EXPECT_EQ(canvas->state().selection, std::set{arrow});
    EXPECT_TRUE(key(keycode::escape));
    EXPECT_TRUE(canvas->state().selection.empty());

    canvas->setSelection({arrow});
    // Backspace deletes the selected arrow, so the shape lookup finds nothing.
    EXPECT_TRUE(key(keycode::backspace));
    EXPECT_FALSE(canvasShape(editor.model(), arrow));
}

TEST_F(CanvasTest, TypingGoesThroughTheHostsEditorAndCommitsAsOneStep)
{
    canvas->setTool(Tool::text);
    // With the text tool, a press opens a session and asks the host for an editor with empty text.
    canvas->press({40, 150}, {}, 1);
    ASSERT_TRUE(canvas->session<TextSession>());
    ASSERT_EQ(host.typing, QString());

    // Stands in for what the user typed: closeTextEditor() hands this value to the canvas.
    host.typing = u"Ciao"_s;
    canvas->press({250, 150}, {}, 1); // the press that ends the typing does nothing else
    EXPECT_FALSE(canvas->session<TextSession>());
    EXPECT_FALSE(host.typing) << "the editor closed";
    ASSERT_EQ(panel().annotations.size(), 5u);
    EXPECT_EQ(panel().annotations.back().text, u"Ciao"_s);
    EXPECT_EQ(canvas->state().selection, std::set{panel().annotations.back().id});
}

TEST_F(CanvasTest, TheWheelsTurnsAreOneStepAndAColourChosenLateIsHarmless)
{
    canvas->setSelection({uuid(11)});
    const double width = panel().annotations[1].style.lineWidth;
    // Each turn raises the line width by one. The wheel timer keeps both turns in one change until
    // endContinuousChange() closes it.
    canvas->styleEditing().turnWheel(1);
    canvas->styleEditing().turnWheel(1);
    EXPECT_TRUE(canvas->styleEditing().isWheelTimerActive());
    canvas->endContinuousChange();
    EXPECT_EQ(panel().annotations[1].style.lineWidth, width + 2);
    EXPECT_EQ(editor.history().undoActionName(), u"Cambia misura"_s);
    editor.undo();
    EXPECT_EQ(panel().annotations[1].style.lineWidth, width) << "both turns were one step";

    std::function<void(RGBAColor)> choose;
    // Keeps the callback that the canvas hands to the owner, so the test can call it after the
    // menu request.
    owner.onColorMenuRequest = [&](QPoint, RGBAColor, std::function<void(RGBAColor)> chosen) {
        choose = std::move(chosen);
    };
    ASSERT_TRUE(canvas->styleEditing().requestColorMenu({10, 10}));
    choose(RGBAColor::hex("#00FF00"));
    EXPECT_EQ(panel().annotations[1].style.strokeColor, RGBAColor::hex("#00FF00"));
    // Destroying the canvas before the second choice checks that the stored callback no longer
    // reaches the document.
    canvas.reset();
    choose(RGBAColor::hex("#0000FF")); // the canvas is gone: nothing happens
    EXPECT_EQ(panel().annotations[1].style.strokeColor, RGBAColor::hex("#00FF00"));
}

} // namespace
