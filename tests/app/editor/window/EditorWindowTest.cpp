// The editor window as built by its constructor and shown: what its parts do together.
// The colour under the pointer reaches the toolbar's indicator and its menu; the label
// setting reaches every open window; a document opens with its whole canvas in view; the
// badges fade under the pointer; a crop drag past the edge scrolls; paste takes copied
// image files; copy in a cut-out with nothing left only beeps; the menu's "Condividi"
// opens at the toolbar's button; the bar gives every tool its room, keeps its controls
// apart and reachable in a tile of any width, and tools are chosen safely once its
// overflow menu has gone; "Taglia" takes a text along with the picture under it.

#include "app/editor/window/EditorWindow.h"
#include "../canvas/CanvasInput.h"
#include "ToolbarFaults.h"
#include "app/editor/canvas/CanvasView.h"
#include "app/editor/window/BarIndicator.h"
#include "app/editor/window/CanvasBadge.h"
#include "app/editor/window/EditorCommands.h"
#include "app/editor/window/EditorToolbar.h"
#include "app/editor/window/ToolButton.h"
#include "app/support/Beeper.h"
#include "app/support/DefaultsStore.h"
#include "app/support/EditorSettings.h"
#include "app/support/Settings.h"
#include "app/support/StyleSettings.h"
#include "core/document/DocumentAnnotations.h"
#include "support/EventLoopWaits.h"
#include "support/ImageFixtures.h"
#include "support/OutsidePictures.h"
#include "support/RecordingEditorHost.h"
#include "support/SavedProjects.h"
#include "support/ShownMenus.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace vorlix;
using namespace vorlix::test;
using namespace std::chrono_literals;

namespace {

QAction* item(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

struct EditorWindowTest : testing::Test, CanvasInput {
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    RecordingEditorHost host{settings};
    QTemporaryDir folder;
    int beeps = 0;
    Beeper::Override beeper{[this] { ++beeps; }};
    std::vector<std::unique_ptr<EditorWindow>> windows;

    EditorWindowTest() { closeMenus(); }
    ~EditorWindowTest() override
    {
        closeMenus();
        windows.clear();
        QGuiApplication::clipboard()->clear();
    }

    EditorWindow& open(const QImage& picture)
    {
        auto document = std::make_unique<ProjectDocument>(settings);
        document->addImage(test::admitted(pngOf(picture)), "png", 1.0, "Aggiungi immagine");
        document->resetHistory();
        windows.push_back(std::make_unique<EditorWindow>(std::move(document), settings, host,
                                                         [](ProjectDocument&, auto done) { done(std::nullopt); }));
        EditorWindow& window = *windows.back();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        processEventsFor(20ms);
        return window;
    }

    // As a tiling window manager shows one: the window gets the size of its tile, whatever
    // it asked for, before it is first exposed.
    EditorWindow& openInTile(const QImage& picture, QSize tile)
    {
        auto document = std::make_unique<ProjectDocument>(settings);
        document->addImage(test::admitted(pngOf(picture)), "png", 1.0, "Aggiungi immagine");
        windows.push_back(std::make_unique<EditorWindow>(std::move(document), settings, host,
                                                         [](ProjectDocument&, auto done) { done(std::nullopt); }));
        EditorWindow& window = *windows.back();
        window.show();
        window.windowHandle()->resize(tile);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        processEventsFor(20ms);
        return window;
    }

    EditorWindow& window() { return *windows.front(); }
    CanvasView& inputView() override { return window().canvas(); }
    // A canvas point counted from the picture's top-left corner.
    Point onPicture(double x, double y) { return canvasBounds(window().document().model()).origin + Point{x, y}; }
};

TEST_F(EditorWindowTest, TheColourUnderThePointerReachesTheIndicatorAndItsMenu)
{
    open(filledImage(300, 200, QColor(255, 128, 0)));
    ColorIndicator& indicator = *window().toolbar().colorIndicator();
    EXPECT_EQ(indicator.caption(), "Colore");

    hover(onPicture(150, 100));
    EXPECT_EQ(indicator.caption(), "#FF8000");
    EXPECT_EQ(indicator.color(), RGBAColor::hex("#FF8000"));

    QTest::mouseClick(&indicator, Qt::LeftButton);
    QMenu* menu = shownMenu();
    ASSERT_NE(menu, nullptr) << "a colour offers its menu";
    const RGBAColor orange = *indicator.color();
    for (const QString& code : {orange.hexString(), orange.rgbString(), orange.oklchString()})
        EXPECT_NE(item(*menu, "Copia " + code), nullptr) << code.toStdString();
    item(*menu, "Copia " + orange.rgbString())->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), orange.rgbString());

