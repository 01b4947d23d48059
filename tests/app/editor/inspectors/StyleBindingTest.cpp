/*
 * Tests that the style bindings tie inspector controls (sliders, check boxes, segmented controls
 * and combo popups) to the selected annotation's style, so that each change lands in the document
 * as one named undo step. `SelectedRectangle` selects the fixture's rectangle and reads its style
 * back from the model. Each binding is driven two ways: user input or `changed()` writes the
 * control's value, and `update()` with a style context pushes a style into the control.
 * `ClosureSlider` is tested on its own, with a callback that records each reported value and
 * whether it came while the knob was held.
 */
#include "../canvas/CanvasFixture.h"

#include "app/editor/inspectors/ClosureControls.h"
#include "app/editor/inspectors/PropertyBar.h"
#include "app/editor/inspectors/SegmentedControl.h"
#include "app/editor/inspectors/StyleBinding.h"
#include "app/editor/inspectors/StyleRows.h"
#include "app/editor/inspectors/ValueSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

// The fixture's rectangle selected, so that style changes reach the document.
struct SelectedRectangle : CanvasFixture {
    SelectedRectangle() { view.canvas().setSelection({uuid(11)}); }

    // Reads annotation 1 of the first panel, which is where the fixture keeps the rectangle
    // selected above.
    const Style& rectangleStyle() const { return editor.model().panels[0].annotations[1].style; }
    // Undoes every step, newest first, to collect the step names, then redoes them all so the
    // document ends as it started. The history is kept, so a second call counts earlier steps
    // again.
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
    // Copies the canvas's current style context and edits only the copy. This lets `update()` be
    // fed a style the document does not hold.
    CanvasStyleEditing::StyleContext contextWith(void (*change)(Style&))
    {
        CanvasStyleEditing::StyleContext context = *view.canvas().styleEditing().styleContext();
        change(context.style);
        return context;
    }
};

TEST(SliderBinding, SnapsToItsStepShowsTheValueAndWritesIt)
{
    struct Case {
        double step;
        double sliderValue;
        double written;
        const char* shown;
    };
    // The written value is the nearest multiple of the step, and the label shows it rounded to a
    // whole number. For example, 2.74 with step 0.5 gives 5.48 steps, rounded to 5, which writes
    // 2.5 and shows "3". With step 0.05, 0.33 becomes 0.35 and shows "0".
    const Case cases[] = {
        {0.05, 0.33, 0.35, "0"},
        {0.5, 2.74, 2.5, "3"},
        {1, 12.4, 12, "12"},
        {2, 2.99, 2, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step << " " << c.sliderValue);
        // A fresh fixture per case, so that `undoNames` sees only this binding's single step.
        SelectedRectangle canvas;
        ValueSlider slider(0, 50);
        QLabel label;
        SliderBinding binding(&canvas.view, u"Cambia spessore"_s, &slider, &label, &Style::lineWidth, c.step);
        // The value is set without user input, and `changed()` is then called by hand to run the
        // write path once.
        slider.setValueQuietly(c.sliderValue);
        binding.changed();
        EXPECT_EQ(label.text(), QString::fromLatin1(c.shown));
        EXPECT_DOUBLE_EQ(canvas.rectangleStyle().lineWidth, c.written);
        EXPECT_EQ(canvas.undoNames(), std::vector<QString>{u"Cambia spessore"_s});
    }
}

