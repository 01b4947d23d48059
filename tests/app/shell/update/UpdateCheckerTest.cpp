/*
 * Tests the update check against a local HTTP server. FeedServer answers each request path with a
 * scripted Answer, and Fixture wires an UpdateChecker to in-memory settings, a fixed clock, and
 * hooks that count opened settings and pages. Each check is started with checkNow and awaited
 * until isChecking turns false. The tests then compare the status, the stored last-check time and
 * latest record, and the number of status-change notifications. Further tests cover the download's
 * own failure messages, what a failed check keeps, when start() checks, how the feed URL is
 * derived, and the menu item and tray badge that show the status.
 */
#include "app/shell/update/UpdateChecker.h"

#include "app/shell/update/UpdateDownload.h"

#include "app/shell/startup/StatusMenuController.h"
#include "app/support/AppConfig.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Settings.h"
#include "app/support/UpdateSettings.h"
#include "support/EventLoopWaits.h"
#include "support/RecordingMenuHost.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <map>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Fixed clock handed to the checker through hooks.now, so the stored last-check time and the
// due-time cases compare against one known instant.
const QDateTime now(QDate(2026, 12, 11), QTime(9, 30), QTimeZone::utc());

// A web server on 127.0.0.1 answering each path as told; unknown paths get a 404.
class FeedServer {
public:
    // Scripted reply for one path; the defaults give a 200 whose Content-Length matches the body.
    struct Answer {
        QByteArray statusLine = "HTTP/1.1 200 OK";
        QByteArray body;
        QByteArray headers; // extra header lines, each ending in "\r\n"
        // When false, no Content-Length is sent, so the client only learns the size by reading
        // until the server closes the connection.
        bool declaresLength = true;
        bool holds = false; // never answers
    };

    // Listens on a free localhost port. Each accepted socket gets its own readyRead handler, with
    // the socket as context, so the connection goes away with the socket.
    FeedServer()
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // Drains every pending connection, since one newConnection signal can stand for
            // several.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(*socket); });
        });
    }

    QUrl url(const QString& path) const
    {
        return QUrl(u"http://127.0.0.1:%1%2"_s.arg(m_server.serverPort()).arg(path));
    }

    // Filled by the tests before the request arrives; keys are the raw request target as sent on
    // the request line.
    std::map<QByteArray, Answer> answers;
    // Every path whose full request header arrived, in arrival order, held ones included.
    QList<QByteArray> requested;

private:
    void serve(QTcpSocket& socket)
    {
        // A request can arrive over several reads, so its bytes are kept per socket for the life
        // of the server; nothing is answered until the blank line that ends the header.
        QByteArray& request = m_requests[&socket];
        request += socket.readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // The request line is "METHOD target HTTP/x", so the second space-separated field is the
        // path; value(1) gives an empty array when there is none.
        const QByteArray path = request.split(' ').value(1);
        requested << path;
        Answer answer;
        // Paths without a scripted answer get a 404 with an empty body.
        answer.statusLine = "HTTP/1.1 404 Not Found";
        if (const auto found = answers.find(path); found != answers.end())
            answer = found->second;
        // A held request is recorded but never written to, so only the client's timeout ends it.
        if (answer.holds)
            return;
        // Connection: close together with disconnectFromHost lets a body without Content-Length
        // end at the close.
        QByteArray reply = answer.statusLine + "\r\nContent-Type: application/json\r\nConnection: close\r\n";
        if (answer.declaresLength)
            reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        // Extra headers go after the fixed ones and before the blank line that starts the body.
        reply += answer.headers + "\r\n" + answer.body;
        socket.write(reply);
        socket.disconnectFromHost();
    }

    QTcpServer m_server;
    std::map<QTcpSocket*, QByteArray> m_requests;
};

// Builds an Answer with the given status, body and extra header lines; Content-Length stays
// declared.
FeedServer::Answer answered(const QByteArray& statusLine, const QByteArray& body = {}, const QByteArray& headers = {})
{
    FeedServer::Answer answer;
    answer.statusLine = statusLine;
    answer.body = body;
    answer.headers = headers;
    return answer;
}

// A 200 answer carrying the JSON body.
FeedServer::Answer record(const QByteArray& json) { return answered("HTTP/1.1 200 OK", json); }

