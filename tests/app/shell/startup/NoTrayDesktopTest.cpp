// The program started on a desktop without a system tray: it says once that it runs and how
// it is reached, on its error output and in a desktop notification where a notification
// service answers on the session bus (a fake one on a bus of the test's own), else in an
// alert, which a capture's overlay waits for.

#include "support/desktop/DesktopTools.h"
#include "support/desktop/PrivateBus.h"
#include "support/desktop/ProgramOnDesktop.h"

#include <QDBusConnection>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The fake needs moc, which does not reach into anonymous namespaces.
namespace vorlix::notraytest {

class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList summaries;
    QStringList bodies;

public slots:
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body, const QStringList&,
                const QVariantMap&, int)
    {
        summaries << summary;
        bodies << body;
        return uint(summaries.size());
    }
};

} // namespace vorlix::notraytest

using namespace vorlix;
using namespace vorlix::test;

TEST(NoTrayDesktop, AStartWithoutATraySaysOnceThatItRunsAndHowToReachIt)
{
    const char* notice = "vorlix: Vorlix è in esecuzione";
    for (const bool notificationService : {true, false}) {
        SCOPED_TRACE(notificationService ? "with a notification service" : "without a session bus");
        ProgramOnDesktop program;
        std::vector<std::string> changes;
        std::optional<PrivateBus> bus;
        notraytest::FakeNotifications notifications;
        if (notificationService) {
            bus.emplace();
            QDBusConnection connection = QDBusConnection::connectToBus(bus->address(), u"notifications"_s);
            ASSERT_TRUE(connection.registerObject(u"/org/freedesktop/Notifications"_s, &notifications,
                                                  QDBusConnection::ExportAllSlots));
            ASSERT_TRUE(connection.registerService(u"org.freedesktop.Notifications"_s));
            changes.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus->address().toStdString());
        }
        ChildProcess vorlix = program.startProgram(changes);

        ASSERT_TRUE(waitUntil([&] { return program.log().contains(notice); }, 15s)) << program.log().data();
        const QString said = QString::fromUtf8(program.log());
        EXPECT_TRUE(said.contains(u"Cattura area: Ctrl+Maiusc+2"_s)) << said.toStdString();
        EXPECT_TRUE(said.contains(u"vorlix://"_s)) << said.toStdString();
        const auto shownWindows = [&] { return visibleWindows({u"--pid"_s, QString::number(vorlix.pid())}); };
        if (notificationService) {
            ASSERT_TRUE(waitUntil([&] { return !notifications.summaries.isEmpty(); }));
            EXPECT_EQ(notifications.summaries, QStringList{u"Vorlix è in esecuzione"_s});
            EXPECT_TRUE(notifications.bodies.value(0).contains(u"Cattura area: Ctrl+Maiusc+2"_s));
            processEventsFor(1s);
            EXPECT_TRUE(shownWindows().isEmpty()) << "a notification, and no alert besides";
        } else {
            ASSERT_TRUE(waitUntil([&] { return shownWindows().size() == 1; })) << "the alert";
            processEventsFor(1s);
            // An overlay opened now would take no click while the alert is open, and cover
            // it: the area key lifts the alert instead, and works once it is answered.
            ASSERT_TRUE(sendKeys(u"ctrl+shift+2"_s));
            processEventsFor(2s);
            EXPECT_EQ(shownWindows().size(), 1) << "an overlay opened over the open alert";
            ASSERT_TRUE(sendKeys(u"Return"_s));
            ASSERT_TRUE(waitUntil([&] { return shownWindows().isEmpty(); })) << "the alert was not answered";
            ASSERT_TRUE(sendKeys(u"ctrl+shift+2"_s));
            EXPECT_TRUE(waitUntil([&] { return !shownWindows().isEmpty(); })) << "no overlay once it was answered";
            ASSERT_TRUE(sendKeys(u"Escape"_s));
            EXPECT_TRUE(waitUntil([&] { return shownWindows().isEmpty(); }));
        }
        EXPECT_EQ(program.log().count(notice), 1) << "once";
        EXPECT_TRUE(vorlix.isRunning());
    }
}

#include "NoTrayDesktopTest.moc"
