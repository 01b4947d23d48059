// The settings window: its tabs, the size a page may take, where it opens, what a second
// opening leaves alone and the keys that close it.

#include "app/settings/SettingsTabController.h"
#include "app/settings/SettingsWindowController.h"
#include "app/settings/ShortcutRecorder.h"

#include "SettingsFixture.h"
#include "support/EventLoopWaits.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vorlix;
using namespace vorlix::test;

// The height is capped at what the screen leaves below the title bar, and the width is kept as the
// page asks. For example, a 1200-high page on 800 available with a 60 title gets 800 − 60 = 740,
// while a 400-high page keeps 400.
TEST(SettingsWindowPlacement, CapsThePageHeightByTheScreenAndNeverTheWidth)
{
    // A page's preferred size, the screen's available height, the title bar's height and the size
    // the window should get.
    struct Case {
        QSize page;
        int available;
        int title;
        QSize expected;
    };
    const Case cases[] = {
        {{580, 1200}, 800, 60, {580, 740}}, // taller than the screen leaves: capped, then scrolls
        {{580, 400}, 800, 60, {580, 400}},  // shorter: its own height
        {{580, 740}, 800, 60, {580, 740}},  // exactly what is left
        {{700, 900}, 600, 0, {700, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.height());
        EXPECT_EQ(SettingsWindowController::capped(c.page, c.available, c.title), c.expected);
    }
}

// The frame's x is the available left edge plus half the spare width, with half pixels rounded
// away from zero, and its y is the available top. For example, 1920 + (1280 − 580) / 2 = 2270 at y
// 32, and −1280 + (1280 − 581) / 2 = −930.5 becomes −931.
TEST(SettingsWindowPlacement, HangsFromTheTopCentredOnAWholePixel)
{
    struct Case {
        QRect available;
        int frameWidth;
        QPoint expected;
    };
    const Case cases[] = {
        {{0, 0, 1280, 800}, 600, {340, 0}},
        {{0, 0, 1280, 800}, 601, {340, 0}}, // 339.5 rounds away from zero
        {{0, 0, 1281, 800}, 600, {341, 0}}, // 340.5 likewise
        {{1920, 32, 1280, 768}, 580, {2270, 32}},
        {{-1280, 0, 1280, 1024}, 581, {-931, 0}}, // -930.5, also away from zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameWidth);
        EXPECT_EQ(SettingsWindowController::topCentre(c.available, c.frameWidth), c.expected);
    }
}

namespace {

// Base classes are built before members, so the fixture's settings exist before the controller
// that takes them and the fixture itself.
struct SettingsWindowTest : testing::Test, SettingsFixture {
    SettingsWindowController controller{settings, *this};
};

} // namespace

TEST_F(SettingsWindowTest, HasTheThreeTabsAndStartsOnTheFirst)
{
    QStringList labels;
    for (const SettingsWindowController::Tab& tab : controller.tabs())
        labels << tab.action->text();
    EXPECT_EQ(labels,
              (QStringList{QStringLiteral("Generale"), QStringLiteral("Scatti"), QStringLiteral("Scorciatoie")}));
    EXPECT_EQ(controller.selectedTab(), 0);
    // The window's title follows the chosen tab's label.
    EXPECT_EQ(controller.window().windowTitle(), QStringLiteral("Generale"));
    // Every page is built with the window, which takes the size of the largest.
    for (const SettingsWindowController::Tab& tab : controller.tabs())
        EXPECT_TRUE(tab.page->isViewLoaded());
}

TEST_F(SettingsWindowTest, OpensAtTheTopOfTheScreenAndASecondOpeningDoesNotMoveIt)
{
    controller.show();
    ASSERT_TRUE(waitUntil([&] { return controller.window().isVisible(); }));
    // Each call to show raises the fixture's regularRequests by one, including a second show on a
    // window that is already open.
    EXPECT_EQ(regularRequests, 1);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = controller.window().frameGeometry();
    EXPECT_EQ(frame.top(), available.top());
    // One pixel of slack is allowed, because topCentre rounds a half-pixel margin to a whole
    // pixel.
    EXPECT_LE(std::abs(frame.center().x() - available.center().x()), 1)
        << frame.x() << " " << frame.width() << " " << available.width();
    processEventsFor(std::chrono::milliseconds(20));
    const QWidget* focused = QApplication::focusWidget();
    // The message is only streamed when the expectation fails, and then focused is not null.
    // Opening the window must not give focus to any control on a page.
    EXPECT_TRUE(focused == nullptr || focused == &controller.window()) << focused->metaObject()->className();

    // The window is moved away from where it opened, so the second show can be seen to leave its
    // place alone.
    controller.window().move(frame.topLeft() + QPoint(30, 40));
    const QPoint moved = controller.window().pos();
    controller.show();
    EXPECT_EQ(controller.window().pos(), moved);
    EXPECT_EQ(regularRequests, 2);
}

TEST_F(SettingsWindowTest, KeepsTheSelectedTabAcrossClosingAndReopening)
{
    controller.show();
    controller.tabs()[1].action->trigger();
    EXPECT_EQ(controller.selectedTab(), 1);
    EXPECT_EQ(controller.window().windowTitle(), QStringLiteral("Scatti"));
    controller.window().close();
    EXPECT_FALSE(controller.window().isVisible());
    // Reopening after close must come back on the tab chosen before, with its action still
    // checked.
    controller.show();
    EXPECT_EQ(controller.selectedTab(), 1);
    EXPECT_TRUE(controller.tabs()[1].action->isChecked());
}

TEST_F(SettingsWindowTest, TakesTheSizeOfItsLargestPageWithinTheScreenOnEveryPage)
{
    controller.show();
    const int screenHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
    QSize largest;
    for (const SettingsWindowController::Tab& tab : controller.tabs())
        largest = largest.expandedTo(tab.page->preferredContentSize());
    for (const SettingsWindowController::Tab& tab : controller.tabs()) {
        SCOPED_TRACE(tab.action->text().toStdString());
        tab.action->trigger();
        QApplication::processEvents();
        EXPECT_EQ(tab.page->preferredContentSize().width(), 580);
        EXPECT_EQ(tab.page->size(), largest);
        EXPECT_LE(controller.window().height(), screenHeight);
        EXPECT_EQ(controller.window().width(), 580);
    }
}

// Esc and the keys of the editor's "Chiudi" close the window as they close the program's
// other windows: on every page, the window or a field focused; a shortcut field that
// listens takes them for itself.
TEST_F(SettingsWindowTest, EscAndTheCloseKeysCloseItOnEveryPage)
{
    SettingsWindow& window = controller.window();
    // Shows the window on the given tab and makes it active; a key click is only meaningful once
    // the window has become active.
    const auto open = [&](int tab) {
        controller.show();
        controller.selectTab(tab);
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    };
    const QKeyCombination keys[] = {QKeyCombination(Qt::Key_Escape), Qt::CTRL | Qt::Key_W, Qt::CTRL | Qt::Key_F4};
    for (const QKeyCombination key : keys) {
        for (int tab = 0; tab < int(controller.tabs().size()); ++tab) {
            // Each key is tried on each page both with the window itself focused and with a
            // control on the page focused.
            for (const bool inField : {false, true}) {
                SCOPED_TRACE(testing::Message() << QKeySequence(key).toString().toStdString() << " on page " << tab
                                                << (inField ? " in a field" : ""));
                ASSERT_TRUE(open(tab));
                QWidget* target = &window;
                if (inField) {
                    const QList<QWidget*> fields = controller.tabs()[std::size_t(tab)].page->findChildren<QWidget*>();
                    // The first visible control that Tab can reach and that is not a
                    // ShortcutRecorder, since a recorder that is listening keeps the keys for
                    // itself.
                    const auto field = std::find_if(fields.begin(), fields.end(), [](QWidget* widget) {
                        return widget->isVisibleTo(widget->window()) && (widget->focusPolicy() & Qt::TabFocus) &&
                               !qobject_cast<ShortcutRecorder*>(widget);
                    });
                    ASSERT_NE(field, fields.end());
                    target = *field;
                    target->setFocus(Qt::TabFocusReason);
                }
                QTest::keyClick(target, key.key(), key.keyboardModifiers());
                EXPECT_FALSE(window.isVisible());
            }
        }
    }

    // Tab 2 is the shortcut page, the one holding ShortcutRecorder fields.
    ASSERT_TRUE(open(2));
    ShortcutRecorder* field = controller.tabs()[2].page->findChild<ShortcutRecorder*>();
    ASSERT_NE(field, nullptr);
    // A click inside the recorder starts it listening.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(20, 12));
    ASSERT_TRUE(field->isRecording());
    // Esc while listening ends the listening but leaves the window open.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(field->isRecording());
    EXPECT_TRUE(window.isVisible());
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(20, 12));
    // Once listening again, Ctrl+W is taken by the field instead of closing the window.
    QTest::keyClick(field, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(window.isVisible());
}
