/*
 * The launch steps of the program are run by an AppDelegate over settings in memory, with each
 * step it is given replaced by a lambda that appends its name to `calls`, so the tests check which
 * steps run and in what order. finishLaunching is expected to run hotkeys, migrate, cleanUp and
 * updates in that order, put up the tray icon and start a repeating hourly timer for the clean-up.
 * Quitting runs one more clean-up, and the tray menu is built again each time it opens.
 * handleArguments hands its list on only when the list is not empty, and isHistoryCleanUpDue is
 * checked on its own against fixed times.
 */
#include "app/shell/startup/AppDelegate.h"
#include "app/shell/startup/StatusMenuController.h"

#include "app/support/DefaultsStore.h"
#include "app/support/HistorySettings.h"
#include "app/support/Settings.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vorlix;

TEST(HistoryCleanUp, IsDueADayAfterTheLastOneOrWhenThereWasNone)
{
    // A fixed instant keeps the cases independent of the clock; every `last` below is measured
    // back from it.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    struct Case {
        const char* what;
        std::optional<QDateTime> last;
        bool due;
    };
    // The boundary sits at a full day: 86,400 seconds back is due, but 86,399 is not. A null
    // QDateTime counts as due, the same as no date at all.
    const Case cases[] = {
        {"never", std::nullopt, true},
        {"3 hours ago", now.addSecs(-3 * 3600), false},
        {"25 hours ago", now.addSecs(-25 * 3600), true},
        {"exactly a day ago", now.addSecs(-86'400), true},
        {"a second short of a day", now.addSecs(-86'399), false},
        {"an unreadable date", QDateTime(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isHistoryCleanUpDue(c.last, now), c.due);
    }
}

namespace {

// Each step the delegate is given records itself. openURLsOrFiles appends the whole list it
// receives, so its entries show up in `calls` as they are.
struct Launch : testing::Test {
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    QStringList calls;
    AppDelegate delegate{settings,
                         {
                             .applyHotkeys = [this] { calls << QStringLiteral("hotkeys"); },
                             .migrateLegacyHistory = [this] { calls << QStringLiteral("migrate"); },
                             .cleanUpHistory = [this] { calls << QStringLiteral("cleanUp"); },
                             .startUpdateChecker = [this] { calls << QStringLiteral("updates"); },
                             .openURLsOrFiles = [this](const QStringList& a) { calls << a; },
                         }};
};

} // namespace

TEST_F(Launch, FinishingTheLaunchPutsTheIconUpAndCleansTheHistoryHourlyWhenDue)
{
    delegate.finishLaunching();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("hotkeys"), QStringLiteral("migrate"), QStringLiteral("cleanUp"),
                                  QStringLiteral("updates")}));
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    ASSERT_NE(delegate.statusMenu(), nullptr);
    EXPECT_EQ(delegate.statusMenu()->statusItem().toolTip(), QStringLiteral("Vorlix"));
    EXPECT_FALSE(delegate.statusMenu()->statusItem().icon().isNull());
    EXPECT_TRUE(delegate.cleanupTimer().isActive());
    EXPECT_EQ(delegate.cleanupTimer().intervalAsDuration(), std::chrono::seconds(3600));
    EXPECT_FALSE(delegate.cleanupTimer().isSingleShot());

    calls.clear();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The timer is not waited on; cleanupTimerFired is called with an explicit `now`. A clean-up 3
    // hours back is not due, so nothing runs; 25 hours back is due, so cleanUp runs exactly once.
    settings.set(setting::lastHistoryCleanup, now.addSecs(-3 * 3600));
    delegate.cleanupTimerFired(now);
    EXPECT_TRUE(calls.isEmpty());
    settings.set(setting::lastHistoryCleanup, now.addSecs(-25 * 3600));
    delegate.cleanupTimerFired(now);
    EXPECT_EQ(calls, QStringList{QStringLiteral("cleanUp")});
}

TEST_F(Launch, QuittingCleansTheHistoryOnceMore)
{
    delegate.finishLaunching();
    calls.clear();
    // The quit is queued with zero delay so that exec() starts, delivers it and returns, and the
    // clean-up that runs on quitting can then be checked.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QApplication::exec();
    EXPECT_EQ(calls, QStringList{QStringLiteral("cleanUp")});
}

TEST_F(Launch, TheTrayMenuOffersToQuitAndIsBuiltAfreshOnEachOpening)
{
    delegate.finishLaunching();
    QMenu& menu = delegate.statusMenu()->menu();
    menu.addAction(QStringLiteral("stale"));
    // Emitting aboutToShow stands in for opening the menu. The rebuild drops the "stale" action
    // added by hand.
    emit menu.aboutToShow();
    for (const QAction* action : menu.actions())
        EXPECT_NE(action->text(), QStringLiteral("stale"));
    QAction* quit = menu.actions().back();
    EXPECT_EQ(quit->text(), QStringLiteral("Esci\tCtrl+Q"));

    calls.clear();
    quit->trigger();
    QApplication::exec(); // returns once the queued quit arrives
    EXPECT_EQ(calls, QStringList{QStringLiteral("cleanUp")});
}

TEST_F(Launch, ArgumentsAreHandedOnOnlyWhenThereAreAny)
{
    // An empty list reaches no step; a single URL is passed on unchanged.
    delegate.handleArguments({});
    EXPECT_TRUE(calls.isEmpty());
    delegate.handleArguments({QStringLiteral("vorlix://capture/screen")});
    EXPECT_EQ(calls, QStringList{QStringLiteral("vorlix://capture/screen")});
}