// A 200 answer without Content-Length, so a size limit can only be enforced while the body is
// read, not from the header.
FeedServer::Answer undeclared(const QByteArray& json)
{
    FeedServer::Answer answer = record(json);
    answer.declaresLength = false;
    return answer;
}

// An answer that never comes, for the timeout cases.
FeedServer::Answer holding()
{
    FeedServer::Answer answer;
    answer.holds = true;
    return answer;
}

// A redirect with no body; the Location value is sent as given, so relative targets and other
// schemes can be tried.
FeedServer::Answer redirect(const QByteArray& statusLine, const QByteArray& location)
{
    return answered(statusLine, {}, "Location: " + location + "\r\n");
}

// JSON naming exactly the installed version and build, which the checker must read as up to date.
QByteArray installedRecord()
{
    const AppVersion installed = AppConfig::installedVersion();
    return R"({"version": ")" + installed.description().toUtf8() + R"(", "build": )" +
           QByteArray::number(installed.build) + "}";
}

// One checker over in-memory settings, pointed at the local server's /version.json, with a 400 ms
// timeout so held answers fail fast.
struct Fixture {
    Fixture()
    {
        checker.setTimeout(400ms);
        checker.hooks.now = [] { return now; };
        // Counts settingsWanted signals instead of opening a settings window.
        QObject::connect(&checker, &UpdateChecker::settingsWanted, [this] { ++settingsOpened; });
        // Records opened pages instead of launching a browser.
        checker.hooks.openPage = [this](const QUrl& page) { pagesOpened << page; };
        settings.set(setting::updateFeedURL, server.url(u"/version.json"_s));
        // Counts only update-status notifications among everything posted.
        QObject::connect(&notifications, &NotificationCenter::posted, [this](Notification posted) {
            if (posted == setting::updateStatusDidChange)
                ++changesPosted;
        });
    }

    // Runs one check to its end.
    void check()
    {
        // checkNow must start the check at once; the 5 s wait is well above the 400 ms timeout, so
        // a held answer still ends within it.
        checker.checkNow();
        ASSERT_TRUE(checker.isChecking());
        ASSERT_TRUE(waitUntil([&] { return !checker.isChecking(); }, 5s));
    }

    // Declared before settings and checker so it outlives both, since members are destroyed in
    // reverse order.
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    UpdateChecker checker{settings};
    // Built, like every member, before the constructor body runs, which is why the body can
    // already take its URL.
    FeedServer server;
    int changesPosted = 0;
    int settingsOpened = 0;
    QList<QUrl> pagesOpened;
};

// Samples the middle pixel of a 16×16 rendering, so the status colour is checked without depending
// on the icon's outline.
QColor centreColour(const QIcon& icon) { return icon.pixmap(QSize(16, 16)).toImage().pixelColor(8, 8); }

} // namespace

