/*
 * Checks the property bar, which shows rows for what the canvas works on: the document, the
 * selected panel, a crop, or a drawing tool's style. BarCanvas builds the bar over the
 * DocumentCanvas fixture and refreshes it on every canvas state change. It collects the
 * EditorCommands the bar sends through the test hooks, and looks widgets up among the bar's live
 * children. Each test drives the canvas or clicks the bar's widgets. It then checks the model, the
 * undo names (newest first) and the rows shown.
 */
#include "../canvas/DocumentCanvas.h"

#include "support/EditorControlsHooks.h"
#include "support/ModelBuilders.h"
#include "support/OutsidePictures.h"

#include "app/editor/inspectors/ClosureControls.h"
#include "app/editor/inspectors/CropRows.h"
#include "app/editor/inspectors/PanelRows.h"
#include "app/editor/inspectors/PropertyBar.h"
#include "app/editor/inspectors/SegmentedControl.h"
#include "app/editor/inspectors/SwatchButton.h"
#include "app/support/StyleSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

// A bar over the fixture's canvas, refreshed on every change of the canvas as the editor
// window does.
struct BarCanvas : DocumentCanvas {
    BarCanvas()
    {
        // Every state change of the canvas refreshes the bar. Tests that only select a panel or
        // set a tool rely on this to see the new rows.
        owner.onStateChange = [this] { bar.refresh(); };
        controls.onCommand = [this](EditorCommand command) { commands.push_back(command); };
        // The owner is set before the first refresh, so the rows built then already send their
        // commands to `controls`.
        bar.setOwner(&controls);
        bar.refresh();
    }
    // The caption field of the selected panel, being typed in.
    QLineEdit* focusedCaption()
    {
        // The field can only take keyboard focus in an active window, so the bar is shown,
        // activated and waited for first.
        bar.show();
        bar.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&bar));
        bar.shownRows<PanelRows>()->captionField()->setFocus();
        EXPECT_TRUE(bar.shownRows<PanelRows>()->captionField()->hasFocus());
        return bar.shownRows<PanelRows>()->captionField();
    }
    QUuid panelID(std::size_t i) { return editor().model().panels.at(i).id; }
    // Each added panel is a gray 200×100 image and an undoable step. resetHistory then empties the
    // history, so the undo names checked later hold only the test's own steps.
    void addPanels(int count)
    {
        for (int i = 0; i < count; ++i)
            document.addImage(test::admitted(solidPng(Qt::gray, 200, 100)), u"png"_s, 1, u"Aggiungi"_s);
        document.resetHistory();
    }

    // What the bar shows now (rows dropped by a rebuild are gone).
    template <class W>
    QList<W*> shown()
    {
        // Rows replaced by a rebuild are deleted later. Without flushing them, findChildren would
        // still return the old widgets.
        runDeferredDeletes();
        return bar.findChildren<W*>();
    }
    template <class W>
    W* withText(const QString& text)
    {
        // Returns the first match, or nullptr. Callers click the result directly, so a missing
        // widget crashes the test rather than failing it.
        for (W* widget : shown<W>())
            if (widget->text() == text)
                return widget;
        return nullptr;
    }
    QStringList labelTexts()
    {
        QStringList texts;
        for (QLabel* label : shown<QLabel>())
            texts << label->text();
        return texts;
    }
    SegmentedControl* segmentedWith(const QString& firstTip)
    {
        // Controls with no segments are skipped, so segment(0) exists. A control matches when its
        // first segment's tooltip or text equals `firstTip`.
        for (SegmentedControl* control : shown<SegmentedControl>())
            if (control->count() > 0 &&
                (control->segment(0)->toolTip() == firstTip || control->segment(0)->text() == firstTip))
                return control;
        return nullptr;
    }
    // Dereferences the selection, so a panel must be selected.
    Panel selectedPanel() { return *view->canvas().selection().selectedPanelModel(); }

    test::EditorControlsHooks controls;
    // Declared after `controls`, so `controls` exists before the bar's constructor takes the view
    // and settings.
    PropertyBar bar{*view, settings};
    std::vector<EditorCommand> commands;
};

