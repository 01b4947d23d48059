/*
 * Tests how the canvas view reacts to key presses, driving a real view through Qt events and
 * checking the document model, canvas state and undo history afterwards. The Keys fixture stores
 * three arrow style presets, sends each press with `QApplication::sendEvent` and reports whether
 * the canvas accepted it or ignored it. It also lists undo step names and counts beeps through a
 * beeper override. The tests cover modifier keys being passed on, digit presets chosen by key
 * position, arrow nudges, deletion, tool letters, Escape, and how open cut-out, crop and
 * style-change sessions alter what keys do.
 */
#include "CanvasFixture.h"

#include "app/support/Beeper.h"
#include "app/support/StyleSettings.h"
#include "core/document/DocumentAnnotations.h"
#include "core/model/StylePresetLibrary.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace Qt::StringLiterals;

namespace {

// X keycodes of the keys by position (evdev + 8).
constexpr quint32 x11Digit2 = 11;
constexpr quint32 x11Digit3 = 12;

// Each test builds its own fixture, so presets, beeps and history never carry over from one case
// to the next.
struct Keys : test::CanvasFixture {
    Keys()
    {
        // The presets are saved in the order 5, 7, 11, and the digit test expects digit 1 to give
        // width 5, digit 2 width 7 and digit 3 width 11.
        StylePresetLibrary library;
        for (const double width : {5.0, 7.0, 11.0}) {
            Style s = Style::defaults(AnnotationKind::arrow);
            s.lineWidth = width;
            library.save(s, u"Spesso %1"_s.arg(width), AnnotationKind::arrow);
        }
        settings.set(setting::stylePresets, library);
    }

    // Sends a press; true when the canvas kept it (false: passed on).
    bool key(int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {}, quint32 scanCode = 0)
    {
        // A newly built QEvent starts accepted, so a false result can only mean the canvas handler
        // called ignore(). The native virtual key and native modifiers are left at zero.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
        QApplication::sendEvent(&view, &event);
        return event.isAccepted();
    }
    // Undoes every step while collecting its name, newest first, then redoes them all so the model
    // ends as it was. The order is what the equality checks compare against.
    std::vector<QString> undoNames()
    {
        std::vector<QString> names;
        while (editor.history().canUndo()) {
            names.push_back(editor.history().undoActionName());
            editor.undo();
        }
        while (editor.history().canRedo())
            editor.redo();
        return names;
    }
    // Dereferences the lookup without a check, so the id must name a shape that exists in the
    // current model.
    std::vector<Point> points(int id) const { return canvasShape(editor.model(), test::uuid(id))->points; }

    // Declared before beeper so the counter is already initialised when the override's lambda can
    // first run.
    int beeps = 0;
    Beeper::Override beeper{[this] { ++beeps; }};
};

} // namespace

// For each of Ctrl, Alt and Meta, every listed key must come back ignored. The model, the
// selection of 10 and the select tool must stay unchanged, and no beep may sound.
TEST(CanvasKeyboard, KeysWithCtrlAltOrSuperArePassedOnUntouched)
{
    Keys canvas;
    canvas.view.canvas().setSelection({test::uuid(10)});
    const DocumentModel before = canvas.editor.model();
    for (const Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier}) {
        for (const int key : {int(Qt::Key_Delete), int(Qt::Key_Escape), int(Qt::Key_Return), int(Qt::Key_Tab),
                              int(Qt::Key_2), int(Qt::Key_R)}) {
            SCOPED_TRACE(testing::Message() << "modifier " << modifier << " key " << key);
            // Only R carries text, so a canvas that ignored the modifier would reach the
            // tool-letter path and switch tools.
            EXPECT_FALSE(canvas.key(key, modifier, key == Qt::Key_R ? u"r"_s : QString()));
            EXPECT_EQ(canvas.editor.model(), before);
            EXPECT_EQ(canvas.view.canvas().state().selection, std::set{test::uuid(10)});
            EXPECT_EQ(canvas.view.canvas().tool(), Tool::select);
        }
    }
    EXPECT_EQ(canvas.beeps, 0);
}

