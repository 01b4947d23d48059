// The tray icon on a desktop with a system tray: a template that takes the colour the
// tray tells its icons, and follows it when the tray tells another; where the tray tells
// none, the application icon on its own ground, which shows on any panel.

#include "app/shell/startup/StatusMenuController.h"
#include "app/shell/update/UpdateChecker.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Settings.h"
#include "support/RecordingMenuHost.h"
#include "support/desktop/DesktopTools.h"
#include "support/desktop/TrayProbe.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

using namespace vorlix;
using namespace vorlix::test;

namespace {

// How many pixels of the icon's place on screen pass `test`.
int pixelsWhere(const QRect& place, const std::function<bool(QColor)>& test)
{
    const QImage shown =
        QGuiApplication::primaryScreen()->grabWindow(0, place.x(), place.y(), place.width(), place.height()).toImage();
    int count = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            count += test(shown.pixelColor(x, y));
    return count;
}

// How many pixels of the icon's place on screen are near `color`.
int pixelsNear(const QRect& place, QColor color)
{
    return pixelsWhere(place, [color](QColor c) {
        return std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                   std::abs(c.blue() - color.blue()) <
               60;
    });
}

struct TrayIcon : testing::Test {
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    UpdateChecker updates{settings};
    RecordingMenuHost host;
};

} // namespace

TEST_F(TrayIcon, WhereTheTrayTellsNoColourItShowsTheApplicationIconOnItsOwnGround)
{
    const TrayProbe tray;
    ASSERT_TRUE(tray.publishForeground(std::nullopt));
    StatusMenuController controller(settings, updates, host);
    std::optional<std::uint32_t> icon;
    ASSERT_TRUE(waitUntil([&] { return (icon = tray.embeddedIconOf(getpid())).has_value(); }, 10s));
    const QRect place = tray.screenRect(*icon).value_or(QRect());
    // Most of its place is the tile's blue, whatever the panel behind; the marks on it white.
    const auto blue = [](QColor c) { return c.blue() > 150 && c.blue() - c.red() > 100; };
    const auto white = [](QColor c) { return c.red() > 220 && c.green() > 220 && c.blue() > 220; };
    EXPECT_TRUE(waitUntil([&] { return pixelsWhere(place, blue) > place.width() * place.height() / 3; }))
        << pixelsWhere(place, blue) << " blue pixels in " << place.width() << "×" << place.height();
    EXPECT_GT(pixelsWhere(place, white), 10);
}

TEST_F(TrayIcon, TakesTheTextColourTheTrayTellsAndFollowsIt)
{
    const TrayProbe tray;
    ASSERT_TRUE(tray.publishForeground(QColor(230, 20, 20)));
    StatusMenuController controller(settings, updates, host);
    std::optional<std::uint32_t> icon;
    ASSERT_TRUE(waitUntil([&] { return (icon = tray.embeddedIconOf(getpid())).has_value(); }, 10s));
    const QRect place = tray.screenRect(*icon).value_or(QRect());
    EXPECT_TRUE(waitUntil([&] { return pixelsNear(place, QColor(230, 20, 20)) > 20; }));

    // A panel made dark, whose tray now tells a light colour.
    ASSERT_TRUE(tray.publishForeground(QColor(20, 200, 240)));
    EXPECT_TRUE(waitUntil([&] { return pixelsNear(place, QColor(20, 200, 240)) > 20; }));
    EXPECT_EQ(pixelsNear(place, QColor(230, 20, 20)), 0);
    tray.publishForeground(std::nullopt);
}