    QTest::mouseClick(&indicator, Qt::LeftButton);
    menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    QAction* slotItem = item(*menu, "Metti nella palette");
    ASSERT_TRUE(slotItem && slotItem->menu());
    int posted = 0;
    QObject::connect(&notifications, &NotificationCenter::posted,
                     [&](Notification notification) { posted += notification == setting::paletteDidChange; });
    const Palette before = settings.get(setting::palette).migratedToCurrentStandard();
    item(*slotItem->menu(), "Posizione 3")->trigger();
    Palette expected = before;
    expected[2] = orange;
    EXPECT_EQ(settings.get(setting::palette).migratedToCurrentStandard(), expected);
    EXPECT_EQ(posted, 1);
    closeMenus();

    // Beyond the picture there is no colour: a click copies nothing and says so.
    hover(canvasBounds(window().document().model()).origin - Point{200, 200});
    EXPECT_EQ(indicator.caption(), "Colore");
    beeps = 0;
    QTest::mouseClick(&indicator, Qt::LeftButton);
    EXPECT_EQ(shownMenu(), nullptr);
    EXPECT_EQ(beeps, 1);
}

TEST_F(EditorWindowTest, TheToolbarLabelSettingReachesEveryOpenWindowAtOnce)
{
    EditorWindow& first = open(filledImage(300, 200, Qt::white));
    EditorWindow& second = open(filledImage(300, 200, Qt::white));
    const auto labelled = [](EditorWindow& window, bool shows) {
        const std::vector<ToolButton*>& buttons = window.toolbar().allButtons();
        return std::ranges::all_of(buttons, [shows](const ToolButton* b) { return b->showsLabel() == shows; });
    };
    ASSERT_TRUE(labelled(first, true) && labelled(second, true));
    const int labelledHeight = first.toolbar().height();

    settings.set(setting::toolbarShowsLabels, false);
    for (EditorWindow* window : {&first, &second}) {
        EXPECT_TRUE(labelled(*window, false));
        EXPECT_EQ(window->toolbar().toolButton(Tool::ocr)->size(), QSize(40, 36));
    }
    EXPECT_TRUE(waitUntil([&] { return first.toolbar().height() < labelledHeight; })) << "the bar gets lower";
    const int unlabelledMinimum = first.minimumWidth();

    settings.set(setting::toolbarShowsLabels, true);
    EXPECT_TRUE(labelled(first, true) && labelled(second, true));
    EXPECT_TRUE(waitUntil([&] { return first.minimumWidth() > unlabelledMinimum; }))
        << "the labelled tools need a wider window";
}

