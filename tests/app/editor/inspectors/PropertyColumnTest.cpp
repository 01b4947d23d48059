/*
 * Tests PropertyColumn without a real desktop: a CanvasFixture supplies the canvas view, editor
 * and settings, and events go straight to widgets through QTest or QApplication::sendEvent. The
 * fixture wires the canvas owner's state callback to column.refresh, so selection and tool changes
 * update the column as they would in the editor. Tests that change crop or cut-out sessions also
 * call refresh themselves. The tests cover which groups of the column show for each canvas state,
 * swatch selection and palette fallback, the slider's layout and title, how slider values map to
 * style values and undo steps, the options popover, and the press, release and drag rules of
 * ColumnButton.
 */
#include "app/editor/inspectors/PropertyColumn.h"
#include "app/support/StyleSettings.h"

#include "app/editor/inspectors/ColumnButton.h"
#include "app/editor/inspectors/PaletteEditor.h"
#include "app/editor/inspectors/PropertyBar.h"
#include "app/editor/inspectors/SwatchButton.h"
#include "app/support/Beeper.h"

#include "app/editor/canvas/CanvasFixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace vorlix {
namespace {

using namespace Qt::StringLiterals;
using test::uuid;

// A cut-out session of a flat region of the fixture's panel: nothing remains of it.
void beginFlatCutOut(CanvasView& view) { view.canvas().sessions().beginCutOut(Rect(10, 120, 50, 50)); }

// canvas and paletteEditor are declared before column, so they are built before the constructor
// hands their members to the column; moving column above them would pass objects not yet built.
struct PropertyColumnTest : testing::Test {
    PropertyColumnTest()
        : column(canvas.view, new PropertyBar(canvas.view, canvas.settings), canvas.settings, paletteEditor)
    {
        canvas.owner.onStateChange = [this] { column.refresh(); };
        column.show();
        // Lets the shown column handle its pending events and layout before a test reads it.
        QApplication::processEvents();
    }

    // isHidden rather than isVisible, because isVisible is also false while an ancestor is hidden.
    // This checks only the widget's own state.
    static bool shown(const QWidget* widget) { return !widget->isHidden(); }
    // The swatches are judged by the widget that holds them, not one by one.
    bool swatchesShown() const { return shown(column.swatches().front()->parentWidget()); }
    bool sliderShown() const { return shown(column.measureSlider()); }
    const Annotation& arrow() const { return canvas.editor.model().panels[0].annotations[0]; }
    // The names of the undo steps, newest first; undoes them all.
    std::vector<QString> undoAll()
    {
        std::vector<QString> names;
        while (canvas.editor.history().canUndo()) {
            names.push_back(canvas.editor.history().undoActionName());
            canvas.editor.undo();
        }
        return names;
    }

