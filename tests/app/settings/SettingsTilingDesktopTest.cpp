// The settings window under a tiling window manager (i3 at 1920 × 1080): it floats whole
// at the size of its page as it opens, and once the person puts it in a tile lower than
// its pages, it takes the tile, nothing black, and every page scrolls to its last control,
// whichever tab is chosen; in a tile narrower than its pages, every page takes the tile's
// width, its rows wrapping, and scrolls no way but down.

#include "app/settings/SettingsTabController.h"
#include "app/settings/SettingsWindowController.h"

#include "SettingsFixture.h"
#include "support/desktop/TiledWindows.h"

#include <QAction>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace vorlix;
using namespace vorlix::test;

namespace {

// The page's last control, once it is scrolled to the end, lies in the part of the page
// the screen shows.
testing::AssertionResult lastControlInView(SettingsTabController& page)
{
    auto* scroll = page.view()->findChild<QScrollArea*>();
    if (!scroll)
        return testing::AssertionFailure() << "no scrolling page";
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QWidget* content = scroll->widget();
    QRect last;
    for (const QWidget* control : content->findChildren<QWidget*>())
        if (control->isVisibleTo(content) && control->focusPolicy() != Qt::NoFocus) {
            const QRect place(control->mapTo(content, QPoint()), control->size());
            if (place.bottom() > last.bottom())
                last = place;
        }
    QWidget* viewport = scroll->viewport();
    const QRect shown(viewport->mapTo(page.window(), QPoint()), viewport->size());
    const QRect lastInWindow(content->mapTo(page.window(), last.topLeft()), last.size());
    const std::optional<QSize> tile = serverSize(*page.window());
    if (!tile || !shown.contains(lastInWindow) || !QRect(QPoint(), *tile).contains(shown))
        return testing::AssertionFailure()
               << "last control at " << lastInWindow.y() << "+" << lastInWindow.height() << ", page shown at "
               << shown.y() << "+" << shown.height() << " in a window " << (tile ? tile->height() : -1) << " high";
    return testing::AssertionSuccess();
}

bool settled(const QWidget& window)
{
    std::optional<QSize> before;
    return waitUntil([&] {
        const std::optional<QSize> now = serverSize(window);
        processEventsFor(std::chrono::milliseconds(300));
        const bool same = now && now == before && laidOutForItsSize(window);
        before = now;
        return same;
    });
}

// A window of another kind filling the screen's one tile, then the settings window, once it
// has settled where it floats over it.
bool showOverAnother(QWidget& other, SettingsWindowController& controller)
{
    other.setWindowTitle(QStringLiteral("Altra finestra"));
    other.show();
    if (!waitUntil([&] { return other.windowHandle()->isExposed() && serverSize(other)->width() > 1900; }))
        return false;
    QWidget& window = controller.window();
    controller.show();
    return waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }) && settled(window);
}

// The settings window over another, then put in a tile beside that other window, split
// the way `split` tells i3.
struct SettingsInATile : testing::Test {
    QWidget other;
    SettingsFixture fixture;
    SettingsWindowController controller{fixture.settings, fixture};
    QWidget& window = controller.window();

    QString id() const { return QString::number(window.winId()); }

    testing::AssertionResult tiledWithTheOther(const QString& split)
    {
        if (!i3Command(QStringLiteral("[id=%1] %2").arg(other.winId()).arg(split)))
            return testing::AssertionFailure() << "i3 did not take " << split.toStdString();
        if (!i3Command(QStringLiteral("[id=%1] floating disable").arg(id())))
            return testing::AssertionFailure() << "the settings window stayed floating";
        return testing::AssertionSuccess();
    }

    // Each page in turn, once chosen and laid out for the window's size.
    void forEachPage(const std::function<void(const SettingsWindowController::Tab&)>& check)
    {
        for (const SettingsWindowController::Tab& tab : controller.tabs()) {
            SCOPED_TRACE(tab.action->text().toStdString());
            tab.action->trigger();
            processEventsFor(std::chrono::milliseconds(300));
            EXPECT_TRUE(laidOutForItsSize(window)) << window.width() << " × " << window.height();
            check(tab);
        }
    }
};

} // namespace

TEST_F(SettingsInATile, ItFloatsWholeAndInALowTileEveryPageScrolls)
{
    ASSERT_TRUE(showOverAnother(other, controller));
    EXPECT_EQ(blackSquaresUnder(window), 0);
    EXPECT_TRUE(QRect(0, 0, 1920, 1080).contains(*serverPlace(window))) << "it floats whole on the screen";

    // Under the other window, in the lower half of the screen.
    ASSERT_TRUE(tiledWithTheOther(QStringLiteral("focus, split v")));
    ASSERT_TRUE(waitUntil([&] { return serverSize(window)->height() < 600; }))
        << serverSize(window)->width() << " × " << serverSize(window)->height();
    ASSERT_TRUE(settled(window));
    forEachPage([&](const SettingsWindowController::Tab& tab) {
        EXPECT_EQ(blackSquaresUnder(window), 0);
        EXPECT_TRUE(lastControlInView(*tab.page));
    });
}

// In a tile narrower than its pages, each page takes the tile's width: no sideways scroll
// bar, every control within the part of the page the screen shows.
TEST_F(SettingsInATile, InANarrowTileEveryPageTakesTheWidthItIsGiven)
{
    ASSERT_TRUE(showOverAnother(other, controller));

    // Beside the other window, with a fifth of the screen's width.
    ASSERT_TRUE(tiledWithTheOther(QStringLiteral("layout splith")));
    ASSERT_TRUE(waitUntil([&] { return serverSize(window)->height() > 1000; })) << "tiled beside the other";
    ASSERT_TRUE(i3Command(QStringLiteral("[id=%1] resize set width 22 ppt").arg(id())));
    ASSERT_TRUE(waitUntil([&] { return serverSize(window)->width() < 500; })) << serverSize(window)->width();
    ASSERT_TRUE(settled(window));
    forEachPage([&](const SettingsWindowController::Tab& tab) {
        auto* scroll = tab.page->view()->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "the page scrolls sideways";
        QWidget* viewport = scroll->viewport();
        const int right = viewport->mapTo(&window, QPoint(viewport->width(), 0)).x();
        for (const QWidget* control : scroll->widget()->findChildren<QWidget*>())
            if (control->isVisibleTo(scroll->widget()) && control->focusPolicy() != Qt::NoFocus) {
                const int end = control->mapTo(&window, QPoint(control->width(), 0)).x();
                EXPECT_LE(end, right) << control->metaObject()->className() << " "
                                      << control->accessibleName().toStdString() << " ends past the page";
            }
    });
}
