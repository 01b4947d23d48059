/*
 * Tests the style preset pull-down: its title, the default names it offers, its menu for each
 * annotation kind, and the commands that apply, save, update, rename and delete presets kept in
 * the settings' preset library. `PresetFixture` shows a window so that dialogs have a parent, and
 * writes presets straight into the settings. It opens the menu by emitting `aboutToShow`, which is
 * what fills it. It answers the dialog by filling in the line edit and clicking one of its two
 * buttons. `lines` flattens a menu, including its submenus, into text, so whole menus can be
 * compared at once.
 */
#include "app/editor/inspectors/StylePresetMenu.h"
#include "app/support/StyleSettings.h"

#include "../canvas/CanvasFixture.h"

#include "app/support/Beeper.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vorlix {
namespace {

using enum AnnotationKind;

// Arrow defaults with only the width changed, so presets differ by width alone: `storePresets`
// gives the i-th name a width of i+1.
Style styleWidth(double width)
{
    Style style = Style::defaults(arrow);
    style.lineWidth = width;
    return style;
}

// The canvas drawing arrows, its bar's preset pull-down, and the window dialogs open on.
struct PresetFixture : test::CanvasFixture {
    explicit PresetFixture(Tool tool = Tool::arrow)
    {
        view.canvas().setTool(tool);
        window.show();
    }