TEST_F(BarCanvas, ShowsWhatTheCanvasWorksOn)
{
    struct Case {
        const char* name;
        std::function<void()> setUp;
        BarContent content;
        bool hidden;
        const char* someLabel;
    };
    const barcontent::Style arrows{{AnnotationKind::arrow}};
    const Case cases[] = {
        {"nothing selected", [] {}, barcontent::Document{}, false, "Sfondo"},
        {"a panel", [this] { view->canvas().setSelectedPanel(panelID(0)); }, barcontent::Panel{}, false,
         "Pannello 1 di 1"},
        {"a crop of the panel", [this] { view->canvas().setTool(Tool::crop); }, barcontent::Crop{}, false, "Ritaglio"},
        {"the crop ended", [this] { bar.shownRows<CropRows>()->cancelCrop(); }, barcontent::Document{}, false,
         "Sfondo"},
        {"a drawing tool", [this] { view->canvas().setTool(Tool::arrow); }, arrows, false, nullptr},
        // Hidden, the bar keeps the rows it showed last.
        {"a tool without style", [this] { view->canvas().setTool(Tool::ocr); }, arrows, true, nullptr},
        {"a panel again",
         [this] {
             view->canvas().setTool(Tool::select);
             view->canvas().setSelectedPanel(panelID(0));
         },
         barcontent::Panel{}, false, "Pannello 1 di 1"},
    };
    // The cases run in order, each starting from the state the one before left. "the crop ended"
    // cancels the crop started just before it, and "a panel again" must return to the select tool
    // before selecting.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        bar.refresh();
        EXPECT_EQ(bar.content(), c.content);
        EXPECT_EQ(bar.isHidden(), c.hidden);
        // A null label skips the label check, as for the tool rows.
        if (c.someLabel) {
            EXPECT_TRUE(labelTexts().contains(QString::fromUtf8(c.someLabel))) << labelTexts().join(u'|').toStdString();
        }
    }
}

TEST_F(BarCanvas, CropBarShowsTheTruncatedSizeAndTheRememberedProportion)
{
    // The proportion is remembered in the sessions before the crop starts, and the crop's only
    // popup shows it.
    view->canvas().sessions().setCropAspect(CropAspect::sixteenNine);
    view->canvas().setSelectedPanel(panelID(0));
    view->canvas().setTool(Tool::crop);
    ASSERT_EQ(bar.content(), BarContent(barcontent::Crop{}));
    const QList<QComboBox*> popups = shown<QComboBox>();
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups[0]->currentText(), u"16:9"_s);

    // The shown size truncates: 250.99 × 120.5 reads "250 × 120", where rounding would give 251.
    // "Immagine intera" then spans the fixture's 400×300 image.
    view->canvas().sessions().setCropRect(Rect{10.9, 0, 250.99, 120.5});
    EXPECT_EQ(bar.shownRows<CropRows>()->sizeLabel()->text(), u"250 × 120 px"_s);
    withText<QPushButton>(u"Immagine intera"_s)->click();
    EXPECT_EQ(bar.shownRows<CropRows>()->sizeLabel()->text(), u"400 × 300 px"_s);

    // Return is the canvas's: "Applica" never takes it.
    QPushButton* apply = withText<QPushButton>(u"Applica"_s);
    EXPECT_FALSE(apply->isDefault());
    EXPECT_FALSE(apply->autoDefault());

    // setCurrentIndex does not emit activated, so the test emits it as a user's pick would; index
    // 3 is 4:3.
    popups[0]->setCurrentIndex(3);
    emit popups[0]->activated(3);
    EXPECT_EQ(view->canvas().sessions().cropAspect(), CropAspect::fourThree);

    view->canvas().sessions().setCropRect(Rect{0, 0, 200, 150});
    apply->click();
    EXPECT_NE(bar.content(), BarContent(barcontent::Crop{}));
    EXPECT_EQ(editor().model().panels[0].crop, (Rect{0, 0, 200, 150}));
    EXPECT_EQ(undoNames(), std::vector<QString>{u"Ritaglia"_s});
}

