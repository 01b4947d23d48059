// The editor's top bar, offscreen: presses on tools, indicators and actions reach the
// owner's callbacks, the row fits the window width, and the menus carry what they offer.

#include "app/editor/window/EditorToolbar.h"
#include "app/editor/window/BarIndicator.h"
#include "app/editor/window/ToolButton.h"
#include "app/support/DefaultsStore.h"
#include "app/support/EditorSettings.h"
#include "app/support/Settings.h"
#include "app/support/StyleSettings.h"

#include "ToolbarTools.h"
#include "support/EditorControlsHooks.h"
#include "support/TestClipboard.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlix;
using vorlix::test::toolbarToolsFrom;

namespace {

// Each test builds its bar through toolbar(), which points the bar at `owner`; the owner's
// select-tool hook only records into `chosen`, and tests set its other hooks to record commands,
// adds, zooms and colour copies.
struct EditorToolbarTest : testing::Test {
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    std::vector<Tool> chosen;
    test::EditorControlsHooks owner;

    std::unique_ptr<EditorToolbar> toolbar(bool labels = false)
    {
        // The label setting is written before the bar is constructed, so the constructor can
        // already see it; later switches go through setShowsLabels.
        settings.set(setting::toolbarShowsLabels, labels);
        auto bar = std::make_unique<EditorToolbar>(settings, test::clipboard());
        // The hook records the request and does not call setActiveTool, so the bar's active tool
        // changes only when a test sets it.
        owner.onSelectTool = [this](Tool tool) { chosen.push_back(tool); };
        bar->setOwner(&owner);
        return bar;
    }