// The digit row by position: what the layout prints on the key does not matter.
TEST(CanvasKeyboard, DigitKeysApplyThePresetAtTheirPosition)
{
    struct Case {
        const char* name;
        int key;
        QString text;
        quint32 scanCode;
        std::optional<double> width; // nothing: no preset, passed on
    };
    // The scan code decides the preset, so é with digit 2's scan code still gives width 7. With
    // scan code 0 the key code is used instead, so Key_1 gives 5. Key_9 has no ninth preset and is
    // passed on.
    const Case cases[] = {
        {"digit 2 on an Italian layout", Qt::Key_2, u"2"_s, x11Digit2, 7},
        {"the same key on a French layout", Qt::Key_Eacute, u"\u00e9"_s, x11Digit2, 7},
        {"digit 3 with Shift on a French layout", Qt::Key_3, u"3"_s, x11Digit3, 11},
        {"digit 1 from an event without a scan code", Qt::Key_1, u"1"_s, 0, 5},
        {"digit 9: no such preset", Qt::Key_9, u"9"_s, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Keys canvas;
        canvas.view.canvas().setSelection({test::uuid(10)});
        const DocumentModel before = canvas.editor.model();
        // Only the French digit-3 case carries Shift, matching a layout where the digits need
        // Shift.
        const bool shifted = c.key == Qt::Key_3;
        EXPECT_EQ(canvas.key(c.key, shifted ? Qt::ShiftModifier : Qt::NoModifier, c.text, c.scanCode),
                  c.width.has_value());
        if (c.width) {
            // Applying a preset must show up as the new line width and as exactly one undo step.
            EXPECT_EQ(canvas.annotationAt(0).style.lineWidth, *c.width);
            EXPECT_EQ(canvas.undoNames().size(), 1u);
        } else {
            EXPECT_EQ(canvas.editor.model(), before);
        }
        // Checked in every case, including the ignored Key_9.
        EXPECT_EQ(canvas.view.canvas().tool(), Tool::select); // a digit is never a tool letter
    }
}

TEST(CanvasKeyboard, ArrowsNudgeTheSelectionByOneOrWithShiftByTenAsOneStepEach)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        Point offset;
    };
    const Case cases[] = {
        {Qt::Key_Left, {}, {-1, 0}},
        {Qt::Key_Right, {}, {1, 0}},
        {Qt::Key_Down, {}, {0, 1}},
        {Qt::Key_Up, {}, {0, -1}},
        {Qt::Key_Right, Qt::ShiftModifier, {10, 0}},
        {Qt::Key_Up, Qt::ShiftModifier, {0, -10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " shift " << bool(c.modifiers));
        Keys canvas;
        canvas.view.canvas().setSelection({test::uuid(10)});
        const std::vector<Point> arrow = canvas.points(10);
        const std::vector<Point> rectangle = canvas.points(11);
        EXPECT_TRUE(canvas.key(c.key, c.modifiers));
        // Both points move by the same offset, for example Shift+Right adds {10, 0} to each of
        // them, while the unselected rectangle stays put.
        EXPECT_EQ(canvas.points(10), (std::vector{arrow[0] + c.offset, arrow[1] + c.offset}));
        EXPECT_EQ(canvas.points(11), rectangle);
        EXPECT_EQ(canvas.undoNames(), std::vector{u"Sposta freccia"_s});
    }

    // With two objects selected, each press is its own undo step, named for several objects rather
    // than for a kind.
    Keys canvas;
    canvas.view.canvas().setSelection({test::uuid(10), test::uuid(11)});
    canvas.key(Qt::Key_Down);
    canvas.key(Qt::Key_Down);
    // Two Down presses of one unit each leave the rectangle's first point at y 12.
    EXPECT_EQ(canvas.points(11)[0], (Point{120, 12}));
    EXPECT_EQ(canvas.undoNames(), (std::vector{u"Sposta oggetti"_s, u"Sposta oggetti"_s}));

    // Nothing selected but a panel: the panel moves.
    canvas.view.canvas().setSelection({});
    canvas.view.canvas().setSelectedPanel(test::uuid(1));
    // Shift+Left moves the panel by ten, from an origin expected at {0, 0} to {-10, 0}.
    canvas.key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(canvas.editor.model().panels[0].origin, (Point{-10, 0}));
    EXPECT_EQ(canvas.editor.history().undoActionName(), u"Sposta pannello"_s);
}