// A fresh fixture runs one check per answer kind. Only a 200 with a decodable record of a valid
// version within 64 KiB, reached directly or through a same-server redirect, gives a status other
// than checkFailed.
TEST(UpdateChecker, OnlyAValidRecordWithin64KiBFromA200AnswerCounts)
{
    const QByteArray newer = R"({"version": "999.1", "notes": "<b>grassetto</b>"})";
    // 70 × 1024 = 71 680 bytes of trailing spaces is past the 65 536-byte limit while the JSON
    // stays valid, so only the size can fail it.
    const QByteArray padding(70 * 1024, ' '); // still valid JSON
    struct Case {
        const char* name;
        std::map<QByteArray, FeedServer::Answer> answers;
        UpdateStatus expected;
    };
    const Case cases[] = {
        {"newer", {{"/version.json", record(newer)}}, UpdateStatus::updateAvailable(decodeUpdateInfo(newer.data()))},
        {"the installed one", {{"/version.json", record(installedRecord())}}, UpdateStatus::upToDate()},
        {"404", {}, UpdateStatus::checkFailed()},
        {"500 with a record",
         {{"/version.json", answered("HTTP/1.1 500 Internal Server Error", newer)}},
         UpdateStatus::checkFailed()},
        {"no answer in time", {{"/version.json", holding()}}, UpdateStatus::checkFailed()},
        {"over 64 KiB, declared", {{"/version.json", record(newer + padding)}}, UpdateStatus::checkFailed()},
        {"over 64 KiB, undeclared", {{"/version.json", undeclared(newer + padding)}}, UpdateStatus::checkFailed()},
        {"bad JSON", {{"/version.json", record(R"({"version": "2.0")")}}, UpdateStatus::checkFailed()},
        {"a web page", {{"/version.json", record("<html><body>2.0</body></html>")}}, UpdateStatus::checkFailed()},
        {"a version that is no version",
         {{"/version.json", record(R"({"version": "abc"})")}},
         UpdateStatus::checkFailed()},
        {"redirect to a local file",
         {{"/version.json", redirect("HTTP/1.1 302 Found", "file:///etc/hostname")}},
         UpdateStatus::checkFailed()},
        {"redirect to ftp",
         {{"/version.json", redirect("HTTP/1.1 301 Moved Permanently", "ftp://127.0.0.1/version.json")}},
         UpdateStatus::checkFailed()},
        {"redirect on the same server",
         {{"/version.json", redirect("HTTP/1.1 302 Found", "/moved.json")}, {"/moved.json", record(newer)}},
         UpdateStatus::updateAvailable(decodeUpdateInfo(newer.data()))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.server.answers = c.answers;
        ASSERT_EQ(f.checker.status(), UpdateStatus::notVerified()) << "nothing is known before a check";
        f.check();
        EXPECT_EQ(f.checker.status(), c.expected);
        // The last-check time is stored even when the check fails.
        EXPECT_EQ(f.settings.get(setting::lastUpdateCheck), now) << "the next automatic check waits a day";
        // A latest record is stored for newer and up-to-date answers alike, but not on failure.
        EXPECT_EQ(f.settings.get(setting::latestUpdate).has_value(), c.expected != UpdateStatus::checkFailed());
        // Exactly one status notification per check, whatever the outcome.
        EXPECT_EQ(f.changesPosted, 1);
        // Redirected checks also ask the configured path first.
        EXPECT_EQ(f.server.requested.value(0), "/version.json");
    }
}

// The download program's own account of a request it stopped, as the log shows it.
TEST(UpdateDownload, AStoppedDownloadSaysWhyItStopped)
{
    // The download is driven directly with a 64 KiB limit and a 400 ms timeout. A stopped request
    // leaves no body and gives a plain reason that carries no Qt device message.
    FeedServer server;
    // 71 680 bytes, over the 65 536-byte limit passed to get.
    const QByteArray large(70 * 1024, ' ');
    server.answers["/declared.json"] = record(large);
    server.answers["/undeclared.json"] = undeclared(large);
    server.answers["/holding.json"] = holding();
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"/declared.json", "stopped: the answer is larger than 65536 bytes"},
        {"/undeclared.json", "stopped: the answer is larger than 65536 bytes"},
        {"/holding.json", "stopped: no whole answer within 400 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A new download per case, asserted non-null before use.
        const std::unique_ptr<UpdateDownload> download = makeUpdateDownload();
        ASSERT_TRUE(download);
        std::optional<UpdateDownloadResult> result;
        download->get(server.url(QString::fromLatin1(c.path)), 64 * 1024, 400ms,
                      [&](UpdateDownloadResult r) { result = std::move(r); });
        // The callback comes asynchronously, so the event loop runs until it has set result.
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 5s));
        EXPECT_FALSE(result->body.has_value());
        // startsWith leaves room for detail after the fixed reason.
        EXPECT_TRUE(result->failure.startsWith(QString::fromLatin1(c.expected))) << result->failure.toStdString();
        EXPECT_FALSE(result->failure.contains(u"QIODevice"_s)) << result->failure.toStdString();
    }
}