    static void move(QWidget* widget, QPoint to)
    {
        // Left is held in the buttons while the changed button is none, so the widget sees a move
        // during a press, as in a drag, not a hover.
        QMouseEvent event(QEvent::MouseMove, QPointF(to), QPointF(widget->mapToGlobal(to)), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    // Presses at `from`, moves through `path` and releases at the last point.
    static void press(QWidget* widget, QPoint from, std::vector<QPoint> path = {})
    {
        QTest::mousePress(widget, Qt::LeftButton, {}, from);
        for (const QPoint to : path)
            move(widget, to);
        // Releasing at the path's last point lets a path that ends off the button release outside
        // it.
        QTest::mouseRelease(widget, Qt::LeftButton, {}, path.empty() ? from : path.back());
    }

    // Matches the title shown under the icon; returns null when no button has that title.
    static ToolButton* button(const EditorToolbar& bar, const QString& title)
    {
        for (ToolButton* b : bar.allButtons())
            if (b->title() == title)
                return b;
        return nullptr;
    }

    // Compares the whole text, shortcut included after a tab, as in "Contagocce\tI".
    static QAction* action(QMenu& menu, const QString& text)
    {
        for (QAction* a : menu.actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
};

// Where the last group (the utilities) begins in bar order.
std::size_t lastGroupStart() { return toolCount - toolGroups().back().tools.size(); }

// The window width that shows the first `count` tools in bar order and "Altri".
double widthShowing(const EditorToolbar& bar, std::size_t count)
{
    // Rebuilds the row from the bar's own metrics: Altri's width, each tool's width, and a
    // separator wherever two neighbouring tools belong to different groups.
    const ToolbarMetrics m = bar.metrics();
    const auto tools = toolbarTools();
    double room = m.moreButtonWidth;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && toolRow(tools[i - 1]).group != toolRow(tools[i]).group)
            room += m.separatorWidths[std::size_t(toolRow(tools[i]).group) - 1];
        room += m.toolWidths[i];
    }
    // Turns the room the row needs into the window width that gives it that room.
    return bar.windowWidth(room);
}

} // namespace

TEST_F(EditorToolbarTest, ButtonsInCreationOrder)
{
    const auto bar = toolbar(true);
    // toolCount tool buttons, then Altri, the six action buttons and Azioni: eight titles after
    // the tools.
    ASSERT_EQ(bar->allButtons().size(), toolCount + 1 + 6 + 1);
    QStringList titles;
    for (std::size_t i = toolCount; i < bar->allButtons().size(); ++i)
        titles << bar->allButtons()[i]->title();
    EXPECT_EQ(titles,
              (QStringList{"Altri", "Aggiungi", "Copia", "Trascina", "Condividi", "Leggio", "Esporta", "Azioni"}));
    EXPECT_EQ(bar->toolButton(Tool::arrow)->toolTip(), QStringLiteral("Freccia (A)"));
    // With labels a tool is 42 × 48; once labels are off, every button, actions included, is 40 ×
    // 36.
    EXPECT_EQ(bar->toolButton(Tool::ocr)->size(), QSize(42, 48));
    // A fresh bar marks select as the active tool.
    EXPECT_TRUE(bar->toolButton(Tool::select)->isActive());

    bar->setShowsLabels(false);
    for (ToolButton* b : bar->allButtons())
        EXPECT_EQ(b->size(), QSize(40, 36)) << b->title().toStdString();
}

// Each control of the bar reads differently: the eyedropper is "Contagocce", beside the
// indicator of the colour under the pointer, "Colore".
TEST_F(EditorToolbarTest, NoTwoControlsOfTheBarShareALabel)
{
    const auto bar = toolbar(true);
    // The two indicators' captions join the button titles, so a clash such as "Colore" against a
    // button title would be counted.
    QStringList labels{bar->colorIndicator()->caption(), bar->zoomIndicator()->caption()};
    for (const ToolButton* button : bar->allButtons())
        labels << button->title();
    for (const QString& label : labels)
        EXPECT_EQ(labels.count(label), 1) << label.toStdString();
    EXPECT_EQ(bar->toolButton(Tool::colorPicker)->title(), QStringLiteral("Contagocce"));
}

TEST_F(EditorToolbarTest, PressSelectsAToolOnlyAsAClick)
{
    const auto bar = toolbar();
    ToolButton* arrow = bar->toolButton(Tool::arrow);

    // The click asks the owner for arrow, but activeTool stays select because the hook only
    // records.
    press(arrow, {20, 16});
    EXPECT_EQ(chosen, std::vector{Tool::arrow});
    EXPECT_EQ(bar->activeTool(), Tool::select) << "the owner makes the tool current";

    press(arrow, {20, 16}, {{23, 16}});
    EXPECT_EQ(chosen.size(), 2u) << "3 points is still a click";

    // (22,19) is 2 across and 3 down, about 3.6 points from the press, past the 3-point limit.
    press(arrow, {20, 16}, {{22, 19}}); // just over 3 points: a window drag
    EXPECT_EQ(chosen.size(), 2u);
    // After the drag the button no longer shows as pressed.
    EXPECT_FALSE(arrow->isPressed());

    press(arrow, {20, 16}, {{21, 16}, {60, 16}}); // released outside
    EXPECT_EQ(chosen.size(), 2u);

    press(arrow, {1, 34}); // in the gap under the icon: the bar's, not the button's
    EXPECT_FALSE(arrow->isPressed());
    EXPECT_EQ(chosen.size(), 2u);

    // setActiveTool moves the active mark from select to arrow.
    bar->setActiveTool(Tool::arrow);
    EXPECT_TRUE(arrow->isActive());
    EXPECT_FALSE(bar->toolButton(Tool::select)->isActive());
}

TEST_F(EditorToolbarTest, RowFitsTheWindow)
{
    for (const bool labels : {false, true}) {
        SCOPED_TRACE(labels ? "with labels" : "without labels");
        const auto bar = toolbar(labels);
        // `wide` is the window width whose room holds every tool.
        const double wide = bar->windowWidth(bar->allToolsWidth());
        bar->fitTools(wide);
        EXPECT_TRUE(bar->hiddenTools().empty());
        EXPECT_TRUE(bar->moreButton()->isHidden());

        // The last tool goes first (with the one before it when it is narrower than "Altri").
        bar->fitTools(wide - 1);
        ASSERT_FALSE(bar->hiddenTools().empty());
        // The hidden tools always form a tail of bar order, starting at toolCount minus how many
        // are hidden.
        EXPECT_EQ(bar->hiddenTools(), toolbarToolsFrom(toolCount - bar->hiddenTools().size()));
        EXPECT_LE(bar->hiddenTools().size(), 2u);
        EXPECT_TRUE(bar->toolButton(toolbarTools()[toolCount - 1])->isHidden());
        EXPECT_FALSE(bar->toolButton(toolbarTools()[toolCount - 3])->isHidden());
        EXPECT_FALSE(bar->moreButton()->isHidden());

        // Down to the effects: the utilities' group, separator and all, goes.
        const std::size_t utilities = lastGroupStart();
        // Room for every tool before the utilities, plus Altri.
        bar->fitTools(widthShowing(*bar, utilities));
        EXPECT_EQ(bar->hiddenTools(), toolbarToolsFrom(utilities));
        // The group is checked through the button's parent: the utilities' container is hidden
        // while the effects' container stays shown.
        EXPECT_TRUE(bar->toolButton(toolbarTools()[utilities])->parentWidget()->isHidden());
        EXPECT_FALSE(bar->toolButton(toolbarTools()[utilities - 1])->parentWidget()->isHidden());
        EXPECT_FALSE(bar->colorIndicator()->isHidden());

        // At the bar's minimum width only the first four tools stay, and the colour indicator goes
        // too; widening to `wide` brings it back.
        bar->fitTools(bar->minimumWidth());
        EXPECT_EQ(bar->hiddenTools(), toolbarToolsFrom(4));
        EXPECT_TRUE(bar->colorIndicator()->isHidden());

        bar->fitTools(wide);
        EXPECT_FALSE(bar->colorIndicator()->isHidden());
    }
}

TEST_F(EditorToolbarTest, OverflowMenuListsHiddenToolsByGroup)
{
    // The last tool of the effects and every utility go.
    const auto bar = toolbar();
    // One less than where the utilities begin, so the last effect hides along with every utility.
    const std::size_t shown = lastGroupStart() - 1;
    bar->fitTools(widthShowing(*bar, shown));
    ASSERT_EQ(bar->hiddenTools(), toolbarToolsFrom(shown));
    // The color picker is hidden, so Altri shows as active in its place.
    bar->setActiveTool(Tool::colorPicker);
    EXPECT_TRUE(bar->moreButton()->isActive());

    // One submenu per group with hidden tools: Effetti holding its single hidden tool, Utilità
    // holding the whole group.
    const auto menu = bar->makeOverflowMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Effetti"));
    ASSERT_EQ(menu->actions()[0]->menu()->actions().size(), 1);
    QMenu* utilities = menu->actions()[1]->menu();
    ASSERT_TRUE(utilities);
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Utilità"));
    ASSERT_EQ(utilities->actions().size(), qsizetype(toolGroups().back().tools.size()));
    QAction* picker = action(*utilities, "Contagocce\tI");
    QAction* ruler = action(*utilities, menuTitle(Tool::ruler));
    ASSERT_TRUE(picker && ruler);
    EXPECT_TRUE(picker->isChecked());
    EXPECT_FALSE(ruler->isChecked());

    // The menu already built follows the active tool: its check marks move without rebuilding it.
    bar->setActiveTool(Tool::ruler);
    EXPECT_FALSE(picker->isChecked());
    EXPECT_TRUE(ruler->isChecked());
    // The first utility in the menu is crop, and triggering it asks the owner for crop.
    utilities->actions()[0]->trigger();
    EXPECT_EQ(chosen, std::vector{Tool::crop});

    // Once the active tool is shown on the bar, Altri is no longer active.
    bar->setActiveTool(Tool::arrow);
    EXPECT_FALSE(bar->moreButton()->isActive());
}

TEST_F(EditorToolbarTest, ActionButtonsCallTheOwner)
{
    const auto bar = toolbar();
    std::vector<EditorCommand> commands;
    QWidget* addAnchor = nullptr;
    owner.onCommand = [&](EditorCommand command) { commands.push_back(command); };
    owner.onAdd = [&](QWidget* anchor) { addAnchor = anchor; };

    // Esporta and Copia send commands; Aggiungi goes to the add hook with its own button as anchor
    // instead, so only two commands are recorded.
    press(button(*bar, "Esporta"), {20, 16});
    press(button(*bar, "Aggiungi"), {20, 16});
    press(button(*bar, "Copia"), {20, 16});
    EXPECT_EQ(commands, (std::vector{EditorCommand::exportImage, EditorCommand::copyImage}));
    EXPECT_EQ(addAnchor, button(*bar, "Aggiungi"));

    // With no owner a press still runs, and no command is recorded.
    bar->setOwner(nullptr);
    press(button(*bar, "Esporta"), {20, 16}); // no owner: nothing happens
    EXPECT_EQ(commands.size(), 2u);
}

// In the narrowest window the actions are all in "Azioni", in bar order, and do there what
// their buttons do; the menus they open, open under "Azioni".
TEST_F(EditorToolbarTest, ActionsThatDoNotFitAreChosenFromTheirMenu)
{
    const auto bar = toolbar(true);
    std::vector<EditorCommand> commands;
    QWidget* addAnchor = nullptr;
    owner.onCommand = [&](EditorCommand command) { commands.push_back(command); };
    owner.onAdd = [&](QWidget* anchor) { addAnchor = anchor; };
    // At 150 no action button fits and labels are dropped, so every action is reached through
    // Azioni.
    bar->fitTools(150);
    ASSERT_EQ(bar->actionsShown(), 0u);
    EXPECT_FALSE(bar->actionsMenuButton()->isHidden());
    EXPECT_FALSE(bar->toolButton(Tool::select)->showsLabel());

    const auto menu = bar->makeActionsMenu();
    QStringList titles;
    for (const QAction* item : menu->actions())
        titles << item->text();
    EXPECT_EQ(titles, (QStringList{"Aggiungi", "Copia", "Trascina", "Condividi", "Leggio", "Esporta"}));
    // Triggered out of menu order; the commands arrive in trigger order, and Aggiungi's anchor is
    // the Azioni button, as the menu item has no widget of its own.
    action(*menu, "Esporta")->trigger();
    action(*menu, "Copia")->trigger();
    action(*menu, "Aggiungi")->trigger();
    EXPECT_EQ(commands, (std::vector{EditorCommand::exportImage, EditorCommand::copyImage}));
    EXPECT_EQ(addAnchor, bar->actionsMenuButton());

    // At full width every action is shown again, Azioni hides and labels return.
    bar->fitTools(bar->windowWidth(bar->allToolsWidth()));
    EXPECT_EQ(bar->actionsShown(), barActionCount);
    EXPECT_TRUE(bar->actionsMenuButton()->isHidden());
    EXPECT_TRUE(bar->toolButton(Tool::select)->showsLabel());
}

TEST_F(EditorToolbarTest, ZoomIndicatorAndMenu)
{
    const auto bar = toolbar();
    EXPECT_EQ(bar->zoomIndicator()->value(), QStringLiteral("100%"));
    // The indicator rounds to a whole percent: 1/3 reads 33%.
    bar->showZoom(1.0 / 3);
    EXPECT_EQ(bar->zoomIndicator()->value(), QStringLiteral("33%"));

    std::vector<std::optional<double>> zooms;
    owner.onZoomTo = [&](std::optional<double> level) { zooms.push_back(level); };
    const auto menu = bar->makeZoomMenu();
    // Ten entries with a separator second; "Adatta alla finestra" asks for nullopt, meaning fit,
    // and "150%" asks for 1.5.
    ASSERT_EQ(menu->actions().size(), 10);
    EXPECT_TRUE(menu->actions()[1]->isSeparator());
    action(*menu, "Adatta alla finestra")->trigger();
    action(*menu, "150%")->trigger();
    EXPECT_EQ(zooms, (std::vector<std::optional<double>>{std::nullopt, 1.5}));
    for (QAction* a : menu->actions())
        EXPECT_FALSE(a->isChecked());
}

TEST_F(EditorToolbarTest, ColorIndicatorWithoutColorCopiesTheCode)
{
    const auto bar = toolbar();
    int copies = 0;
    owner.onCopyColor = [&] { ++copies; };
    ColorIndicator* indicator = bar->colorIndicator();
    EXPECT_EQ(indicator->caption(), QStringLiteral("Colore"));

    // A click copies once; moving 4 points down makes it a window drag, so no copy follows.
    press(indicator, {27, 20});
    EXPECT_EQ(copies, 1);
    press(indicator, {27, 20}, {{27, 24}}); // a window drag, not a click
    EXPECT_EQ(copies, 1);

    // A colour replaces the caption with its hex code; nullopt restores "Colore".
    bar->showColor(RGBAColor::hex("#1E90FF"));
    EXPECT_EQ(indicator->caption(), RGBAColor::hex("#1E90FF").hexString());
    bar->showColor(std::nullopt);
    EXPECT_EQ(indicator->caption(), QStringLiteral("Colore"));
}

TEST_F(EditorToolbarTest, ColorMenuPutsTheColourInOneSlot)
{
    const auto bar = toolbar();
    const RGBAColor color = RGBAColor::hex("#1E90FF");
    const auto menu = bar->makeColorMenu(color);
    ASSERT_GE(menu->actions().size(), 5);
    // Entry 0 copies the hex form and entry 2 the OKLCH form.
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Copia ") + color.hexString());
    EXPECT_EQ(menu->actions()[2]->text(), QStringLiteral("Copia ") + color.oklchString());
    QAction* put = action(*menu, "Metti nella palette");
    ASSERT_TRUE(put && put->menu());
    // One entry per palette slot, ten in all.
    ASSERT_EQ(put->menu()->actions().size(), 10);

    int posted = 0;
    // Adds one only for paletteDidChange notifications, since the comparison is a bool.
    QObject::connect(&notifications, &NotificationCenter::posted,
                     [&](Notification notification) { posted += notification == setting::paletteDidChange; });
    // "Posizione 3" writes index 2 of the standard palette, leaves the other slots standard and
    // posts a single change.
    action(*put->menu(), "Posizione 3")->trigger();
    Palette expected = Palette::standard();
    expected[2] = color;
    EXPECT_EQ(settings.get(setting::palette), expected);
    EXPECT_EQ(posted, 1);
}