    // Reads the library, appends the given presets to those of the kind, sets the selection and
    // writes the library back. With an empty name list, it only changes which preset is selected.
    void storePresets(AnnotationKind kind, const QStringList& names, std::optional<std::int64_t> selected)
    {
        StylePresetLibrary library = settings.get(setting::stylePresets);
        for (int i = 0; i < names.size(); ++i)
            library.save(styleWidth(i + 1), names[i], kind);
        library.select(selected, kind);
        settings.set(setting::stylePresets, library);
    }
    std::vector<StylePreset> presets(AnnotationKind kind = arrow) const
    {
        return settings.get(setting::stylePresets).presets(kind);
    }
    // The menu as the user sees it on opening: one line per item, "-" for a separator,
    // "(off)" after a disabled item, "[x]" before a checked one, submenus in brackets.
    static QStringList lines(const QMenu& menu)
    {
        QStringList out;
        for (QAction* action : menu.actions()) {
            if (action->isSeparator()) {
                out << u"-"_s;
                continue;
            }
            QString line = action->text();
            if (action->isChecked())
                line.prepend(u"[x] "_s);
            if (!action->isEnabled())
                line += u" (off)"_s;
            if (action->menu())
                line += u" ["_s + lines(*action->menu()).join(u", "_s) + u"]"_s;
            out << line;
        }
        return out;
    }
    QMenu& openedMenu(AnnotationKind kind)
    {
        // Each call builds a new pull-down. `QPointer` turns null if that button is deleted.
        popup = presetMenu.makePopup(kind);
        emit popup->menu()->aboutToShow();
        return *popup->menu();
    }
    // Searches depth-first through submenus and returns the first action whose text matches
    // exactly, including any tab and shortcut number.
    QAction* item(QMenu& menu, const QString& text)
    {
        for (QAction* action : menu.actions()) {
            if (action->text() == text)
                return action;
            if (action->menu())
                if (QAction* inner = item(*action->menu(), text))
                    return inner;
        }
        return nullptr;
    }
    // Returns the first dialog under the window. `answer` deletes a finished dialog, so later
    // calls find none.
    QDialog* dialog() { return window.findChild<QDialog*>(); }
    void answer(const std::optional<QString>& text)
    {
        QDialog* d = dialog();
        ASSERT_NE(d, nullptr);
        if (text)
            d->findChild<QLineEdit*>()->setText(*text);
        // The confirming button comes first, "Annulla" second.
        const QList<QPushButton*> buttons = d->findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 2);
        buttons[text ? 0 : 1]->click();
        // Runs the deferred deletion of the closed dialog, so that `dialog()` no longer finds it.
        test::runDeferredDeletes();
    }
    QStringList dialogTexts()
    {
        QStringList texts;
        for (QLabel* label : dialog()->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    }

    QWidget window;
    StylePresetMenu presetMenu{&view, settings, &window};
    QPointer<QToolButton> popup;
};

TEST(StylePresetMenu, TitleNamesTheSelectedPresetAndSaysWhenTheStyleDiffers)
{
    StylePresetLibrary library;
    library.save(styleWidth(2), u"Sottile"_s, arrow);
    library.save(styleWidth(8), u"Spessa"_s, arrow);
    struct Case {
        std::optional<std::int64_t> selected;
        std::optional<Style> edited;
        QString expected;
    };
    // No selection gives the plain title. A selected preset whose style matches the edited one
    // gives its name. A differing style adds "(modificato)". No edited style gives the name alone.
    const Case cases[] = {
        {std::nullopt, styleWidth(2), u"Preset"_s},
        {0, styleWidth(2), u"Sottile"_s},
        {0, styleWidth(3), u"Sottile (modificato)"_s},
        {1, std::nullopt, u"Spessa"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        library.select(c.selected, arrow);
        EXPECT_EQ(presetTitle(library, arrow, c.edited), c.expected);
    }
    // The library holds arrow presets only, so a line asks about an empty set and gets the plain
    // title.
    EXPECT_EQ(presetTitle(library, line, styleWidth(8)), u"Preset"_s); // presets are per kind
}

TEST(StylePresetMenu, NewPresetsAreOfferedTheKindsNameAndTheNextNumber)
{
    // The number given is how many presets already exist, so 3 existing arrow presets offer
    // "Freccia 4".
    EXPECT_EQ(defaultPresetName(arrow, 3), u"Freccia 4"_s);
    EXPECT_EQ(defaultPresetName(pencil, 0), u"Tratto a mano 1"_s);
}

TEST(StylePresetMenu, MenuListsPresetsTextStylesAndCommands)
{
    struct Case {
        AnnotationKind kind;
        QStringList stored;
        std::optional<std::int64_t> selected;
        QStringList expected;
    };
    // Presets are listed with their shortcut numbers 1, 2, 3, and the selected one is checked.
    // Text and callout kinds also get the disabled "Stili pronti" header with indented text
    // styles. "Aggiorna" is disabled with nothing selected, and the rename and delete submenus
    // appear only when presets exist.
    const Case cases[] = {
        {arrow, {}, std::nullopt, {u"Salva lo stile attuale…"_s, u"Aggiorna lo stile attuale (off)"_s}},
        {text,
         {},
         std::nullopt,
         {u"Stili pronti (off)"_s, u"    Titolo"_s, u"    Normale"_s, u"    Etichetta"_s, u"    Nota"_s,
          u"    Con contorno"_s, u"-"_s, u"Salva lo stile attuale…"_s, u"Aggiorna lo stile attuale (off)"_s}},
        {arrow,
         {u"Uno"_s, u"Due"_s, u"Tre"_s},
         1,
         {u"Uno\t1"_s, u"[x] Due\t2"_s, u"Tre\t3"_s, u"-"_s, u"Salva lo stile attuale…"_s,
          u"Aggiorna lo stile attuale"_s, u"Rinomina [Uno…, Due…, Tre…]"_s, u"Elimina [Uno, Due, Tre]"_s}},
        {callout,
         {u"Uno"_s},
         std::nullopt,
         {u"Uno\t1"_s, u"-"_s, u"Stili pronti (off)"_s, u"    Titolo"_s, u"    Normale"_s, u"    Etichetta"_s,
          u"    Nota"_s, u"    Con contorno"_s, u"-"_s, u"Salva lo stile attuale…"_s,
          u"Aggiorna lo stile attuale (off)"_s, u"Rinomina [Uno…]"_s, u"Elimina [Uno]"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.join(u" | "_s).toStdString());
        PresetFixture fixture;
        fixture.storePresets(c.kind, c.stored, c.selected);
        EXPECT_EQ(PresetFixture::lines(fixture.openedMenu(c.kind)), c.expected);
    }
}

TEST(StylePresetMenu, UpdateItemSaysWhichPresetItWouldChange)
{
    PresetFixture fixture;
    fixture.storePresets(arrow, {u"Uno"_s, u"Due"_s}, std::nullopt);
    QMenu& menu = fixture.openedMenu(arrow);
    EXPECT_EQ(fixture.item(menu, u"Aggiorna lo stile attuale"_s)->toolTip(),
              u"Prima scegli un preset: poi qui lo aggiorni con le impostazioni attuali"_s);
    // Selects the second stored preset, "Due", without adding any; the reopened menu names it in
    // the tooltip.
    fixture.storePresets(arrow, {}, 1);
    emit menu.aboutToShow();
    EXPECT_EQ(fixture.item(menu, u"Aggiorna lo stile attuale"_s)->toolTip(),
              u"Mette le impostazioni attuali nel preset «Due»"_s);
}

TEST(StylePresetMenu, MenuIsFilledAgainOnEveryOpening)
{
    PresetFixture fixture;
    QMenu& menu = fixture.openedMenu(arrow);
    // Stored after the menu was first filled, as another window would do it, so only a new opening
    // can show it.
    fixture.storePresets(arrow, {u"Da un'altra finestra"_s}, std::nullopt); // saved elsewhere
    emit menu.aboutToShow();
    EXPECT_NE(fixture.item(menu, u"Da un'altra finestra\t1"_s), nullptr);
    emit menu.aboutToShow();
    // After two more fillings and the deferred deletes, exactly two submenus remain, so the
    // submenus of earlier fillings are removed rather than piling up.
    test::runDeferredDeletes();
    EXPECT_EQ(menu.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly).size(),
              2); // one "Rinomina", one "Elimina"
}

TEST(StylePresetMenu, ChoosingAPresetAppliesItAndTheTitleFollowsTheStyle)
{
    PresetFixture fixture;
    fixture.storePresets(arrow, {u"Uno"_s, u"Due"_s, u"Tre"_s}, std::nullopt);
    QMenu& menu = fixture.openedMenu(arrow);
    EXPECT_EQ(fixture.popup->text(), u"Preset"_s);

    // Applying "Due" sets the arrow tool's width to 2. The title changes only once `refreshTitle`
    // runs.
    fixture.item(menu, u"Due\t2"_s)->trigger();
    EXPECT_EQ(fixture.view.canvas().style(arrow).lineWidth, 2);
    fixture.presetMenu.refreshTitle();
    EXPECT_EQ(fixture.popup->text(), u"Due"_s);

    fixture.view.canvas().styleEditing().changeStyle(u"Cambia spessore"_s, false, [](Style& s) { s.lineWidth = 7; });
    fixture.presetMenu.refreshTitle();
    EXPECT_EQ(fixture.popup->text(), u"Due (modificato)"_s);
    emit menu.aboutToShow();
    // Changing the style does not drop the selection; the preset stays checked.
    EXPECT_TRUE(fixture.item(menu, u"Due\t2"_s)->isChecked());
}

TEST(StylePresetMenu, TextStyleIsOneNamedStep)
{
    // With a text selected, the text style goes to that object rather than to a tool default.
    PresetFixture fixture(Tool::select);
    fixture.view.canvas().setSelection({test::uuid(12)}); // the text
    QMenu& menu = fixture.openedMenu(text);
    fixture.item(menu, u"    Nota"_s)->trigger();
    EXPECT_EQ(fixture.editor.history().undoActionName(), u"Stile Nota"_s);
    Style expected = Style::defaults(text);
    apply(TextPreset::note, expected);
    EXPECT_EQ(fixture.annotationAt(2).style.fontSize, expected.fontSize);
    fixture.editor.undo();
    // The text style was a single step: one undo empties the history.
    EXPECT_FALSE(fixture.editor.history().canUndo());
}

TEST(StylePresetMenu, SavingAsksForANameAndStoresTheCurrentStyle)
{
    PresetFixture fixture;
    fixture.storePresets(arrow, {u"Uno"_s, u"Due"_s, u"Tre"_s}, std::nullopt);
    fixture.view.canvas().styleEditing().changeStyle(u"Cambia spessore"_s, false, [](Style& s) { s.lineWidth = 9; });
    QMenu& menu = fixture.openedMenu(arrow);

    fixture.item(menu, u"Salva lo stile attuale…"_s)->trigger();
    ASSERT_NE(fixture.dialog(), nullptr);
    EXPECT_TRUE(fixture.dialogTexts().contains(u"Salva preset"_s));
    // Three arrow presets already exist, so the offered name is "Freccia 4".
    EXPECT_EQ(fixture.dialog()->findChild<QLineEdit*>()->text(), u"Freccia 4"_s);
    fixture.answer(std::nullopt);
    EXPECT_EQ(fixture.presets().size(), 3u);
    // Focus can only be checked when the window is active, so an inactive window passes.
    EXPECT_TRUE(fixture.view.hasFocus() || !fixture.view.isActiveWindow());

    fixture.item(menu, u"Salva lo stile attuale…"_s)->trigger();
    // Leading and trailing spaces are dropped. The new preset is appended with the current arrow
    // style, and the title then names it, so saving also selects it.
    fixture.answer(u"  Larga  "_s);
    ASSERT_EQ(fixture.presets().size(), 4u);
    EXPECT_EQ(fixture.presets()[3], (StylePreset{u"Larga"_s, fixture.view.canvas().style(arrow)}));
    EXPECT_EQ(fixture.popup->text(), u"Larga"_s);
}

TEST(StylePresetMenu, UpdatingWritesTheCurrentStyleIntoTheSelectedPreset)
{
    PresetFixture fixture;
    int beeps = 0;
    // Replaces the beep with a counter for as long as this object lives.
    Beeper::Override countBeeps{[&] { ++beeps; }};
    fixture.storePresets(arrow, {u"Uno"_s, u"Due"_s}, std::nullopt);
    QMenu& menu = fixture.openedMenu(arrow);

    // With no preset selected, updating only beeps and leaves every preset as it was.
    fixture.presetMenu.updateStylePreset(arrow); // nothing selected
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(fixture.presets()[1].style, styleWidth(2));

    fixture.item(menu, u"Due\t2"_s)->trigger();
    fixture.view.canvas().styleEditing().changeStyle(u"Cambia spessore"_s, false, [](Style& s) { s.lineWidth = 5; });
    emit menu.aboutToShow();
    fixture.item(menu, u"Aggiorna lo stile attuale"_s)->trigger();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(fixture.presets()[1].style, fixture.view.canvas().style(arrow));
    EXPECT_EQ(fixture.presets()[0].style, styleWidth(1));
    // The style now matches the updated preset again, so the title loses "(modificato)".
    EXPECT_EQ(fixture.popup->text(), u"Due"_s);
}

TEST(StylePresetMenu, RenamingKeepsTheKeyAndRefusesABadName)
{
    PresetFixture fixture;
    int beeps = 0;
    Beeper::Override countBeeps{[&] { ++beeps; }};
    fixture.storePresets(arrow, {u"Uno"_s, u"Due"_s, u"Tre"_s}, 2);
    QMenu& menu = fixture.openedMenu(arrow);

    fixture.item(menu, u"Tre…"_s)->trigger();
    ASSERT_NE(fixture.dialog(), nullptr);
    // The dialog names the preset's shortcut number; a rename keeps it.
    EXPECT_TRUE(fixture.dialogTexts().contains(u"Il nuovo nome del preset (il tasto 3 resta lo stesso)."_s));
    EXPECT_EQ(fixture.dialog()->findChild<QLineEdit*>()->text(), u"Tre"_s);
    fixture.answer(u"Terza"_s);
    EXPECT_EQ(fixture.presets()[2].name, u"Terza"_s);
    // The arrow tool still draws with the default style, which differs from the renamed preset's
    // width of 3.
    EXPECT_EQ(fixture.popup->text(), u"Terza (modificato)"_s); // the arrow tool is not drawing with it

    emit menu.aboutToShow();
    fixture.item(menu, u"Uno…"_s)->trigger();
    fixture.answer(u"Due"_s); // taken by another preset of the kind
    EXPECT_EQ(beeps, 1);
    // The refused rename beeps and leaves the name unchanged.
    EXPECT_EQ(fixture.presets()[0].name, u"Uno"_s);

    fixture.presetMenu.renameStylePreset(arrow, 3); // no such preset: no dialog
    EXPECT_EQ(fixture.dialog(), nullptr);
}

TEST(StylePresetMenu, DeletingNeedsNoConfirmation)
{
    PresetFixture fixture;
    fixture.storePresets(arrow, {u"Uno"_s, u"Due"_s}, 0);
    QMenu& menu = fixture.openedMenu(arrow);
    QMenu* remove = fixture.item(menu, u"Elimina"_s)->menu();
    ASSERT_NE(remove, nullptr);
    // Deletes the selected preset at once; afterwards nothing is selected, so the title falls back
    // to "Preset".
    fixture.item(*remove, u"Uno"_s)->trigger();
    ASSERT_EQ(fixture.presets().size(), 1u);
    EXPECT_EQ(fixture.presets()[0].name, u"Due"_s);
    EXPECT_EQ(fixture.dialog(), nullptr);
    EXPECT_EQ(fixture.popup->text(), u"Preset"_s);
}

} // namespace
} // namespace vorlix