TEST(UpdateChecker, AFailedCheckKeepsAKnownNewerReleaseButNeverReadsAsUpToDate)
{
    // One fixture runs four checks in turn (newer, failed, up to date, failed), then turns
    // checking off.
    Fixture f;
    f.server.answers["/version.json"] = record(R"({"version": "999"})");
    f.check();
    ASSERT_TRUE(f.checker.status().isUpdateAvailable());

    // With no scripted answer, the next check gets a 404.
    f.server.answers.clear();
    f.check();
    // A failure after a newer record keeps updateAvailable and the stored record.
    EXPECT_TRUE(f.checker.status().isUpdateAvailable()) << "the record from before still holds";
    EXPECT_EQ(f.settings.get(setting::latestUpdate)->version, u"999"_s);

    f.server.answers["/version.json"] = record(installedRecord());
    f.check();
    EXPECT_EQ(f.checker.status(), UpdateStatus::upToDate());

    f.server.answers.clear();
    f.check();
    // After an up-to-date result, a failure shows checkFailed and not upToDate.
    EXPECT_EQ(f.checker.status(), UpdateStatus::checkFailed());
    // One notification for each of the four checks.
    EXPECT_EQ(f.changesPosted, 4);

    f.settings.set(setting::checksForUpdates, false);
    // Turning the setting off changes the status at once, without a check, and checkNow then
    // starts nothing.
    EXPECT_EQ(f.checker.status(), UpdateStatus::disabled());
    f.checker.checkNow();
    EXPECT_FALSE(f.checker.isChecking());
}