TEST_F(EditorWindowTest, ADocumentOpensWithItsWholeCanvasInViewWhenTheScreenHasRoom)
{
    struct Case {
        const char* name;
        QSize picture;
    };
    // The offscreen screen is 800 × 600: the second picture must shrink to fit.
    const Case cases[] = {{"fits", {500, 300}}, {"shrinks", {900, 500}}, {"strip", {300, 52}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorWindow& window = open(filledImage(c.picture.width(), c.picture.height(), Qt::darkCyan));
        const CanvasView& canvas = window.canvas();
        const double m = canvas.magnification();
        const Rect bounds = canvasBounds(window.document().model());
        const QSize viewport = canvas.viewport()->size();

        EXPECT_FALSE(canvas.horizontalScrollBar()->isVisible() || canvas.verticalScrollBar()->isVisible());
        EXPECT_TRUE(canvas.visibleRect().contains(bounds)) << "the whole canvas shows";
        EXPECT_GE(viewport.height(), std::max(int(std::ceil(bounds.height() * m)), 300))
            << "higher still where the property column needs it";
        EXPECT_GE(viewport.width(), bounds.width() * m + 56) << "with room beside it";
        const QRect area = window.screen()->availableGeometry().adjusted(30, 30, -30, -30);
        EXPECT_TRUE(area.contains(window.frameGeometry()))
            << "within the screen less 30 a side: " << window.frameGeometry().x() << ", " << window.frameGeometry().y()
            << ", " << window.frameGeometry().width() << " × " << window.frameGeometry().height();
        if (std::string(c.name) == "shrinks")
            EXPECT_LT(m, 1);
        else
            EXPECT_EQ(m, 1);
        windows.pop_back();
    }
}

TEST_F(EditorWindowTest, ABadgeFadesWhileThePointerIsOverIt)
{
    open(filledImage(600, 400, Qt::white));
    window().document().change("Cambia ombra", [](DocumentModel& m) { m.panelShadow = !m.panelShadow; });
    QCoreApplication::processEvents();
    std::vector<CanvasBadge*> badges;
    for (QWidget* child : window().findChildren<QWidget*>())
        if (auto* badge = dynamic_cast<CanvasBadge*>(child))
            badges.push_back(badge);
    ASSERT_EQ(badges.size(), 2u);
    for (CanvasBadge* badge : badges) {
        SCOPED_TRACE(badge->text().toStdString());
        ASSERT_TRUE(badge->isVisible());
        const QPoint over = window().canvas().viewport()->mapFrom(badge->parentWidget(), badge->geometry().center());
        hover(window().canvas().toCanvas(over));
        EXPECT_TRUE(badge->isHovered());
        EXPECT_EQ(badge->targetOpacity(), CanvasBadge::hoveredOpacity);
        for (CanvasBadge* other : badges)
            EXPECT_EQ(other->isHovered(), other == badge) << "only the badge under the pointer";
        hover(window().canvas().toCanvas(over + QPoint(0, 150)));
        EXPECT_FALSE(badge->isHovered());
        EXPECT_EQ(badge->targetOpacity(), 1);
    }
}

TEST_F(EditorWindowTest, ACropDraggedPastTheViewsEdgeScrollsTheView)
{
    open(filledImage(600, 400, Qt::gray));
    window().setZoom(3);
    CanvasView& canvas = window().canvas();
    canvas.canvas().setTool(Tool::crop);
    ASSERT_TRUE(canvas.canvas().session<CropSession>());
    canvas.canvas().sessions().setCropRect(Rect(20, 20, 100, 60));
    canvas.scrollVisibleOriginTo(onPicture(0, 0));
    const Point before = canvas.scrollGeometry().scrollPosition;

    press(onPicture(60, 40));
    moveTo(onPicture(70, 50));
    const QPointF below(canvas.viewport()->width() / 2.0, canvas.viewport()->height() + 30);
    moveToViewport(below);
    processEventsFor(400ms);
    EXPECT_GT(canvas.scrollGeometry().scrollPosition.y, before.y + 100) << "the view scrolls down";
    const Point under = canvas.toCanvas(below);
    sendAtViewport(QEvent::MouseButtonRelease, below, Qt::NoButton, {}, 16);
    const Rect moved = canvas.canvas().session<CropSession>()->rect();
    EXPECT_GT(moved.minY(), 20 + 100 / 3.0) << "and the crop rectangle follows the pointer into it";
    EXPECT_LT(std::abs(onPicture(0, moved.midY()).y - under.y), 2 * 40 / 3.0 + 1);
}

TEST_F(EditorWindowTest, PasteAddsCopiedImageFilesAsTheyAre)
{
    open(filledImage(300, 200, Qt::white));
    const QByteArray png = pngOf(filledImage(40, 30, Qt::red));
    const QString path = folder.filePath("rosso.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(png) == png.size());
    file.close();
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(path)});
    QGuiApplication::clipboard()->setMimeData(data.release());

    CanvasView& canvas = window().canvas();
    ASSERT_TRUE(canvas.canvas().clipboard().validateMenuItem(CanvasClipboard::EditAction::paste));
    canvas.canvas().clipboard().paste();
    EXPECT_EQ(beeps, 0);
    const DocumentModel& model = window().document().model();
    ASSERT_EQ(model.panels.size(), 2u);
    EXPECT_EQ(window().document().images().asset(model.panels.back().imageID)->data, png) << "the file's own bytes";
    EXPECT_EQ(window().document().editor().history().undoActionName(), "Aggiungi immagine");
}

TEST_F(EditorWindowTest, CopyInACutOutWithNothingLeftOnlyBeeps)
{
    open(filledImage(300, 200, Qt::white));
    CanvasView& canvas = window().canvas();
    canvas.canvas().setTool(Tool::cutOut);
    canvas.canvas().sessions().beginCutOut(Rect::fromQt(QRectF(QPointF(onPicture(20, 20).toQt()), QSizeF(100, 80))));
    ASSERT_TRUE(canvas.canvas().session<CutOutSession>());
    ASSERT_FALSE(canvas.canvas().session<CutOutSession>()->result()) << "a flat region leaves nothing";
    QGuiApplication::clipboard()->setText("prima");
    beeps = 0;

    canvas.canvas().clipboard().copy();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "prima") << "the whole picture is not copied instead";
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasImage());
}

