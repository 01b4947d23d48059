// The tray icon on a desktop with a system tray: a template that takes the colour the
// tray tells its icons, and follows it when the tray tells another.

#include "app/shell/startup/StatusMenuController.h"
#include "app/shell/update/UpdateChecker.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Settings.h"
#include "support/desktop/DesktopTools.h"
#include "support/desktop/TrayProbe.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace vorlix;
using namespace vorlix::test;

namespace {

// How many pixels of the icon's place on screen are near `color`.
int pixelsNear(const QRect& place, QColor color)
{
    const QImage shown =
        QGuiApplication::primaryScreen()->grabWindow(0, place.x(), place.y(), place.width(), place.height()).toImage();
    int near = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            near += std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                        std::abs(c.blue() - color.blue()) <
                    60;
        }
    return near;
}

} // namespace

TEST(TrayIcon, TakesTheTextColourTheTrayTellsAndFollowsIt)
{
    const TrayProbe tray;
    ASSERT_TRUE(tray.publishForeground(QColor(230, 20, 20)));
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    UpdateChecker updates(settings);
    StatusMenuController controller(settings, updates);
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