TEST(UpdateChecker, StartChecksOnlyWhenDueThenEveryHour)
{
    struct Case {
        const char* name;
        std::optional<QDateTime> last;
        bool enabled;
        bool checks;
    };
    // 86 400 s is one day: 86 399 s ago is not yet due, while exactly 86 400 s is due. A last
    // check in the future counts as due, and so does no last check at all.
    const Case cases[] = {
        {"first start", std::nullopt, true, true},    {"a second short of a day", now.addSecs(-86'399), true, false},
        {"a day", now.addSecs(-86'400), true, true},  {"in the future", now.addSecs(60), true, true},
        {"checking off", std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.settings.set(setting::lastUpdateCheck, c.last);
        f.settings.set(setting::checksForUpdates, c.enabled);
        f.checker.start();
        EXPECT_EQ(f.checker.isChecking(), c.checks);
        // The hourly timer runs even when checking is off or no check was due.
        EXPECT_TRUE(f.checker.timer().isActive());
        EXPECT_EQ(f.checker.timer().intervalAsDuration(), 3600s);
    }
}

TEST(UpdateChecker, TheFeedSitsBesideTheConfiguredPage)
{
    FeedServer server;
    // The page URL is set through the environment; the feed is version.json inside that page
    // folder.
    qputenv("VORLIX_UPDATE_PAGE_URL", server.url(u"/vorlix/"_s).toEncoded());
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    UpdateChecker checker{settings};
    // The page URL is read again after the environment changes below, so it is not fixed at
    // construction.
    EXPECT_EQ(UpdateChecker::pageURL(), server.url(u"/vorlix/"_s));
    EXPECT_EQ(checker.requestURL(), server.url(u"/vorlix/version.json"_s));
    qputenv("VORLIX_UPDATE_PAGE_URL", server.url(u"/vorlix"_s).toEncoded());
    // Without a trailing slash the last segment still counts as the folder, giving the same feed
    // URL.
    EXPECT_EQ(checker.requestURL(), server.url(u"/vorlix/version.json"_s));
    settings.set(setting::updateFeedURL, server.url(u"/altro.json"_s));
    // A feed URL setting overrides the one derived from the page.
    EXPECT_EQ(checker.requestURL(), server.url(u"/altro.json"_s));
    // Unset so later tests see the default page.
    qunsetenv("VORLIX_UPDATE_PAGE_URL");
}

TEST(UpdateChecker, TheItemShowsTheStatusAndActsOnIt)
{
    Fixture f;
    QMenu menu;
    // menuItem adds exactly one action to the given menu.
    QAction* item = f.checker.menuItem(menu);
    ASSERT_EQ(menu.actions(), QList<QAction*>{item});
    const auto choose = [&] {
        item->trigger();
        // Gives queued work 20 ms to run after the trigger.
        processEventsFor(20ms);
    };

    // Unknown yet: choosing checks; choosing again while it runs starts nothing new.
    EXPECT_EQ(item->text(), u"Non verificato"_s);
    f.server.answers["/version.json"] = holding();
    choose();
    EXPECT_TRUE(f.checker.isChecking());
    choose();
    ASSERT_TRUE(waitUntil([&] { return !f.checker.isChecking(); }, 5s));
    // The second trigger, made while checking, sent no second request.
    EXPECT_EQ(f.server.requested.size(), 1);
    // The check got no answer in time: the item says so, and choosing it tries again.
    EXPECT_EQ(item->text(), u"Controllo non riuscito"_s);
    EXPECT_EQ(item->toolTip(), u"Non è stato possibile controllare gli aggiornamenti. Clic per riprovare"_s);

    // A newer release: the item changes with the check, and opens the maker's page.
    f.server.answers["/version.json"] = record(R"({"version": "999.0", "url": "https://altrove.invalid/"})");
    f.check();
    EXPECT_EQ(item->text(), u"Da aggiornare"_s);
    EXPECT_EQ(item->toolTip(), u"È disponibile la versione 999.0. Clic per aprire la pagina di "_s + AppConfig::name());
    EXPECT_EQ(centreColour(item->icon()), QColor(255, 59, 48));
    // Choosing the item while an update is available opens the configured page, not the url from
    // the record, and starts no check.
    choose();
    EXPECT_EQ(f.pagesOpened, QList<QUrl>{UpdateChecker::pageURL()}) << "never the record's own address";
    EXPECT_FALSE(f.checker.isChecking());

    // Checking off: shown when the menu opens; choosing opens the settings.
    f.settings.set(setting::checksForUpdates, false);
    // The item's status is refreshed when the menu is about to show, so the test emits that signal
    // itself.
    emit menu.aboutToShow();
    EXPECT_EQ(item->text(), u"No verifica aggiornamenti"_s);
    EXPECT_EQ(centreColour(item->icon()), QColor(255, 204, 0));
    choose();
    EXPECT_EQ(f.settingsOpened, 1);
    EXPECT_FALSE(f.checker.isChecking());

    // Up to date: choosing checks again.
    f.settings.set(setting::checksForUpdates, true);
    f.server.answers["/version.json"] = record(installedRecord());
    f.check();
    EXPECT_EQ(item->text(), u"Aggiornato"_s);
    EXPECT_EQ(centreColour(item->icon()), QColor(52, 199, 89));
    // Counts requests so the next trigger can be seen to send exactly one more.
    const qsizetype requestsBefore = f.server.requested.size();
    choose();
    EXPECT_TRUE(waitUntil([&] { return f.server.requested.size() == requestsBefore + 1; }, 5s));
}

TEST(UpdateChecker, TheTrayIconCarriesARedDotWhileAnUpdateIsAvailable)
{
    Fixture f;
    test::RecordingMenuHost host;
    // The host builds the update item through the checker, so the tray's menu holds it.
    host.updateItem = [&](QMenu& menu) { f.checker.menuItem(menu); };
    StatusMenuController tray(f.settings, f.checker, host);
    // The badge dot is sampled 13 px in from the top-right corner of a 44×44 rendering, i.e. at x
    // = 31, y = 13.
    const auto topRightIsRed = [&] {
        const QImage icon = tray.statusItem().icon().pixmap(QSize(44, 44)).toImage();
        return icon.pixelColor(icon.width() - 13, 13) == QColor(255, 59, 48);
    };
    EXPECT_FALSE(tray.updateBadgeShown());
    EXPECT_FALSE(topRightIsRed());

    f.server.answers["/version.json"] = record(R"({"version": "999.0"})");
    f.check();
    EXPECT_TRUE(tray.updateBadgeShown());
    EXPECT_TRUE(topRightIsRed());
    EXPECT_EQ(tray.statusItem().toolTip(), AppConfig::name() + u": è disponibile una versione nuova"_s);
    emit tray.menu().aboutToShow();
    const QList<QAction*> items = tray.menu().actions();
    // The update item is expected second from the end of the tray menu; the size guard turns a
    // short menu into a failed comparison, not an out-of-range read.
    EXPECT_EQ(items.size() >= 2 ? items[items.size() - 2]->text() : QString(), u"Da aggiornare"_s);

    // Turning checking off is posted by the settings; the dot goes at once.
    f.settings.set(setting::checksForUpdates, false);
    // No check is needed to drop the badge and restore the plain tooltip.
    EXPECT_FALSE(tray.updateBadgeShown());
    EXPECT_EQ(tray.statusItem().toolTip(), AppConfig::name());
}