TEST_F(BarCanvas, PanelRowsFollowTheSelectedPanelWithoutRebuilding)
{
    addPanels(2);
    view->canvas().setSelectedPanel(panelID(1));
    // Numbers count from 1 over the fixture's panel plus the two added: index 1 of three reads
    // "Pannello 2 di 3".
    EXPECT_TRUE(labelTexts().contains(u"Pannello 2 di 3"_s));
    const std::vector<QWidget*> rows = bar.rowWidgets();
    view->canvas().setSelectedPanel(panelID(0));
    EXPECT_TRUE(labelTexts().contains(u"Pannello 1 di 3"_s));
    // The same row widgets stay, so selecting another panel updates the rows in place.
    EXPECT_EQ(bar.rowWidgets(), rows);
    EXPECT_TRUE(withText<QPushButton>(u"Rimuovi"_s)->isEnabled());

    withText<QPushButton>(u"Rimuovi"_s)->click();
    // "Rimuovi" removed the selected panel, taking three panels to two in one step.
    ASSERT_EQ(editor().model().panels.size(), 2u);
    EXPECT_EQ(undoNames(), std::vector<QString>{u"Rimuovi pannello"_s});

    QToolButton* rotate = nullptr;
    view->canvas().setSelectedPanel(panelID(0));
    for (QToolButton* button : shown<QToolButton>())
        if (button->toolTip().startsWith(u"Ruota a sinistra"_s))
            rotate = button;
    ASSERT_NE(rotate, nullptr);
    EXPECT_EQ(rotate->toolTip(), u"Ruota a sinistra (Ctrl+Alt+L)"_s);
    EXPECT_FALSE(rotate->icon().isNull());
    rotate->click();
    // Rotating goes out as an editor command; the bar does not change the model itself.
    EXPECT_EQ(commands, std::vector{EditorCommand::rotateLeft});
}

TEST_F(BarCanvas, PanelControlsAppearOnlyWhereThePanelHasSomethingForThem)
{
    view->canvas().setSelectedPanel(panelID(0));
    // Every lookup is dereferenced, so all four widgets must exist even while hidden or disabled.
    const auto controls = [this] {
        struct {
            bool removeEnabled, restoreEnabled, cutMarkShown, cursorShown;
        } s{withText<QPushButton>(u"Rimuovi"_s)->isEnabled(),
            withText<QPushButton>(u"Ripristina strisce"_s)->isEnabled(), !segmentedWith(u"Fulmine"_s)->isHidden(),
            !withText<ClosureCheckbox>(u"Cursore"_s)->isHidden()};
        return s;
    };
    auto plain = controls();
    EXPECT_FALSE(plain.removeEnabled); // the last panel stays
    EXPECT_FALSE(plain.restoreEnabled);
    EXPECT_FALSE(plain.cutMarkShown);
    EXPECT_FALSE(plain.cursorShown);
    EXPECT_TRUE(withText<ClosureCheckbox>(u"Clic"_s)->isHidden());

    const QUuid id = panelID(0);
    // Gives the panel a removed strip and a cursor, so the strip, cut-mark and cursor controls
    // have something to act on. resetHistory keeps this step out of the undo names.
    document.change(u"Prepara"_s, [id](DocumentModel& doc) {
        Panel& panel = *findPanel(doc, id);
        panel.removedStrips.push_back(RemovedStrip{.axis = RemovedStrip::Axis::rows, .lower = 100, .upper = 150});
        panel.cursor = CursorElement{.position = {10, 10}, .imageID = uuid(99), .hotspot = {}};
    });
    document.resetHistory();
    bar.refresh();
    auto rich = controls();
    EXPECT_TRUE(rich.restoreEnabled);
    EXPECT_TRUE(rich.cutMarkShown);
    EXPECT_TRUE(rich.cursorShown);

    withText<ClosureCheckbox>(u"Clic"_s)->click();
    EXPECT_TRUE(selectedPanel().cursor->showsClick);
    segmentedWith(u"Fulmine"_s)->segment(1)->click();
    EXPECT_EQ(editor().model().cutMark, CutMark::zigzag);
    withText<QPushButton>(u"Ripristina strisce"_s)->click();
    EXPECT_TRUE(selectedPanel().removedStrips.empty());
    // Newest first: the three clicks above appear in reverse order.
    EXPECT_EQ(undoNames(),
              (std::vector<QString>{u"Ripristina strisce"_s, u"Cambia segno del taglio"_s, u"Mostra il clic"_s}));
}