TEST(SliderBinding, ADragIsOneStepAndEachArrowKeyIsOne)
{
    SelectedRectangle canvas;
    ValueSlider slider(1, 30);
    QLabel label;
    SliderBinding binding(&canvas.view, u"Cambia spessore"_s, &slider, &label, &Style::lineWidth, 1);
    // Loads the rectangle's current width into the slider before the drag starts.
    binding.update(*canvas.view.canvas().styleEditing().styleContext());

    slider.setSliderDown(true);
    for (const double value : {2.0, 5.0, 8.0, 10.0})
        slider.setValue(int(value * ValueSlider::ticksPerUnit));
    EXPECT_DOUBLE_EQ(canvas.rectangleStyle().lineWidth, 10);
    slider.setSliderDown(false);
    EXPECT_EQ(canvas.undoNames(), std::vector<QString>{u"Cambia spessore"_s});

    slider.setFocus();
    QTest::keyClick(&slider, Qt::Key_Right);
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(canvas.rectangleStyle().lineWidth, 12);
    // One step for the whole drag plus one for each of the two key presses; each press moved the
    // width by the step of 1, from 10 to 12.
    EXPECT_EQ(canvas.undoNames().size(), 3u);
}

TEST(SliderBinding, RefreshLeavesAHeldKnobButTheLabelFollowsTheStyle)
{
    SelectedRectangle canvas;
    ValueSlider slider(0, 50);
    QLabel label;
    SliderBinding binding(&canvas.view, u"Cambia spessore"_s, &slider, &label, &Style::lineWidth, 1);

    // A refresh with the knob free moves both the slider and the label.
    binding.update(canvas.contextWith([](Style& s) { s.lineWidth = 12.4; }));
    EXPECT_DOUBLE_EQ(slider.value(), 12.4);
    EXPECT_EQ(label.text(), u"12"_s);

    slider.setSliderDown(true);
    // While the knob is held, a refresh must not pull it away from where the user holds it.
    slider.setValueQuietly(20);
    binding.update(canvas.contextWith([](Style& s) { s.lineWidth = 7; }));
    EXPECT_DOUBLE_EQ(slider.value(), 20);
    EXPECT_EQ(label.text(), u"7"_s);
}

TEST(StyleBinding, WithoutACanvasAChangeWritesNothing)
{
    SelectedRectangle canvas;
    const DocumentModel before = canvas.editor.model();
    ValueSlider slider(0, 50);
    QLabel label;
    // No canvas view: the label still follows the slider, but there is nowhere to write to.
    SliderBinding binding(nullptr, u"Cambia spessore"_s, &slider, &label, &Style::lineWidth, 1);
    slider.setValueQuietly(9.2);
    binding.changed();
    EXPECT_EQ(label.text(), u"9"_s);
    EXPECT_EQ(canvas.editor.model(), before);
}

TEST(StyleBinding, ToggleChoiceAndPopupWriteWhatTheUserPicksAndShowTheStyle)
{
    SelectedRectangle canvas;
    QCheckBox box;
    ToggleBinding toggle(&canvas.view, u"Tratteggio"_s, &box, &Style::dashed);
    box.click();
    EXPECT_TRUE(canvas.rectangleStyle().dashed);
    toggle.update(canvas.contextWith([](Style& s) { s.dashed = false; }));
    EXPECT_FALSE(box.isChecked());

    // Maps the fill mode to a control index and back. The segments and popup items are listed in
    // the same order as these modes, so index 2 is translucent.
    const IndexAccess fill{.get = [](const Style& s) { return int(s.fill); },
                           .set = [](Style& s, int i) { s.fill = FillMode(i); }};
    SegmentedControl segments;
    for (const char* title : {"Nessuno", "Pieno", "Velato"})
        segments.addSegment(QString::fromLatin1(title));
    ChoiceBinding choice(&canvas.view, u"Cambia riempimento"_s, &segments, fill);
    segments.segment(2)->click();
    EXPECT_EQ(canvas.rectangleStyle().fill, FillMode::translucent);
    choice.update(canvas.contextWith([](Style& s) { s.fill = FillMode::solid; }));
    EXPECT_EQ(segments.selectedSegment(), 1);
    // No segment selected counts as the first.
    segments.setSelectedSegment(-1);
    choice.changed();
    EXPECT_EQ(canvas.rectangleStyle().fill, FillMode::none);

    QComboBox popup;
    popup.addItems({u"Nessuno"_s, u"Pieno"_s, u"Velato"_s});
    PopupBinding picker(&canvas.view, u"Cambia riempimento"_s, &popup, fill);
    // `setCurrentIndex` does not emit `activated`, which Qt sends only for user picks, so the test
    // emits it by hand.
    popup.setCurrentIndex(1);
    emit popup.activated(1);
    EXPECT_EQ(canvas.rectangleStyle().fill, FillMode::solid);
    picker.update(canvas.contextWith([](Style& s) { s.fill = FillMode::translucent; }));
    EXPECT_EQ(popup.currentIndex(), 2);

    // Newest first: the popup pick, the empty-segment write, the segment click, then the toggle.
    EXPECT_EQ(canvas.undoNames(), (std::vector<QString>{u"Cambia riempimento"_s, u"Cambia riempimento"_s,
                                                        u"Cambia riempimento"_s, u"Tratteggio"_s}));
}