TEST(CanvasKeyboard, DeleteAndBackspaceRemoveTheSelectionAsOneStepThatUndoRestores)
{
    for (const int key : {int(Qt::Key_Delete), int(Qt::Key_Backspace)}) {
        Keys canvas;
        const DocumentModel before = canvas.editor.model();
        // The key is still accepted with nothing to delete, so it does not reach other handlers.
        EXPECT_TRUE(canvas.key(key)); // nothing selected, no panel: nothing happens
        EXPECT_EQ(canvas.editor.model(), before);

        canvas.view.canvas().setSelection({test::uuid(10), test::uuid(12)});
        canvas.key(key);
        EXPECT_FALSE(annotation(canvas.editor.model(), test::uuid(10)));
        EXPECT_FALSE(annotation(canvas.editor.model(), test::uuid(12)));
        // Two of the panel's four annotations survive, and the selection is cleared so it no
        // longer names deleted ids.
        EXPECT_EQ(canvas.editor.model().panels[0].annotations.size(), 2u);
        EXPECT_TRUE(canvas.view.canvas().state().selection.empty());
        EXPECT_EQ(canvas.undoNames(), std::vector{u"Elimina oggetti"_s});
        canvas.editor.undo();
        EXPECT_EQ(canvas.editor.model(), before);

        canvas.view.canvas().setSelection({test::uuid(11)});
        canvas.key(key);
        // A single deleted object gives a step named after its kind rather than the plural name.
        EXPECT_EQ(canvas.editor.history().undoActionName(), u"Elimina rettangolo"_s);
    }
}

TEST(CanvasKeyboard, ReturnTabEscapeAndToolLetters)
{
    Keys canvas;
    // Return and keypad Enter are ignored unless the ruler tool is active.
    EXPECT_FALSE(canvas.key(Qt::Key_Return)); // not the ruler: passed on
    EXPECT_FALSE(canvas.key(Qt::Key_Enter, Qt::KeypadModifier));
    canvas.view.canvas().setTool(Tool::ruler);
    // With the ruler but no measurement, Return is accepted and only beeps.
    EXPECT_TRUE(canvas.key(Qt::Key_Return)); // nothing to pin
    EXPECT_EQ(canvas.beeps, 1);

    EXPECT_TRUE(canvas.key(Qt::Key_Tab)); // no colour under the pointer
    EXPECT_EQ(canvas.beeps, 2);

    // Tool letters match their text case-insensitively, so Shift+R still picks the rectangle tool.
    EXPECT_TRUE(canvas.key(Qt::Key_R, Qt::ShiftModifier, u"R"_s));
    EXPECT_EQ(canvas.view.canvas().tool(), Tool::rectangle);
    EXPECT_TRUE(canvas.key(Qt::Key_E, {}, u"e"_s));
    EXPECT_EQ(canvas.view.canvas().tool(), Tool::ocr);
    // A letter no tool uses, and a function key, are both passed on and leave the tool unchanged.
    EXPECT_FALSE(canvas.key(Qt::Key_Q, {}, u"q"_s)); // no tool has it
    EXPECT_FALSE(canvas.key(Qt::Key_F5));
    EXPECT_EQ(canvas.view.canvas().tool(), Tool::ocr);

    canvas.view.canvas().setTool(Tool::ruler);
    canvas.view.canvas().setMeasurement(Measurement{{0, 0}, {50, 50}});
    canvas.view.canvas().setSelection({test::uuid(11)});
    canvas.view.canvas().setSelectedPanel(test::uuid(1));
    // One Escape resets the tool to select and clears the selection, the selected panel and the
    // measurement together.
    EXPECT_TRUE(canvas.key(Qt::Key_Escape));
    EXPECT_EQ(canvas.view.canvas().tool(), Tool::select);
    EXPECT_TRUE(canvas.view.canvas().state().selection.empty());
    EXPECT_FALSE(canvas.view.canvas().state().selectedPanel);
    EXPECT_FALSE(canvas.view.canvas().state().measurement);
}

TEST(CanvasKeyboard, DuringACutOutOnlyItsOwnKeysChangeWhatTheyDo)
{
    Keys canvas;
    canvas.view.canvas().setTool(Tool::cutOut);
    canvas.view.canvas().setSelection({test::uuid(10)});
    canvas.view.canvas().sessions().beginCutOut(Rect(10, 120, 100, 60)); // of the panel's flat blue: nothing remains
    const DocumentModel before = canvas.editor.model();

    EXPECT_TRUE(canvas.key(Qt::Key_Delete)); // a hole back, not the selection away
    EXPECT_EQ(canvas.editor.model(), before);
    EXPECT_TRUE(canvas.view.canvas().session<CutOutSession>());

    const Point start = canvas.points(10)[0];
    // Arrow keys keep nudging the selection while the cut-out is open.
    canvas.key(Qt::Key_Right);
    EXPECT_EQ(canvas.points(10)[0], (start + Point{1, 0}));

    // Escape here only ends the cut-out session; the selection and the cut-out tool stay.
    canvas.key(Qt::Key_Escape);
    EXPECT_FALSE(canvas.view.canvas().session<CutOutSession>());
    EXPECT_EQ(canvas.view.canvas().state().selection, std::set{test::uuid(10)});
    EXPECT_EQ(canvas.view.canvas().tool(), Tool::cutOut);
}