TEST_F(BarCanvas, TypingACaptionIsOneStep)
{
    view->canvas().setSelectedPanel(panelID(0));
    QLineEdit* caption = focusedCaption();
    // Each keystroke changes the model at once; Return closes the typing as a single undo step.
    QTest::keyClicks(caption, u"Passo uno"_s);
    EXPECT_EQ(selectedPanel().caption, u"Passo uno"_s);
    QTest::keyClick(caption, Qt::Key_Return);
    EXPECT_EQ(undoNames(), std::vector<QString>{u"Cambia didascalia"_s});

    // Emptying the field takes the caption away.
    caption->selectAll();
    // With the whole text selected, Delete empties the field, and an empty caption is stored as
    // nullopt.
    QTest::keyClick(caption, Qt::Key_Delete);
    QTest::keyClick(caption, Qt::Key_Return);
    EXPECT_EQ(selectedPanel().caption, std::nullopt);
}

TEST_F(BarCanvas, ACaptionBeingTypedSurvivesOtherEditsMeanwhile)
{
    view->canvas().setSelectedPanel(panelID(0));
    QLineEdit* caption = focusedCaption();
    QTest::keyClicks(caption, u"Ab"_s);

    // Other edits while the field is being typed in: a command and a control of the bar.
    document.change(u"Ruota a destra"_s, [](DocumentModel& doc) { doc.panels[0].orientation.quarterTurns += 1; });
    EXPECT_EQ(selectedPanel().caption, u"Ab"_s);
    view->canvas().changeDocument(u"Cambia margine"_s, false, [](DocumentModel& doc) { doc.padding = 30; });
    EXPECT_EQ(selectedPanel().caption, u"Ab"_s);

    QTest::keyClicks(caption, u"c"_s);
    EXPECT_EQ(selectedPanel().caption, u"Abc"_s);
    // Undo, as the window does it: the typing so far becomes a step, which is taken back …
    view->canvas().endContinuousChange();
    view->canvas().undo();
    EXPECT_EQ(selectedPanel().caption, u"Ab"_s);
    QTest::keyClick(caption, Qt::Key_Return);
    // … but leaving the field stores what it shows.
    EXPECT_EQ(caption->text(), u"Abc"_s);
    EXPECT_EQ(selectedPanel().caption, u"Abc"_s);
    EXPECT_EQ(editor().model().padding, 30);
}

TEST_F(BarCanvas, ACaptionStaysWithThePanelItWasTypedFor)
{
    addPanels(1);
    view->canvas().setSelectedPanel(panelID(0));
    QLineEdit* caption = focusedCaption();
    QTest::keyClicks(caption, u"Primo"_s);
    // Selecting another panel stores "Primo" on the first panel and empties the field for the
    // second.
    view->canvas().setSelectedPanel(panelID(1));
    EXPECT_EQ(editor().model().panels[0].caption, u"Primo"_s);
    EXPECT_EQ(editor().model().panels[1].caption, std::nullopt);
    EXPECT_EQ(caption->text(), QString());
    QTest::keyClicks(caption, u"Secondo"_s);
    QTest::keyClick(caption, Qt::Key_Return);
    EXPECT_EQ(editor().model().panels[0].caption, u"Primo"_s);
    EXPECT_EQ(editor().model().panels[1].caption, u"Secondo"_s);
    // One step for each panel's caption.
    EXPECT_EQ(undoNames(), (std::vector<QString>{u"Cambia didascalia"_s, u"Cambia didascalia"_s}));
}

