/*
 * Tests the canvas's style editing: which style the controls show, and how changes reach selected
 * annotations, tool styles in settings and the undo history. Changes come from buttons, held
 * sliders, Alt-wheel turns, resets, stamps and presets. With a selection, a change is one named
 * undo step that also updates each affected kind's tool style; with nothing selected, only
 * settings change. A held slider or a wheel gesture shows live but is recorded once when it ends,
 * by a final call, the wheel's timer or another edit starting.
 */
#include "CanvasFixture.h"

#include "app/support/StyleSettings.h"
#include "core/document/DocumentAnnotations.h"

#include <QApplication>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Opaque green, with channels given as fractions of 1.
const RGBAColor green{0, 1, 0, 1};

void setColor(Style& s) { s.strokeColor = green; }

// An Alt-turn of the wheel over the middle of the canvas, in notches (angleDelta).
void altWheel(CanvasView& view, QPoint angleDelta, QPoint pixelDelta = {})
{
    // The centre of the viewport, so the turn lands over the canvas with Alt held.
    const QPointF at(view.viewport()->width() / 2.0, view.viewport()->height() / 2.0);
    QWheelEvent event(at, view.viewport()->mapToGlobal(at), pixelDelta, angleDelta, Qt::NoButton, Qt::AltModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &event);
}

} // namespace

TEST(CanvasStyleEditing, ContextIsTheSelectionsOrTheToolsStyle)
{
    test::CanvasFixture canvas;
    EXPECT_FALSE(canvas.view.canvas().styleEditing().styleContext()); // select draws nothing
    canvas.view.canvas().setTool(Tool::ruler);
    EXPECT_FALSE(canvas.view.canvas().styleEditing().styleContext());

    canvas.view.canvas().setTool(Tool::arrow);
    // With the arrow tool and no selection, the context is the arrow kind together with the tool's
    // own style.
    const auto expected =
        CanvasStyleEditing::StyleContext{{AnnotationKind::arrow}, canvas.view.canvas().style(AnnotationKind::arrow)};
    EXPECT_EQ(canvas.view.canvas().styleEditing().styleContext(), expected);

    // Two kinds: both offered, the values of the one drawn first.
    canvas.editor.perform(u"Cambia spessore"_s, [](DocumentModel& doc) {
        // Changing annotation 10's width makes its style differ from the arrow tool's, so the
        // check below can tell whose values are shown.
        updateAnnotation(doc, test::uuid(10), [](Annotation& a) { a.style.lineWidth = 3; });
    });
    // The selection lists 11 first, yet annotation 0, drawn first, supplies the values.
    canvas.view.canvas().setSelection({test::uuid(11), test::uuid(10)});
    const std::optional<vorlix::CanvasStyleEditing::StyleContext> context =
        canvas.view.canvas().styleEditing().styleContext();
    ASSERT_TRUE(context);
    EXPECT_EQ(context->kinds, (std::set{AnnotationKind::arrow, AnnotationKind::rectangle}));
    EXPECT_EQ(context->style, canvas.annotationAt(0).style);
}

TEST(CanvasStyleEditing, WithNothingSelectedOnlyTheToolsDefaultChanges)
{
    test::CanvasFixture canvas;
    canvas.view.canvas().setTool(Tool::arrow);
    const DocumentModel before = canvas.editor.model();
    // State changes are counted from here, so only the change below is counted.
    canvas.stateChanges = 0;

    canvas.view.canvas().styleEditing().changeStyle(u"Cambia colore"_s, false, setColor);
    EXPECT_EQ(canvas.view.canvas().style(AnnotationKind::arrow).strokeColor, green);
    // The change is also written to the stored tool styles, while the line tool keeps its colour.
    EXPECT_EQ(canvas.settings.get(setting::toolStyles).at(AnnotationKind::arrow).strokeColor, green);
    EXPECT_NE(canvas.view.canvas().style(AnnotationKind::line).strokeColor, green);
    EXPECT_EQ(canvas.editor.model(), before);
    EXPECT_FALSE(canvas.editor.history().canUndo());
    EXPECT_EQ(canvas.stateChanges, 1);
}