// The title's mark and the badge on the canvas show an edit until undo, redo or a save
// brings the saved document back.
TEST_F(EditorWindowTest, TheWindowShowsItIsEditedUntilTheSavedDocumentIsBack)
{
    EditorWindow& w = open(filledImage(200, 120, Qt::darkCyan));
    const UnsavedBadge* badge = nullptr;
    for (QWidget* child : w.findChildren<QWidget*>()) // the badges have no meta-object of their own
        if (auto* unsaved = dynamic_cast<UnsavedBadge*>(child))
            badge = unsaved;
    ASSERT_TRUE(badge);
    const auto edited = [&] {
        EXPECT_EQ(badge->isHidden(), !w.isWindowModified()) << "the badge and the title agree";
        return w.isWindowModified();
    };
    const auto change = [&] {
        w.document().change(u"Cambia ombra"_s, [](DocumentModel& m) { m.panelShadow = !m.panelShadow; });
    };
    const QString path = folder.filePath(u"progetto.vorlix"_s);
    struct Step {
        const char* what;
        std::function<void()> act;
        bool edited;
    };
    const Step steps[] = {
        {"opened", [] {}, false},
        {"changed", change, true},
        {"undone", [&] { w.undo(); }, false},
        {"redone", [&] { w.redo(); }, true},
        {"saved", [&] { ASSERT_FALSE(savedAs(w.document(), path)); }, false},
        {"undone past the save", [&] { w.undo(); }, true},
        {"redone to the save", [&] { w.redo(); }, false},
        {"changed after saving", change, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(edited(), step.edited);
        EXPECT_EQ(w.document().isEdited(), step.edited);
    }
}

TEST_F(EditorWindowTest, ShareFromTheMenuOpensAtTheToolbarsShareButton)
{
    open(filledImage(300, 200, Qt::white));
    window().commands().trigger(EditorCommand::shareImage);
    QMenu* menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    const ToolButton* share = window().toolbar().shareButton();
    EXPECT_EQ(menu->geometry().top(), share->mapToGlobal(QPoint(0, share->height())).y());
    menu->close();
}

// At each width the shown tools are the first ones in bar order, side by side, and none
// runs into what follows them ("Altri", the indicators); as wide as they need, all show.
TEST_F(EditorWindowTest, TheBarGivesItsToolsTheRoomFromItsOwnStart)
{
    open(filledImage(300, 200, Qt::white));
    EditorToolbar& bar = window().toolbar();
    EXPECT_EQ(bar.metrics().barOrigin, bar.mapTo(&window(), QPoint()).x());
    const auto x = [&](const QWidget* widget) { return widget->mapTo(&window(), QPoint()).x(); };
    const int needed = int(std::ceil(bar.windowWidth(bar.allToolsWidth())));
    const int narrowest = std::max(int(std::ceil(bar.minimumWidth())), window().minimumWidth());
    for (const int width : {needed, needed - 1, (needed + narrowest) / 2, narrowest}) {
        SCOPED_TRACE(width);
        window().resize(width, window().height());
        ASSERT_TRUE(waitUntil([&] { return window().width() == width; }));
        processEventsFor(20ms);
        EXPECT_EQ(bar.hiddenTools().empty(), width == needed);
        const auto tools = toolbarTools();
        const std::size_t shown = tools.size() - bar.hiddenTools().size();
        int end = x(&bar);
        for (std::size_t i = 0; i < tools.size(); ++i) {
            const ToolButton* button = bar.toolButton(tools[i]);
            ASSERT_EQ(button->isVisible(), i < shown) << title(tools[i]).toStdString();
            if (i < shown) {
                EXPECT_GE(x(button), end) << title(tools[i]).toStdString();
                end = x(button) + button->width();
            }
        }
        if (bar.moreButton()->isVisible()) {
            EXPECT_GE(x(bar.moreButton()), end);
            end = x(bar.moreButton()) + bar.moreButton()->width();
        }
        const QWidget* indicator =
            bar.colorIndicator()->isVisible() ? bar.colorIndicator() : static_cast<QWidget*>(bar.zoomIndicator());
        EXPECT_LE(end, x(indicator)) << "the tools run into the indicators";
    }
}

namespace {

// Until the layouts within layouts have all taken their parts' new sizes.
void settleLayouts()
{
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

} // namespace

// A tiling window manager gives an editor the width of its tile, below the window's
// minimum too: five tiles on a 1366 screen are 269 wide. At every width the bar's
// controls lie side by side within the window, labels giving way to pictures, tools to
// "Altri" and actions to "Azioni" as the width asks, and every tool and action is reached
// by its button or its menu.
TEST_F(EditorWindowTest, InATileOfAnyWidthTheBarsControlsLieApartAndEveryCommandIsReached)
{
    EditorWindow& editor = openInTile(filledImage(300, 200, Qt::white), {269, 600});
    ASSERT_EQ(editor.width(), 269);
    for (const bool labels : {true, false}) {
        SCOPED_TRACE(labels ? "with labels" : "without labels");
        settings.set(setting::toolbarShowsLabels, labels);
        std::vector<int> widths = {200, 269, 336, 420, 1920};
        for (int width = 200; width <= 1920; width += 7)
            widths.push_back(width);
        for (const int width : widths) {
            SCOPED_TRACE(width);
            editor.resize(width, 600);
            settleLayouts();
            ASSERT_EQ(editor.width(), width) << "the window keeps the width its tile has";
            const QStringList faults = barFaults(editor);
            ASSERT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        }
        // From the widest bar to the narrowest, in that order.
        editor.resize(1920, 600);
        processEventsFor(1ms);
        EXPECT_TRUE(editor.toolbar().hiddenTools().empty());
        EXPECT_EQ(editor.toolbar().toolButton(Tool::arrow)->showsLabel(), labels);
        editor.resize(200, 600);
        processEventsFor(1ms);
        EXPECT_FALSE(editor.toolbar().toolButton(Tool::arrow)->showsLabel());
        EXPECT_EQ(editor.toolbar().hiddenTools().size(), toolCount);
        EXPECT_LT(editor.toolbar().actionsShown(), barActionCount);
    }
}

// The overflow menu is made for one popup and goes when it closes; choosing tools after
// it (by the bar, the column's controls or keys) touches none of its items.
TEST_F(EditorWindowTest, ToolsChosenAfterTheOverflowMenuClosedTouchNothingOfIt)
{
    open(filledImage(300, 200, Qt::white));
    EditorToolbar& bar = window().toolbar();
    window().resize(int(bar.windowWidth(bar.allToolsWidth())) - 200, window().height());
    ASSERT_TRUE(waitUntil([&] { return !bar.hiddenTools().empty(); }));

    QTest::mouseClick(bar.moreButton(), Qt::LeftButton);
    QMenu* overflow = shownMenu();
    ASSERT_TRUE(overflow);
    QAction* utilities = item(*overflow, QStringLiteral("Utilità"));
    ASSERT_TRUE(utilities && utilities->menu());
    overflow->setActiveAction(utilities);
    utilities->menu()->popup(overflow->mapToGlobal(overflow->actionGeometry(utilities).topRight()));
    QTest::keyClick(utilities->menu(), Qt::Key_Escape);
    QTest::keyClick(overflow, Qt::Key_Escape);
    closeMenus();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QTest::mouseClick(bar.toolButton(Tool::arrow), Qt::LeftButton);
    QTest::mouseClick(bar.toolButton(Tool::select), Qt::LeftButton);
    QTest::keyClick(&window().canvas(), Qt::Key_A);
    EXPECT_EQ(bar.activeTool(), Tool::arrow);
}

} // namespace

// A text typed just under the top edge of the lower of two panels starts in the gap above
// it and so belongs to the document. "Taglia" dragged across that panel, left of the text,
// takes the text along with the picture under it, as far as the picture closes up.
TEST_F(EditorWindowTest, TagliaLeftOfATextTakesTheTextAlongWithItsPicture)
{
    EditorWindow& editor = open(filledImage(800, 300, Qt::white));
    editor.document().addImage(test::admitted(pngOf(filledImage(800, 300, Qt::white))), "png", 1.0,
                               "Aggiungi immagine");
    const auto lower = [&] { return frame(editor.document().model().panels.at(1)); };
    const Rect before = lower();
    CanvasView& canvas = editor.canvas();
    canvas.canvas().setTool(Tool::text);
    click(before.origin + Point{500, 6});
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("piu facile"));
    canvas.canvas().setTool(Tool::cutStrip);
    const DocumentModel& model = editor.document().model();
    ASSERT_EQ(model.annotations.size(), 1u) << "the text starts above the panel";
    const QUuid text = model.annotations[0].id;
    const Rect typed = canvasShape(model, text)->bounds();
    ASSERT_GT(typed.maxX(), before.minX() + 500);

    drag(before.origin + Point{100, 150}, before.origin + Point{300, 150});
    ASSERT_EQ(lower().width(), before.width() - 200) << "the strip is cut";
    const Rect moved = canvasShape(editor.document().model(), text)->bounds();
    EXPECT_EQ(moved.origin - lower().origin, (typed.origin - before.origin - Point{200, 0}));
    EXPECT_EQ(moved.size, typed.size);
    EXPECT_LE(moved.maxX(), lower().maxX()) << "the text lies on the picture, not past its edge";
}