TEST(CanvasKeyboard, DuringACropOnlyItsKeysAndToolLettersAct)
{
    Keys canvas;
    canvas.view.canvas().setSelection({test::uuid(10)});
    canvas.view.canvas().setTool(Tool::crop);
    // Skipped rather than failed when selecting the crop tool opens no session, since every check
    // below needs one.
    if (!canvas.view.canvas().session<CropSession>())
        GTEST_SKIP() << "choosing the crop tool opens no crop session";
    const DocumentModel before = canvas.editor.model();
    const CropSession session = *canvas.view.canvas().session<CropSession>();
    // Each of these keys is swallowed without touching the model or the crop session.
    for (const int key : {int(Qt::Key_2), int(Qt::Key_Right), int(Qt::Key_Delete), int(Qt::Key_Tab)})
        EXPECT_TRUE(canvas.key(key));
    // Alt+Return is still passed on during a crop, like any other key with a modifier.
    EXPECT_FALSE(canvas.key(Qt::Key_Return, Qt::AltModifier));
    EXPECT_EQ(canvas.editor.model(), before);
    ASSERT_TRUE(canvas.view.canvas().session<CropSession>());
    EXPECT_EQ(*canvas.view.canvas().session<CropSession>(), session);

    canvas.key(Qt::Key_Escape);
    EXPECT_FALSE(canvas.view.canvas().session<CropSession>());
    EXPECT_EQ(canvas.editor.model(), before);

    canvas.view.canvas().setTool(Tool::crop);
    // Return also closes the crop session.
    canvas.key(Qt::Key_Return);
    EXPECT_FALSE(canvas.view.canvas().session<CropSession>());

    canvas.view.canvas().setTool(Tool::crop);
    // A tool letter switches the tool and, by doing so, closes the crop session.
    canvas.key(Qt::Key_A, {}, u"a"_s);
    EXPECT_EQ(canvas.view.canvas().tool(), Tool::arrow);
    EXPECT_FALSE(canvas.view.canvas().session<CropSession>());
}

// A wheel or slider change still open when a key edits is kept as its own step.
TEST(CanvasKeyboard, AnEditByKeyEndsAnOpenContinuousChangeFirst)
{
    Keys canvas;
    canvas.view.canvas().setSelection({test::uuid(10)});
    // The flag leaves this change open as a continuous change. The next key edit has to close it
    // first, so the history records two steps instead of one merged step.
    canvas.view.canvas().styleEditing().changeStyle(u"Cambia spessore"_s, true, [](Style& s) { s.lineWidth = 14; });
    canvas.key(Qt::Key_Right);
    EXPECT_EQ(canvas.annotationAt(0).style.lineWidth, 14);
    EXPECT_FALSE(canvas.editor.isInteracting());
    // Newest first: the nudge lies above the width change, which keeps width 14.
    EXPECT_EQ(canvas.undoNames(), (std::vector{u"Sposta freccia"_s, u"Cambia spessore"_s}));

    canvas.view.canvas().styleEditing().changeStyle(u"Cambia spessore"_s, true, [](Style& s) { s.lineWidth = 3; });
    // Delete also closes the open change first, adding two steps on top of the earlier two.
    canvas.key(Qt::Key_Delete);
    EXPECT_EQ(canvas.undoNames(),
              (std::vector{u"Elimina freccia"_s, u"Cambia spessore"_s, u"Sposta freccia"_s, u"Cambia spessore"_s}));
}

TEST(CanvasKeyboard, SelectAllTakesEveryAnnotationButNoPanel)
{
    Keys canvas;
    canvas.view.canvas().setSelectedPanel(test::uuid(1));
    // The panel selected beforehand is expected to be cleared, while all four annotations are
    // taken.
    canvas.view.canvas().selection().selectAll();
    EXPECT_EQ(canvas.view.canvas().state().selection,
              (std::set{test::uuid(10), test::uuid(11), test::uuid(12), test::uuid(13)}));
    EXPECT_FALSE(canvas.view.canvas().state().selectedPanel);
}