TEST(CanvasStyleEditing, AChangeOnTheSelectionIsOneStepForEveryKindAndItsTool)
{
    test::CanvasFixture canvas;
    canvas.view.canvas().setSelection({test::uuid(10), test::uuid(11)});
    const DocumentModel before = canvas.editor.model();

    // Both selected annotations change, and so do the tool styles of both their kinds; annotation
    // 2, not selected, keeps its colour.
    canvas.view.canvas().styleEditing().changeStyle(u"Cambia colore"_s, false, setColor);
    EXPECT_EQ(canvas.annotationAt(0).style.strokeColor, green);
    EXPECT_EQ(canvas.annotationAt(1).style.strokeColor, green);
    EXPECT_NE(canvas.annotationAt(2).style.strokeColor, green);
    EXPECT_EQ(canvas.view.canvas().style(AnnotationKind::arrow).strokeColor, green);
    EXPECT_EQ(canvas.view.canvas().style(AnnotationKind::rectangle).strokeColor, green);

    // One step covers all of it: undoing restores the whole model and leaves nothing else to undo.
    EXPECT_EQ(canvas.editor.history().undoActionName(), u"Cambia colore"_s);
    canvas.editor.undo();
    EXPECT_EQ(canvas.editor.model(), before);
    EXPECT_FALSE(canvas.editor.history().canUndo());
    canvas.editor.redo();
    EXPECT_EQ(canvas.annotationAt(1).style.strokeColor, green);
}

TEST(CanvasStyleEditing, AHeldSliderIsOneStepAndOneSettingsWrite)
{
    test::CanvasFixture canvas;
    canvas.view.canvas().setSelection({test::uuid(10)});
    const Style original = canvas.annotationAt(0).style;

    // Eight calls with true, widths 5 to 12, as a dragged slider makes them. Each shows at once,
    // but none records a step or writes settings.
    for (double width = 5; width <= 12; ++width) {
        canvas.view.canvas().styleEditing().changeStyle(u"Cambia spessore"_s, true,
                                                        [width](Style& s) { s.lineWidth = width; });
        EXPECT_EQ(canvas.annotationAt(0).style.lineWidth, width); // shown live
    }
    EXPECT_FALSE(canvas.editor.history().canUndo());
    EXPECT_EQ(canvas.store().writeCount(u"toolStyles"_s), 0);

    // The final call with false ends the change as one step and one settings write; undo returns
    // to the width before the drag.
    canvas.view.canvas().styleEditing().changeStyle(u"Cambia spessore"_s, false, [](Style& s) { s.lineWidth = 12; });
    EXPECT_FALSE(canvas.view.canvas().state().isChanging(ContinuousChange::Subject::style));
    EXPECT_FALSE(canvas.editor.isInteracting());
    EXPECT_EQ(canvas.store().writeCount(u"toolStyles"_s), 1);
    EXPECT_EQ(canvas.editor.history().undoActionName(), u"Cambia spessore"_s);
    canvas.editor.undo();
    EXPECT_EQ(canvas.annotationAt(0).style, original);
    EXPECT_FALSE(canvas.editor.history().canUndo());
}