TEST(FontPopup, OffersTheSystemFontFirstAndShowsItForAnUnlistedFamily)
{
    SelectedRectangle canvas;
    canvas.view.canvas().setSelection({uuid(12)}); // the text
    PropertyBar bar(canvas.view, canvas.settings);
    bar.refresh();
    // The popup is held in a `unique_ptr`, so the test deletes it when it ends.
    const std::unique_ptr<QComboBox> popup(bar.shownRows<StyleRows>()->fontPopup());
    const std::vector<std::optional<QString>>& families = StyleRows::fontFamilies();
    ASSERT_FALSE(families.empty());
    // The first entry has no family; the popup shows it as the system font.
    EXPECT_EQ(families.front(), std::nullopt);
    EXPECT_EQ(popup->itemText(0), u"Sistema"_s);
    EXPECT_EQ(popup->count(), int(families.size()));

    canvas.view.canvas().styleEditing().changeStyle(u"Cambia carattere"_s, false,
                                                    [](Style& s) { s.fontName = u"Nessuna famiglia"_s; });
    // The index is moved away from 0 first, so the check below shows that the refresh set it, not
    // a leftover.
    popup->setCurrentIndex(popup->count() - 1);
    bar.refresh();
    EXPECT_EQ(popup->currentIndex(), 0);

    // Picking a listed family can only be tested when the system offers at least one.
    if (families.size() > 1) {
        popup->setCurrentIndex(1);
        emit popup->activated(1);
        EXPECT_EQ(canvas.editor.model().panels[0].annotations[2].style.fontName, families[1]);
    }
}

TEST(ClosureSlider, ReportsWholeValuesContinuousWhileHeldAndShowsModelValuesUnlessHeld)
{
    std::vector<std::pair<double, bool>> calls;
    ClosureSlider slider(0, 120, [&](double value, bool continuous) { calls.emplace_back(value, continuous); });
    QLabel label;
    slider.setValueLabel(&label);

    slider.setSliderDown(true);
    // 10.4 is reported as the whole value 10 while held (continuous), then again on release with
    // `continuous` false.
    slider.setValue(int(10.4 * ValueSlider::ticksPerUnit));
    slider.setSliderDown(false);
    EXPECT_EQ(calls, (std::vector<std::pair<double, bool>>{{10, true}, {10, false}}));
    EXPECT_EQ(label.text(), u"10"_s);

    // With the knob free, `showValue` moves the slider and the label shows the value rounded: 40.5
    // shows "41".
    slider.showValue(40.5);
    EXPECT_DOUBLE_EQ(slider.value(), 40.5);
    EXPECT_EQ(label.text(), u"41"_s);
    slider.setSliderDown(true);
    // While held, only the label follows the model; the knob stays where the user has it.
    slider.showValue(80);
    EXPECT_DOUBLE_EQ(slider.value(), 40.5);
    EXPECT_EQ(label.text(), u"80"_s);
    EXPECT_EQ(calls.size(), 2u); // showing a value reports nothing
}

} // namespace