TEST_F(BarCanvas, DocumentRowsEditTheDocumentAndFollowThePalette)
{
    // Tooltips of the swatches marked selected; a colour swatch's tooltip is its hex string.
    const auto selectedSwatches = [this] {
        QStringList tips;
        for (SwatchButton* swatch : shown<SwatchButton>())
            if (swatch->isSelected())
                tips << swatch->toolTip();
        return tips;
    };
    // The fixture's background starts transparent.
    EXPECT_EQ(selectedSwatches(), QStringList{u"Trasparente"_s});
    const RGBAColor fourth = Palette::standard()[3];
    for (SwatchButton* swatch : shown<SwatchButton>())
        if (swatch->color() == fourth)
            QTest::mouseClick(swatch, Qt::LeftButton);
    EXPECT_EQ(editor().model().background, CanvasBackground{ColorBackground{fourth}});
    EXPECT_EQ(selectedSwatches(), QStringList{fourth.hexString()});

    // A drag of "Margine" is one step; refreshes meanwhile leave the knob alone.
    ClosureSlider* margin = nullptr;
    for (ClosureSlider* slider : shown<ClosureSlider>())
        if (slider->toolTip() == u"Margine"_s)
            margin = slider;
    ASSERT_NE(margin, nullptr);
    // While the slider is down, the values form one continuous change: three values make a single
    // "Cambia margine" step.
    margin->setSliderDown(true);
    for (const int value : {10, 20, 40})
        margin->setValue(value * int(ValueSlider::ticksPerUnit));
    EXPECT_EQ(editor().model().padding, 40);
    EXPECT_EQ(margin->valueLabel()->text(), u"40"_s);
    margin->setSliderDown(false);

    segmentedWith(u"In colonna (uno sotto l'altro)"_s)->segment(2)->click();
    EXPECT_EQ(editor().model().layout.mode, PanelLayout::Mode::grid);
    EXPECT_EQ(undoNames(), (std::vector<QString>{u"Cambia disposizione"_s, u"Cambia margine"_s, u"Cambia sfondo"_s}));

    // A new palette rebuilds the swatches in its colours.
    Palette mine = Palette::standard();
    mine[3] = RGBAColor::hex("#0A0B0C");
    // Setting the palette rebuilds the swatches while the bar keeps showing the document rows.
    settings.set(setting::palette, mine);
    QStringList tips;
    for (SwatchButton* swatch : shown<SwatchButton>())
        tips << swatch->toolTip();
    EXPECT_TRUE(tips.contains(u"#0A0B0C"_s));
    EXPECT_FALSE(tips.contains(fourth.hexString()));
    EXPECT_EQ(bar.content(), BarContent(barcontent::Document{}));

    withText<QPushButton>(u"Riordina"_s)->click();
    EXPECT_EQ(commands, std::vector{EditorCommand::arrangePanels});
}

TEST_F(BarCanvas, UpdatingAPresetNeedsAKindWithASelectedPreset)
{
    StylePresetLibrary library;
    // Only arrows have a saved preset.
    library.save(Style::defaults(AnnotationKind::arrow), u"Rossa"_s, AnnotationKind::arrow);
    settings.set(setting::stylePresets, library);
    struct Case {
        QVariant kind;
        bool enabled;
    };
    // Only the string naming a kind with a preset enables updating. A kind without one, an unknown
    // name, an int and an empty variant all disable it.
    const Case cases[] = {
        {QVariant(u"arrow"_s), true},
        {QVariant(u"rectangle"_s), false},
        {QVariant(u"nessuno"_s), false},
        {QVariant(3), false},
        {QVariant(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.toString().toStdString());
        EXPECT_EQ(bar.canUpdateStylePreset(c.kind), c.enabled);
    }
}

} // namespace