TEST(CanvasStyleEditing, AWheelGestureIsOneStepThatStopsAtTheEndOfTheMeasure)
{
    // Ten events each way from the arrow's width 9 (range 1 ... 48, step 1). X11 turns
    // the wheel sideways while Alt is held; a touchpad's pixels only give the direction.
    struct Case {
        const char* name;
        QPoint angle;
        QPoint pixels;
        double expected;
    };
    // Each event moves the width by one step. Ten up from 9 gives 19, while ten down would reach
    // -1 but stops at the range's low end, 1.
    const Case cases[] = {
        {"up", {0, 120}, {}, 19},
        {"down, to the end", {0, -120}, {}, 1},
        {"sideways", {120, 0}, {}, 19},
        {"touchpad", {}, {0, 3}, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::CanvasFixture canvas;
        canvas.view.canvas().setSelection({test::uuid(10)});
        const Style original = canvas.annotationAt(0).style;
        ASSERT_EQ(original.lineWidth, 9);

        // Ten events in quick succession form one gesture.
        for (int i = 0; i < 10; ++i)
            altWheel(canvas.view, c.angle, c.pixels);
        EXPECT_EQ(canvas.annotationAt(0).style.lineWidth, c.expected);
        EXPECT_FALSE(canvas.editor.history().canUndo());
        // The gesture is still open: the width is shown live, no step exists yet and the timer is
        // running.
        EXPECT_TRUE(canvas.view.canvas().styleEditing().isWheelTimerActive());

        // When the timer fires, the gesture becomes one step and one settings write, and the arrow
        // tool takes the new width.
        ASSERT_TRUE(test::waitUntil([&] { return canvas.editor.history().canUndo(); }, 3s));
        EXPECT_EQ(canvas.editor.history().undoActionName(), u"Cambia misura"_s);
        EXPECT_EQ(canvas.store().writeCount(u"toolStyles"_s), 1);
        EXPECT_EQ(canvas.view.canvas().style(AnnotationKind::arrow).lineWidth, c.expected);
        canvas.editor.undo();
        EXPECT_EQ(canvas.annotationAt(0).style, original);
        EXPECT_FALSE(canvas.editor.history().canUndo());
    }
}

TEST(CanvasStyleEditing, AnEditRightAfterTheWheelKeepsBothChangesAsStepsOfTheirOwn)
{
    // Builds an edit that shifts every point of annotation 10 by dx.
    const auto moveArrow = [](double dx) {
        return [dx](DocumentModel& doc) {
            updateAnnotation(doc, test::uuid(10), [dx](Annotation& a) {
                for (Point& p : a.points)
                    p.x += dx;
            });
        };
    };
    struct Case {
        const char* name;
        std::function<void(DocumentEditor&)> edit;
    };
    const Case cases[] = {
        {"a one-off step", [&](DocumentEditor& e) { e.perform(u"Sposta"_s, moveArrow(30)); }},
        {"a drag",
         [&](DocumentEditor& e) {
             e.beginInteraction([] { return u"Sposta"_s; });
             e.updateInteraction(moveArrow(10));
             // Each update starts from the state at the interaction's start, so 10 then 30 leave
             // the first point at 20 + 30 = 50, not 60.
             e.updateInteraction(moveArrow(30));
             e.endInteraction(u"Sposta"_s);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::CanvasFixture canvas;
        canvas.view.canvas().setSelection({test::uuid(10)});
        const DocumentModel original = canvas.editor.model();

        // Two notches take the width from 9 to 11.
        altWheel(canvas.view, {0, 120});
        altWheel(canvas.view, {0, 120});
        c.edit(canvas.editor); // within the wheel's interval
        // The edit ends the wheel gesture first: its timer stops, width 11 is kept and saved, and
        // the move is applied after it.
        EXPECT_FALSE(canvas.view.canvas().styleEditing().isWheelTimerActive());
        EXPECT_FALSE(canvas.view.canvas().state().isChanging(ContinuousChange::Subject::style));
        EXPECT_EQ(canvas.annotationAt(0).style.lineWidth, 11);
        EXPECT_EQ(canvas.annotationAt(0).points[0].x, 50);
        EXPECT_EQ(canvas.settings.get(setting::toolStyles).at(AnnotationKind::arrow).lineWidth, 11);

        test::processEventsFor(700ms); // nothing is left for the timer to end
        // The move is the newest step and the width change the one before it. Undoing both
        // restores the original, and redo replays them in order.
        EXPECT_EQ(canvas.editor.history().undoActionName(), u"Sposta"_s);
        canvas.editor.undo();
        EXPECT_EQ(canvas.annotationAt(0).style.lineWidth, 11);
        EXPECT_EQ(canvas.annotationAt(0).points[0].x, 20);
        EXPECT_EQ(canvas.editor.history().undoActionName(), u"Cambia misura"_s);
        canvas.editor.undo();
        EXPECT_EQ(canvas.editor.model(), original);
        EXPECT_FALSE(canvas.editor.history().canUndo());
        canvas.editor.redo();
        canvas.editor.redo();
        EXPECT_EQ(canvas.annotationAt(0).style.lineWidth, 11);
        EXPECT_EQ(canvas.annotationAt(0).points[0].x, 50);
    }
}

TEST(CanvasStyleEditing, ACancelledWheelGestureLeavesNothingToEnd)
{
    test::CanvasFixture canvas;
    canvas.view.canvas().setSelection({test::uuid(10)});
    altWheel(canvas.view, {0, 120});
    canvas.editor.cancelInteraction(); // Escape
    // Cancelling reverts the width to 9 and stops the timer.
    EXPECT_FALSE(canvas.view.canvas().state().isChanging(ContinuousChange::Subject::style));
    EXPECT_FALSE(canvas.view.canvas().styleEditing().isWheelTimerActive());
    EXPECT_EQ(canvas.annotationAt(0).style.lineWidth, 9);

    // A drag begun now is not ended by the wheel.
    canvas.editor.beginInteraction([] { return u"Sposta"_s; });
    // The drag must still be going after 700 ms of events, so nothing left from the cancelled
    // gesture ends it.
    test::processEventsFor(700ms);
    EXPECT_TRUE(canvas.editor.isInteracting());
    canvas.editor.cancelInteraction();
}

TEST(CanvasStyleEditing, ResetsGoBackToEachKindsDefaults)
{
    test::CanvasFixture canvas;
    canvas.view.canvas().setSelection({test::uuid(10), test::uuid(11)});
    // A colour change first, so the reset has something to revert.
    canvas.view.canvas().styleEditing().changeStyle(u"Cambia colore"_s, false, setColor);

    // The reset gives each annotation its own kind's defaults, and resets those kinds' tool styles
    // too, as one step.
    canvas.view.canvas().styleEditing().resetStyleToDefaults();
    EXPECT_EQ(canvas.editor.history().undoActionName(), u"Ripristina stile"_s);
    EXPECT_EQ(canvas.annotationAt(0).style, Style::defaults(AnnotationKind::arrow));
    EXPECT_EQ(canvas.annotationAt(1).style, Style::defaults(AnnotationKind::rectangle));
    EXPECT_EQ(canvas.view.canvas().style(AnnotationKind::rectangle), Style::defaults(AnnotationKind::rectangle));

    // The settings window's reset: the canvas reloads; drawn objects keep their styles.
    canvas.view.canvas().styleEditing().changeStyle(u"Cambia colore"_s, false, setColor);
    canvas.stateChanges = 0;
    canvas.settings.resetToolStyles();
    EXPECT_EQ(canvas.view.canvas().style(AnnotationKind::arrow), Style::defaults(AnnotationKind::arrow));
    EXPECT_EQ(canvas.annotationAt(0).style.strokeColor, green);
    EXPECT_GE(canvas.stateChanges, 1);
}

TEST(CanvasStyleEditing, AChosenStampGoesToTheSelectedStampsElseToTheNextOne)
{
    test::CanvasFixture canvas;
    // With nothing selected, the chosen stamp becomes the setting for the next stamp and what the
    // control shows, without any step.
    canvas.view.canvas().styleEditing().chooseStamp(u"\u2B50"_s);
    EXPECT_EQ(canvas.settings.get(setting::currentStamp), u"\u2B50"_s);
    EXPECT_EQ(canvas.view.canvas().styleEditing().displayedStamp(), u"\u2B50"_s);
    EXPECT_FALSE(canvas.editor.history().canUndo());

    // Annotation 13 is the stamp, at index 3; the arrow in the same selection is left as it was.
    canvas.view.canvas().setSelection({test::uuid(10), test::uuid(13)});
    const Annotation arrow = canvas.annotationAt(0);
    canvas.view.canvas().styleEditing().chooseStamp(u"\u274C"_s);
    // The stamp's text changes in one step; the stored setting keeps the earlier choice, while the
    // control shows the selection's stamp.
    EXPECT_EQ(canvas.editor.history().undoActionName(), u"Cambia timbro"_s);
    EXPECT_EQ(canvas.annotationAt(3).text, u"\u274C"_s);
    EXPECT_EQ(canvas.annotationAt(0), arrow);
    EXPECT_EQ(canvas.settings.get(setting::currentStamp), u"\u2B50"_s);
    EXPECT_EQ(canvas.view.canvas().styleEditing().displayedStamp(), u"\u274C"_s);
}

TEST(CanvasStyleEditing, APresetAppliesOnlyToOneKindAndOnlyWhenItExists)
{
    test::CanvasFixture canvas;
    StylePresetLibrary library;
    // Three arrow presets with widths 5, 7 and 11, at indexes 0, 1 and 2; index 0 is then made the
    // selected one.
    for (const double width : {5.0, 7.0, 11.0}) {
        Style s = Style::defaults(AnnotationKind::arrow);
        s.lineWidth = width;
        library.save(s, u"Spesso %1"_s.arg(width), AnnotationKind::arrow);
    }
    library.select(0, AnnotationKind::arrow);
    canvas.settings.set(setting::stylePresets, library);
    const DocumentModel before = canvas.editor.model();

    canvas.view.canvas().setSelection({test::uuid(10), test::uuid(11)});
    // A preset applies only when the selection is of one kind and the index exists. These failures
    // change neither the model nor the stored library.
    EXPECT_FALSE(canvas.view.canvas().styleEditing().applyStylePreset(1)); // two kinds
    canvas.view.canvas().setSelection({test::uuid(10)});
    EXPECT_FALSE(canvas.view.canvas().styleEditing().applyStylePreset(9));
    EXPECT_FALSE(canvas.view.canvas().styleEditing().applyStylePreset(-1));
    EXPECT_EQ(canvas.editor.model(), before);
    EXPECT_EQ(canvas.settings.get(setting::stylePresets), library);

    // Applying index 1 sets width 7 in a step named after the preset, selects that preset in the
    // library and updates the arrow tool's style.
    EXPECT_TRUE(canvas.view.canvas().styleEditing().applyStylePreset(1));
    EXPECT_EQ(canvas.annotationAt(0).style.lineWidth, 7);
    EXPECT_EQ(canvas.editor.history().undoActionName(), u"Preset Spesso 7"_s);
    EXPECT_EQ(canvas.settings.get(setting::stylePresets).selectedIndex(AnnotationKind::arrow), 1u);
    EXPECT_EQ(canvas.view.canvas().style(AnnotationKind::arrow).lineWidth, 7);
}