    test::CanvasFixture canvas;
    PaletteEditor paletteEditor{canvas.settings};
    PropertyColumn column;
};

TEST_F(PropertyColumnTest, ShowsWhatTheCanvasStateAsksFor)
{
    struct Case {
        const char* name;
        std::function<void(CanvasView&)> arrange;
        bool crop, pin, cutOut, swatches, slider;
    };
    // Each case lists which groups show: the crop buttons, the pin of a measurement, the cut-out
    // buttons, the swatches and the slider with its title. For example, an arrow shows swatches
    // and slider, while "only stamps" shows the slider alone.
    const Case cases[] = {
        {"nothing to style", [](CanvasView&) {}, false, false, false, false, false},
        {"an arrow", [](CanvasView& v) { v.canvas().setSelection({uuid(10)}); }, false, false, false, true, true},
        {"only stamps", [](CanvasView& v) { v.canvas().setSelection({uuid(13)}); }, false, false, false, false, true},
        {"a crop with a style tool",
         [](CanvasView& v) {
             v.canvas().setTool(Tool::arrow);
             v.canvas().sessions().beginCrop();
         },
         true, false, false, false, false},
        {"a measurement",
         [](CanvasView& v) {
             v.canvas().setTool(Tool::ruler);
             v.canvas().setMeasurement(Measurement{{10, 10}, {90, 10}});
         },
         false, true, false, false, false},
        {"a cut-out session",
         [](CanvasView& v) {
             v.canvas().setTool(Tool::cutOut);
             beginFlatCutOut(v);
         },
         false, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the select tool with no crop or cut-out session, so nothing
        // carries over from the case before it.
        canvas.view.canvas().setTool(Tool::select);
        canvas.view.canvas().sessions().cancelCrop();
        canvas.view.canvas().sessions().cancelCutOut();
        c.arrange(canvas.view);
        column.refresh();
        EXPECT_EQ(shown(column.applyCropButton()), c.crop);
        EXPECT_EQ(shown(column.cancelCropButton()), c.crop);
        EXPECT_EQ(shown(column.pinMeasureButton()), c.pin);
        for (ColumnButton* button : column.cutOutButtons()) {
            EXPECT_EQ(shown(button), c.cutOut) << button->title().toStdString();
            // No result yet: only "Annulla" acts.
            EXPECT_EQ(button->isEnabled(), button == column.cutOutButtons().back());
        }
        EXPECT_EQ(swatchesShown(), c.swatches);
        // separators[0] follows the swatches and separators[1] the slider, so each shows exactly
        // when its group does.
        EXPECT_EQ(shown(column.separators()[0]), c.swatches);
        EXPECT_EQ(sliderShown(), c.slider);
        EXPECT_EQ(shown(column.measureLabel()), c.slider);
        EXPECT_EQ(shown(column.separators()[1]), c.slider);
    }
}

TEST_F(PropertyColumnTest, TheSwatchOfTheStyleColourIsSelectedAndAPressSetsTheColour)
{
    canvas.view.canvas().setSelection({uuid(10)});
    const std::vector<SwatchButton*>& swatches = column.swatches();
    ASSERT_EQ(swatches.size(), Palette::slotCount);
    // The selected swatch is exactly the one equal to the stroke colour; with no match, none is
    // selected.
    for (SwatchButton* swatch : swatches)
        EXPECT_EQ(swatch->isSelected(), swatch->color() == arrow().style.strokeColor);

    // First gives the arrow head a colour of its own, so the test can check that a swatch press
    // clears it along with setting the stroke.
    canvas.editor.perform(u"Prova"_s, [](DocumentModel& doc) {
        doc.panels[0].annotations[0].style.arrowHeadColor = RGBAColor{0, 0, 1, 1};
    });
    SwatchButton* yellow = swatches[2];
    // onPress is called directly, so the colour change is tested apart from mouse handling.
    yellow->onPress();
    EXPECT_EQ(arrow().style.strokeColor, yellow->color());
    EXPECT_FALSE(arrow().style.arrowHeadColor);
    EXPECT_TRUE(yellow->isSelected());
    EXPECT_EQ(canvas.editor.history().undoActionName(), u"Cambia colore"_s);

    // A double click opens the palette dialog the column was handed, on that colour.
    QTest::mouseDClick(yellow, Qt::LeftButton);
    // Slot 2 is the index of the yellow swatch double-clicked above.
    EXPECT_EQ(paletteEditor.slot(), 2u);
}

TEST_F(PropertyColumnTest, AnInvalidPaletteShowsTheStandardColoursAndAChangeRebuildsThem)
{
    // Nine colours, fewer than the slot count, make the palette invalid. The column then falls
    // back to the standard colours.
    canvas.settings.set(setting::palette, Palette{std::vector<RGBAColor>(9, RGBAColor::black())});
    std::vector<RGBAColor> colors;
    for (SwatchButton* swatch : column.swatches())
        colors.push_back(swatch->color());
    EXPECT_EQ(colors, Palette::standard().colors);

    Palette mine = Palette::standard();
    mine[4] = RGBAColor::hex("#123456");
    // The settings change alone rebuilds the swatches; no refresh is called.
    canvas.settings.set(setting::palette, mine);
    EXPECT_EQ(column.swatches()[4]->color(), RGBAColor::hex("#123456"));
}

// Room to spare goes under the slider; a title wider than the column is shown smaller,
// and cut at its end with the whole title in its tool tip only when it still does not fit.
TEST_F(PropertyColumnTest, InATallColumnTheSliderStaysUnderItsValueAndTitlesFit)
{
    // A column 1200 tall leaves room to spare, and the cut-out tool shows the slider with its
    // value and title.
    column.resize(PropertyColumn::columnWidth, 1200);
    canvas.view.canvas().setTool(Tool::cutOut);
    QApplication::processEvents();
    // QRect::bottom is inclusive, so slider y minus value bottom minus 1 is the gap in pixels. For
    // example, a bottom at 99 and a slider at 108 give 8.
    EXPECT_EQ(column.measureSlider()->y() - column.measureValue()->geometry().bottom() - 1, 8);
    EXPECT_EQ(column.measureLabel()->y() - column.measureSlider()->geometry().bottom() - 1, 8);

    for (const Tool tool : {Tool::arrow, Tool::text, Tool::lens}) {
        canvas.view.canvas().setTool(tool);
        QApplication::processEvents();
        const ElidedLabel& title = *column.measureLabel();
        SCOPED_TRACE(title.text().toStdString());
        // The shown text, elided or not, must fit the label's contents width.
        EXPECT_LE(title.fontMetrics().horizontalAdvance(title.shownText()), title.contentsRect().width());
        // The tool tip is empty unless the title had to be cut, and then it holds the whole title.
        EXPECT_EQ(title.toolTip(), title.shownText() == title.text() ? QString() : title.text());
    }
}

TEST_F(PropertyColumnTest, TheCutOutSliderSetsTheSensitivityInWholePercents)
{
    canvas.view.canvas().setTool(Tool::cutOut);
    canvas.view.canvas().sessions().setCutOutSensitivity(0.125);
    column.refresh();
    // The slider holds the sensitivity in ten-thousandths: 0.125 is 1250, and 12.5 percent shows
    // as 13%.
    EXPECT_EQ(column.measureSlider()->value(), 1250);
    EXPECT_EQ(column.measureValue()->text(), u"13%"_s);
    EXPECT_EQ(column.measureLabel()->text(), u"Sensibilità"_s);
    EXPECT_EQ(column.measureLabel()->font().pixelSize(), 9);
    // measure() is empty while the slider drives the cut-out sensitivity; with the lens selected
    // below, it is set.
    EXPECT_FALSE(column.measure());

    column.measureSlider()->setValue(3740);
    // 3740 would be 0.374, but it is kept to whole percents, so it becomes 0.37 and shows as 37%.
    EXPECT_DOUBLE_EQ(canvas.view.canvas().sessions().cutOutSensitivity(), 0.37);
    EXPECT_EQ(column.measureValue()->text(), u"37%"_s);
    // The sensitivity belongs to the session, not to the document, so it makes no undo step.
    EXPECT_FALSE(canvas.editor.history().canUndo());
}

TEST_F(PropertyColumnTest, TheMeasureIsRoundedToItsStepAndNamedAfterItsTitle)
{
    canvas.editor.perform(u"Lente"_s, [](DocumentModel& doc) {
        doc.panels[0].annotations.push_back(
            Annotation::make(uuid(14), AnnotationKind::lens, {{40, 120}, {60, 120}, {80, 150}}));
    });
    canvas.view.canvas().setSelection({uuid(14)});
    ASSERT_TRUE(column.measure());
    EXPECT_EQ(column.measureLabel()->text(), u"Ingrandimento"_s);
    // "Ingrandimento" is wider than the column at 11 pixels.
    EXPECT_EQ(column.measureLabel()->font().pixelSize(), 9);

    // The slider works in hundredths: 340 is 3.40. Rounded to the measure's step this is stored as
    // 3.5, and it shows with a decimal comma.
    column.measureSlider()->setValue(340);
    const Annotation& lens = canvas.editor.model().panels[0].annotations.back();
    EXPECT_DOUBLE_EQ(lens.style.filterIntensity, 3.5);
    EXPECT_EQ(column.measureValue()->text(), u"3,5×"_s);
    // The step's name is built from the slider's title.
    EXPECT_EQ(canvas.editor.history().undoActionName(), u"Cambia ingrandimento"_s);
}

// Keys, the wheel and accessibility change the slider without holding it: each change is
// an undo step of its own and is kept as the tool's style, also when another edit follows.
TEST_F(PropertyColumnTest, ASliderChangedWithoutHoldingItMakesOneStepEach)
{
    canvas.view.canvas().setSelection({uuid(10)});
    const double before = arrow().style.lineWidth;
    QSlider& slider = *column.measureSlider();
    struct Change {
        const char* name;
        std::function<void()> act;
    };
    const Change changes[] = {
        {"key", [&] { QTest::keyClick(&slider, Qt::Key_Up); }},
        {"wheel",
         [&] {
             // An angle delta of 120 is one standard wheel notch in Qt's eighths of a degree.
             QWheelEvent wheel(QPointF(5, 50), slider.mapToGlobal(QPointF(5, 50)), {}, QPoint(0, 120), Qt::NoButton, {},
                               Qt::NoScrollPhase, false);
             QApplication::sendEvent(&slider, &wheel);
         }},
        {"accessibility", [&] { slider.setValue(slider.value() + 100); }},
    };
    // expected carries over from change to change, so each change must raise the width beyond the
    // one before.
    double expected = before;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.act();
        QApplication::processEvents();
        EXPECT_GT(arrow().style.lineWidth, expected);
        expected = arrow().style.lineWidth;
        EXPECT_EQ(canvas.settings.get(setting::toolStyles).at(AnnotationKind::arrow).lineWidth, expected);
        // Another edit neither reuses nor drops the change.
        canvas.editor.perform(u"Sposta"_s, [](DocumentModel& doc) { doc.panels[0].annotations[1].points[0].x += 1; });
        EXPECT_EQ(arrow().style.lineWidth, expected);
    }
    const std::vector<QString> steps = undoAll();
    // Three width steps sit among the "Sposta" steps; undoing them all must restore the first
    // width.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), u"Cambia spessore"_s), 3);
    EXPECT_EQ(arrow().style.lineWidth, before);
}

TEST_F(PropertyColumnTest, ASliderDragIsOneStep)
{
    canvas.view.canvas().setSelection({uuid(10)});
    const double before = arrow().style.lineWidth;
    QSlider& slider = *column.measureSlider();
    // Holding the slider down stands for a drag. The width follows each value live, but the tool
    // style and the undo step wait for the release.
    slider.setSliderDown(true);
    for (int width : {6, 9, 12}) {
        slider.setValue(width * 100);
        EXPECT_EQ(arrow().style.lineWidth, width);
    }
    EXPECT_EQ(canvas.settings.get(setting::toolStyles).at(AnnotationKind::arrow).lineWidth, before);
    slider.setSliderDown(false);
    EXPECT_EQ(arrow().style.lineWidth, 12);
    EXPECT_EQ(canvas.settings.get(setting::toolStyles).at(AnnotationKind::arrow).lineWidth, 12);
    // Three values while held and one release leave exactly one step in the history.
    EXPECT_EQ(undoAll(), std::vector<QString>{u"Cambia spessore"_s});
    EXPECT_EQ(arrow().style.lineWidth, before);
}

TEST_F(PropertyColumnTest, OptionsOpenTheBarOrBeepWhenItHasNothingToShow)
{
    int beeps = 0;
    // Replaces the beep with a counter for the rest of this scope.
    Beeper::Override sound([&] { ++beeps; });
    // The colour picker has no options: the button is disabled with a tool tip, and asking for
    // options anyway beeps once and opens nothing.
    canvas.view.canvas().setTool(Tool::colorPicker);
    column.refresh();
    EXPECT_FALSE(column.optionsButton()->isEnabled());
    EXPECT_EQ(column.optionsButton()->toolTip(), u"Questo strumento non ha opzioni"_s);
    column.showOptions();
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(column.popover()->isVisible());

    canvas.view.canvas().setSelection({uuid(10)});
    // The arrow is selected again after the tool change, so the popover has a selection to show
    // options for.
    canvas.view.canvas().setTool(Tool::select);
    canvas.view.canvas().setSelection({uuid(10)});
    column.showOptions();
    EXPECT_TRUE(column.popover()->isVisible());
    // While the popover is open, the property bar is reparented into it.
    EXPECT_EQ(column.propertyBar().parentWidget(), column.popover());
    EXPECT_EQ(beeps, 1);
    // Pressing the options button again closes the popover, with no beep.
    column.optionsButton()->onPress();
    EXPECT_FALSE(column.popover()->isVisible());
}

TEST_F(PropertyColumnTest, AButtonActsOnlyWhenReleasedOverItAndDragsOnlyWithAResult)
{
    canvas.view.canvas().setTool(Tool::cutOut);
    beginFlatCutOut(canvas.view);
    ColumnButton& cancel = *column.cutOutButtons().back();
    // Pressed at x 10 and released 70 pixels away, the cancel button must not act, so the session
    // survives. Released 2 pixels away, it cancels.
    QTest::mousePress(&cancel, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&cancel, Qt::LeftButton, {}, QPoint(80, 10));
    EXPECT_TRUE(canvas.view.canvas().session<CutOutSession>());
    QTest::mousePress(&cancel, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&cancel, Qt::LeftButton, {}, QPoint(12, 10));
    EXPECT_FALSE(canvas.view.canvas().session<CutOutSession>());

    // A bare button whose dragData counts its calls and offers nothing, so no drag can start.
    ColumnButton drag(Picture::handDraw, u"Trascina"_s, {});
    int asked = 0;
    drag.dragData = [&]() -> std::optional<std::pair<QByteArray, QString>> {
        ++asked;
        return std::nullopt;
    };
    QTest::mousePress(&drag, Qt::LeftButton, {}, QPoint(10, 10));
    // A move with the left button held asks for drag data once. The press point stays in the
    // gesture, and the button stops counting as pressed.
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), drag.mapToGlobal(QPointF(20, 20)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(&drag, &move);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(drag.gesture().down, QPoint(10, 10));
    EXPECT_FALSE(drag.isPressed());
}

} // namespace
} // namespace vorlix
