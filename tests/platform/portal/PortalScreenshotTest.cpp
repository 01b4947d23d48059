// The portal capture against a fake portal on a private session bus: real D-Bus traffic
// between two connections, the fake answering as the desktop's portal does.

#include "platform/portal/PortalScreenshot.h"
#include "../ScreenSourceContract.h"
#include "platform/portal/PortalScreenSource.h"
#include "support/ImageFixtures.h"
#include "support/RawImages.h"
#include "support/desktop/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The fakes need moc, which does not reach into anonymous namespaces.
namespace vorlix::portaltest {

using test::PrivateBus;

// The fake exports its Screenshot interface at this object path in startPortal, and the
// onOwnHandle request path is built under it.
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;

// How the fake portal answers a Screenshot call.
enum class Timing {
    beforeReply, // Response on the path made of the token, before the call returns
    onOwnHandle, // as older portals: a path of its own, returned, answered afterwards
    never,       // no Response at all
};

// Each test sets this before a request. Screenshot reads it at call time and respond() reads it
// later. A non-empty error takes precedence over timing: the call fails, and no request object or
// Response ever appears.
struct Answer {
    Timing timing = Timing::beforeReply;
    uint response = 0;
    QVariantMap results;
    QString error = {}; // the D-Bus error the call fails with, where one is named
};

// The request object of one call, counting the Close calls it gets.
class FakeRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    // There is only one FakeRequest per fake, so this count adds up over every call in a test. The
    // timeout and cancel tests expect exactly 1.
    int closes = 0;

public slots:
    void Close() { ++closes; }
};

// Keeps the arguments of the latest Screenshot call so tests can check them afterwards, and
// answers each call as `answer` says. The signals go out on the portal's own connection, so their
// sender is the portal's unique name. The forged-response test depends on that.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
public:
    explicit FakePortal(QDBusConnection connection) : m_connection(std::move(connection)) {}

    Answer answer;
    QString parentWindow;
    QVariantMap options;
    QString requestPath;
    FakeRequest request;

public slots:
    // Taking the QDBusMessage makes QtDBus pass in the incoming call. The fake reads the caller's
    // unique name from it and can send its own error reply.
    QDBusObjectPath Screenshot(const QString& parent, const QVariantMap& callOptions, const QDBusMessage& message)
    {
        parentWindow = parent;
        options = callOptions;
        // setDelayedReply stops QtDBus from sending the automatic reply, so the client gets only
        // the named error. The returned empty path is discarded.
        if (!answer.error.isEmpty()) {
            message.setDelayedReply(true);
            m_connection.send(message.createErrorReply(answer.error, u"as asked"_s));
            return {};
        }
        // beforeReply builds the path from the caller's name and its handle_token, using the same
        // function the client uses, so the client can already be listening there. onOwnHandle uses
        // a fixed path that the client learns only from the reply.
        requestPath =
            answer.timing == Timing::onOwnHandle
                ? portalPath + u"/request/elsewhere/42"_s
                : PortalScreenshot::requestPath(message.service(), callOptions.value(u"handle_token"_s).toString());
        // The client's Close calls on the request path reach `request` through this registration.
        // The return value is not checked.
        m_connection.registerObject(requestPath, &request, QDBusConnection::ExportAllSlots);
        switch (answer.timing) {
        case Timing::beforeReply:
            // The Response is sent before the method returns, so it reaches the client ahead of
            // the reply. It arrives only if the client subscribed on the token path before
            // calling.
            respond();
            break;
        case Timing::onOwnHandle:
            // The Response leaves from the event loop 20 ms later, after the reply carrying the
            // path has been sent.
            QTimer::singleShot(20, this, &FakePortal::respond);
            break;
        // Silence drives the timeout and cancel tests, and it is also set with `error`, where
        // timing is never read.
        case Timing::never:
            break;
        }
        return QDBusObjectPath(requestPath);
    }

private:
    // The Response signal carries a uint response code and a string-keyed map of results, emitted
    // on the current request path.
    void respond()
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(requestPath, u"org.freedesktop.portal.Request"_s, u"Response"_s);
        signal << answer.response << answer.results;
        m_connection.send(signal);
    }

    QDBusConnection m_connection;
};

// Each test gets its own private bus, plus two connections to it: one for the fake portal and one
// for the client under test.
class PortalScreenshotTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The static counter gives every test fresh connection names. connectToBus returns an
        // existing connection when the name is already in use, so reused names would share
        // connections between tests.
        static int count = 0;
        m_serviceName = u"portal-%1"_s.arg(++count);
        m_clientName = u"client-%1"_s.arg(count);
        m_portalConnection.emplace(QDBusConnection::connectToBus(m_bus.address(), m_serviceName));
        m_clientConnection.emplace(QDBusConnection::connectToBus(m_bus.address(), m_clientName));
        ASSERT_TRUE(m_portalConnection->isConnected()) << qPrintable(m_portalConnection->lastError().message());
        ASSERT_TRUE(m_clientConnection->isConnected());
        // The fake is built here but exported only in startPortal. Tests that skip startPortal
        // therefore run against a bus with no portal.
        m_portal = std::make_unique<FakePortal>(*m_portalConnection);
    }

    // Order matters here. The fake holds its own copy of the portal connection, and
    // disconnectFromBus closes a connection only once no QDBusConnection refers to it. So every
    // handle is dropped first.
    void TearDown() override
    {
        m_portal.reset();
        m_portalConnection.reset();
        m_clientConnection.reset();
        QDBusConnection::disconnectFromBus(m_serviceName);
        QDBusConnection::disconnectFromBus(m_clientName);
    }

    void startPortal()
    {
        // ASSERT inside a helper returns only from the helper, so a failure here does not stop the
        // calling test. The test still goes on, and it fails later.
        ASSERT_TRUE(m_portalConnection->registerObject(portalPath, m_portal.get(), QDBusConnection::ExportAllSlots));
        // The client addresses the portal by this well-known name.
        ASSERT_TRUE(m_portalConnection->registerService(u"org.freedesktop.portal.Desktop"_s));
    }

    // Writes the bytes inside the fixture's temporary folder. A failed open is only reported; the
    // path is returned anyway.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Builds the results a successful portal gives: the picture's location as a file URL under the
    // uri key.
    static QVariantMap pictureAt(const QString& path) { return {{u"uri"_s, QUrl::fromLocalFile(path).toString()}}; }

    // Runs the event loop until the request completes, at most `limit`.
    static std::optional<PortalScreenshotResult> await(PortalScreenshot& portal, std::chrono::milliseconds limit = 5s)
    {
        // Returns nullopt if `limit` passes before the callback runs. Whichever of the two fires
        // first quits the loop.
        std::optional<PortalScreenshotResult> result;
        QEventLoop loop;
        portal.request([&](PortalScreenshotResult r) {
            result = std::move(r);
            loop.quit();
        });
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
        return result;
    }

    // Runs the event loop for `duration` so that queued D-Bus messages and timers are delivered.
    static void spin(std::chrono::milliseconds duration)
    {
        QEventLoop loop;
        QTimer::singleShot(duration, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // Checks the kind, and also that the message is exactly the one portalScreenshotMessage gives
    // for that kind and is not empty. ASSERT failures end only this helper.
    static void expectError(const std::optional<PortalScreenshotResult>& result, PortalScreenshotErrorKind kind)
    {
        ASSERT_TRUE(result.has_value()) << "the request never completed";
        const auto* error = std::get_if<PortalScreenshotError>(&*result);
        ASSERT_NE(error, nullptr) << "a picture arrived";
        EXPECT_EQ(error->kind, kind);
        EXPECT_EQ(error->message, portalScreenshotMessage(kind));
        EXPECT_FALSE(error->message.isEmpty());
    }

    PrivateBus m_bus;
    QTemporaryDir m_files;
    QString m_serviceName;
    QString m_clientName;
    std::optional<QDBusConnection> m_portalConnection;
    std::optional<QDBusConnection> m_clientConnection;
    std::unique_ptr<FakePortal> m_portal;
};

// Every pixel gets a distinct opaque colour, so swapped channels or rows would fail the
// comparison. All values stay within 0–255: red goes up to 180, green up to 200, and blue down to
// 200 − 6·4 = 176.
QImage testPicture()
{
    QImage image(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 30, y * 50, 200 - x * y, 255));
    return image;
}

TEST_F(PortalScreenshotTest, PictureOfThePortalArrivesDecoded)
{
    startPortal();
    const QImage expected = testPicture();
    // Portals write the file name as it is or percent-encoded.
    const QString path = m_files.filePath(u"Schermata dell'11 dicembre – città.png"_s);
    const QUrl url = QUrl::fromLocalFile(path);

    struct Case {
        const char* name;
        Timing timing;
        QString uri;
    };
    // The cases cover both timings and both spellings of the file URI.
    const Case cases[] = {
        {"answer before the reply", Timing::beforeReply, url.toString(QUrl::FullyEncoded)},
        {"answer on the returned handle", Timing::onOwnHandle, url.toString(QUrl::FullyEncoded)},
        {"file name not encoded", Timing::beforeReply, u"file://"_s + path},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is saved again on every pass because it lies in a temporary folder, and the
        // client deletes it once it has been read.
        ASSERT_TRUE(expected.save(path, "PNG"));
        m_portal->answer = {.timing = c.timing, .response = 0, .results = {{u"uri"_s, c.uri}}};
        // A fresh client is made per case, so the options checked after the loop are those of the
        // last call.
        PortalScreenshot portal(*m_clientConnection);
        const auto result = await(portal);
        ASSERT_TRUE(result.has_value());
        const auto* image = std::get_if<QImage>(&*result);
        ASSERT_NE(image, nullptr) << qPrintable(std::get<PortalScreenshotError>(*result).message);
        EXPECT_EQ(image->convertToFormat(QImage::Format_ARGB32), expected);
        // Once the callback has run, the request no longer counts as running.
        EXPECT_FALSE(portal.isRunning());
    }
    // A non-interactive, non-modal request without a parent window.
    EXPECT_EQ(m_portal->parentWindow, QString());
    // The client must send both options as explicit false booleans, not leave them out.
    EXPECT_EQ(m_portal->options.value(u"interactive"_s), QVariant(false));
    EXPECT_EQ(m_portal->options.value(u"modal"_s), QVariant(false));
    EXPECT_FALSE(m_portal->options.value(u"handle_token"_s).toString().isEmpty());
}

// A portal may leave its picture in a temporary folder, readable by every user: once read,
// it goes. A file anywhere else is the desktop's, and a link may lead anywhere: they stay.
TEST_F(PortalScreenshotTest, ThePortalsFileGoesOnceReadOnlyFromATemporaryFolder)
{
    startPortal();
    // Beside the test's working folder, or in shared memory where the build lies in a
    // temporary folder itself.
    const auto temporary = [](const QString& path) {
        return std::ranges::any_of(temporaryFolders(), [&](const QString& folder) {
            return path == folder || path.startsWith(folder + u'/');
        });
    };
    const QString nearby = temporary(QDir::currentPath()) ? u"/dev/shm"_s : QDir::currentPath();
    QTemporaryDir elsewhere(QDir(nearby).filePath(u"portal-elsewhere-XXXXXX"_s));
    ASSERT_TRUE(elsewhere.isValid()) << "no folder outside the temporary ones to write in";
    // If this folder counted as temporary, the file kept there would be deleted, and the
    // "elsewhere" case would prove nothing.
    ASSERT_FALSE(temporary(elsewhere.path()));
    const QString inTemporary = m_files.filePath(u"out.png"_s);
    const QString kept = elsewhere.filePath(u"Schermata.png"_s);
    const QString link = m_files.filePath(u"link.png"_s);
    const QString garbage = m_files.filePath(u"garbage.png"_s);

    struct Case {
        const char* name;
        QString answered;
        bool stays;
        bool decoded;
    };
    const Case cases[] = {
        {"a file in a temporary folder", inTemporary, false, true},
        {"a file elsewhere", kept, true, true},
        {"a link in a temporary folder", link, true, true},
        {"an unreadable file in a temporary folder", garbage, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every file is recreated on each pass, since an earlier case may have deleted its own.
        ASSERT_TRUE(testPicture().save(inTemporary, "PNG"));
        ASSERT_TRUE(testPicture().save(kept, "PNG"));
        QFile::remove(link);
        // The link lies in a temporary folder and points to the file kept elsewhere.
        ASSERT_TRUE(QFile::link(kept, link));
        writeFile(u"garbage.png"_s, "not a picture");
        m_portal->answer = {.timing = Timing::beforeReply, .response = 0, .results = pictureAt(c.answered)};
        PortalScreenshot portal(*m_clientConnection);
        const auto result = await(portal);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(std::holds_alternative<QImage>(*result), c.decoded);
        // exists() follows a link to its target, so isSymLink is what shows that the link itself
        // is still there.
        EXPECT_EQ(QFileInfo(c.answered).isSymLink() || QFileInfo::exists(c.answered), c.stays);
        // The kept file must survive every case, including the link, so deleting never follows a
        // link to its target.
        EXPECT_TRUE(QFileInfo::exists(kept)); // also behind the link
    }
}

TEST(PortalLeftover, OnlyAPlainFileOfOursInOrBelowATemporaryFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir dir(root.path());
    // The folder tmp-other shares the beginning of tmp's name, to check that matching compares
    // whole path components.
    ASSERT_TRUE(dir.mkpath(u"tmp/sub"_s) && dir.mkpath(u"tmp-other"_s) && dir.mkpath(u"home"_s));
    const auto file = [&](const QString& name) {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("x");
        return path;
    };
    const QString temporary = dir.filePath(u"tmp"_s);
    const QStringList folders{temporary};
    const QString picture = file(u"home/picture.png"_s);
    // The return value is not checked; the tmp/link.png case below expects false either way.
    QFile::link(picture, dir.filePath(u"tmp/link.png"_s));
    struct Case {
        QString path;
        bool leftover;
    };
    const Case cases[] = {
        {file(u"tmp/out.png"_s), true},
        {file(u"tmp/sub/shot.png"_s), true},
        {file(u"tmp/sub/../shot.png"_s), true},
        {file(u"tmp-other/shot.png"_s), false}, // a name that only begins like the folder's
        {picture, false},
        {dir.filePath(u"tmp/link.png"_s), false},
        {dir.filePath(u"tmp/missing.png"_s), false},
        {temporary, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(isPortalLeftover(c.path, folders), c.leftover);
    }
    // With no temporary folders given, no file counts as a leftover.
    EXPECT_FALSE(isPortalLeftover(file(u"home/other.png"_s), {}));
    // The default folder list includes Qt's temporary path.
    EXPECT_TRUE(temporaryFolders().contains(QDir::tempPath()));
}

TEST_F(PortalScreenshotTest, RefusalsAndUnreadableAnswersAreErrors)
{
    startPortal();
    const QString garbage = writeFile(u"garbage.png"_s, "not a picture at all");
    const QString empty = writeFile(u"empty.png"_s, {});
    struct Case {
        const char* name;
        uint response;
        QVariantMap results;
        PortalScreenshotErrorKind kind;
    };
    // A nonzero response code is a refusal, even when the results point at a file.
    const Case cases[] = {
        {"cancelled by the user", 1, pictureAt(garbage), PortalScreenshotErrorKind::refused},
        {"ended otherwise", 2, {}, PortalScreenshotErrorKind::refused},
        {"no uri", 0, {}, PortalScreenshotErrorKind::badPicture},
        {"uri of another type", 0, {{u"uri"_s, 42}}, PortalScreenshotErrorKind::badPicture},
        {"remote uri", 0, {{u"uri"_s, u"http://127.0.0.1/shot.png"_s}}, PortalScreenshotErrorKind::badPicture},
        {"missing file", 0, pictureAt(m_files.filePath(u"none.png"_s)), PortalScreenshotErrorKind::badPicture},
        {"folder", 0, pictureAt(m_files.path()), PortalScreenshotErrorKind::badPicture},
        {"empty file", 0, pictureAt(empty), PortalScreenshotErrorKind::badPicture},
        {"not a picture", 0, pictureAt(garbage), PortalScreenshotErrorKind::badPicture},
    };
    // A single client serves every case, so it must accept a new request after each completed one.
    PortalScreenshot portal(*m_clientConnection);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_portal->answer = {.timing = Timing::beforeReply, .response = c.response, .results = c.results};
        expectError(await(portal), c.kind);
    }
    // Read once the portal answered with it, and left in a temporary folder.
    EXPECT_FALSE(QFile::exists(garbage));
}

TEST_F(PortalScreenshotTest, TheCallsErrorsAreTheirReasons)
{
    startPortal();
    const std::pair<QString, PortalScreenshotErrorKind> cases[] = {
        {u"org.freedesktop.DBus.Error.AccessDenied"_s, PortalScreenshotErrorKind::refused},
        {u"org.freedesktop.portal.Error.NotAllowed"_s, PortalScreenshotErrorKind::refused},
        {u"org.freedesktop.DBus.Error.NoReply"_s, PortalScreenshotErrorKind::timedOut},
        {u"org.freedesktop.DBus.Error.Timeout"_s, PortalScreenshotErrorKind::timedOut},
        // The bus's own: the portal did not start in time.
        {u"org.freedesktop.DBus.Error.TimedOut"_s, PortalScreenshotErrorKind::timedOut},
        {u"org.freedesktop.DBus.Error.ServiceUnknown"_s, PortalScreenshotErrorKind::unavailable},
        {u"org.freedesktop.DBus.Error.UnknownMethod"_s, PortalScreenshotErrorKind::unavailable},
    };
    PortalScreenshot portal(*m_clientConnection);
    for (const auto& [error, kind] : cases) {
        SCOPED_TRACE(error.toStdString());
        // Timing::never is irrelevant here, since the error reply is sent before timing is read.
        // The error's name alone decides the kind.
        m_portal->answer = {.timing = Timing::never, .response = 0, .results = {}, .error = error};
        expectError(await(portal), kind);
    }
}

TEST_F(PortalScreenshotTest, SilentPortalTimesOutAndIsAskedToClose)
{
    startPortal();
    m_portal->answer = {.timing = Timing::never, .response = 0, .results = {}};
    PortalScreenshot portal(*m_clientConnection);
    // The timeout is shortened so that the silent portal yields a result well within the 5 s await
    // limit.
    portal.setTimeout(800ms);
    QElapsedTimer clock;
    clock.start();
    expectError(await(portal), PortalScreenshotErrorKind::timedOut);
    EXPECT_GE(clock.elapsed(), 700); // a coarse timer may fire up to 5 % early
    // Gives the client's Close call time to reach the fake after the timeout result.
    spin(100ms);
    EXPECT_EQ(m_portal->request.closes, 1);
}

TEST_F(PortalScreenshotTest, ResponseFromAnotherSenderIsIgnored)
{
    startPortal();
    const QString path = m_files.filePath(u"forged.png"_s);
    ASSERT_TRUE(testPicture().save(path));
    m_portal->answer = {.timing = Timing::never, .response = 0, .results = {}};
    PortalScreenshot portal(*m_clientConnection);
    portal.setTimeout(800ms);
    std::optional<PortalScreenshotResult> result;
    // The request is made without await, so the test can act while it is still pending.
    portal.request([&](PortalScreenshotResult r) { result = std::move(r); });
    // 200 ms lets the call reach the fake, which records requestPath.
    spin(200ms);
    ASSERT_FALSE(m_portal->requestPath.isEmpty());

    const QString forgerName = m_clientName + u"-forger"_s;
    {
        // A third connection has its own unique name. It sends a well-formed Response, with a real
        // picture, to the same path and interface.
        QDBusConnection forger = QDBusConnection::connectToBus(m_bus.address(), forgerName);
        QDBusMessage signal =
            QDBusMessage::createSignal(m_portal->requestPath, u"org.freedesktop.portal.Request"_s, u"Response"_s);
        signal << uint(0) << pictureAt(path);
        ASSERT_TRUE(forger.send(signal));
        // Spinning runs well past the 800 ms timeout while the forger is still connected, so its
        // signal is certainly delivered.
        spin(1500ms);
    }
    QDBusConnection::disconnectFromBus(forgerName);
    // Only a timeout proves the forged picture was ignored; a picture or any other error would
    // not.
    expectError(result, PortalScreenshotErrorKind::timedOut);
}

TEST_F(PortalScreenshotTest, WithoutPortalTheRequestFailsAtOnce)
{
    PortalScreenshot portal(*m_clientConnection);
    QElapsedTimer clock;
    clock.start();
    expectError(await(portal), PortalScreenshotErrorKind::unavailable);
    // The check stays well below await's 5 s limit, so the error must come from the bus, not from
    // waiting out the timer.
    EXPECT_LT(clock.elapsed(), 5000);

    // Nor on a connection that is not connected.
    PortalScreenshot nowhere(QDBusConnection(u"never-connected"_s));
    expectError(await(nowhere), PortalScreenshotErrorKind::unavailable);
}

TEST_F(PortalScreenshotTest, CancelledRequestNeverCompletesAndIsClosed)
{
    startPortal();
    m_portal->answer = {.timing = Timing::never, .response = 0, .results = {}};
    PortalScreenshot portal(*m_clientConnection);
    // The spin below runs twice the timeout, so a callback from the timer would show up if cancel
    // did not stop it.
    portal.setTimeout(300ms);
    bool completed = false;
    portal.request([&](PortalScreenshotResult) { completed = true; });
    spin(100ms);
    EXPECT_TRUE(portal.isRunning());
    portal.cancel();
    EXPECT_FALSE(portal.isRunning());
    spin(600ms);
    EXPECT_FALSE(completed);
    EXPECT_EQ(m_portal->request.closes, 1);

    // A picture answered while the request is cancelled does not arrive either.
    const QString path = m_files.filePath(u"late.png"_s);
    ASSERT_TRUE(testPicture().save(path));
    // The Response comes 20 ms after the call, and cancel runs right after request, so the picture
    // arrives while the request is cancelled.
    m_portal->answer = {.timing = Timing::onOwnHandle, .response = 0, .results = pictureAt(path)};
    portal.request([&](PortalScreenshotResult) { completed = true; });
    portal.cancel();
    spin(300ms);
    EXPECT_FALSE(completed);
}

// The screen source of a Wayland session: every screen from one picture of the portal, asked
// for each time, and nothing else; the reason for each capability it lacks.
TEST_F(PortalScreenshotTest, TheSessionsScreenSourceGivesTheScreensFromThePortalAndNothingElse)
{
    startPortal();
    const std::unique_ptr<ScreenSource> source = makePortalScreenSource(*m_clientConnection);
    const ScreenCapabilities capabilities = source->capabilities();
    // Every row is missing, and each gives a reason that starts with the same Wayland-session
    // prefix.
    for (const ScreenCapabilityRow& row : screenCapabilityRows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(capabilities.has(row.capability));
        EXPECT_TRUE(capabilities.whyNot(row.capability).startsWith(u"In una sessione Wayland "_s));
    }

    const std::vector<ScreenInfo> screens = source->screens();
    ASSERT_EQ(screens.size(), 1u); // the offscreen platform's one
    const QRect desktop = screens[0].geometry;
    // The picture has exactly the screen's size and a per-pixel pattern, so any crop or offset
    // would show up in the comparison.
    QImage picture(desktop.size(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, 90));
    const QString path = m_files.filePath(u"desktop.png"_s);
    ASSERT_TRUE(picture.save(path, "PNG"));
    // Waits like await, for a grab of all screens, with the same 5 s limit.
    const auto grabbed = [&] {
        std::optional<ScreensGrab> result;
        QEventLoop loop;
        source->grabScreensAtOnce(screens, [&](ScreensGrab answer) {
            result = std::move(answer);
            loop.quit();
        });
        QTimer::singleShot(5s, &loop, &QEventLoop::quit);
        loop.exec();
        return result;
    };

    m_portal->answer = {.timing = Timing::beforeReply, .response = 0, .results = pictureAt(path)};
    std::optional<ScreensGrab> shown = grabbed();
    ASSERT_TRUE(shown && std::holds_alternative<ScreenPictures>(*shown));
    const ScreenPictures& pictures = std::get<ScreenPictures>(*shown);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures.at(screens[0].id).convertToFormat(QImage::Format_RGB32), picture);

    // Response 1 must become a refused grab error that carries the portal's refusal message.
    m_portal->answer = {.timing = Timing::beforeReply, .response = 1, .results = {}};
    shown = grabbed();
    ASSERT_TRUE(shown && std::holds_alternative<ScreenGrabError>(*shown));
    EXPECT_EQ(std::get<ScreenGrabError>(*shown).kind, ScreenGrabError::Kind::refused);
    EXPECT_EQ(std::get<ScreenGrabError>(*shown).message(), portalScreenshotMessage(PortalScreenshotErrorKind::refused));

    // Live grabs fail at once with the reason the capabilities give, with no portal call.
    const ScreenGrab live = source->grab(screens[0], QRectF(0, 0, 10, 10));
    ASSERT_TRUE(std::holds_alternative<ScreenGrabError>(live));
    EXPECT_EQ(std::get<ScreenGrabError>(live).message(), capabilities.whyNot(ScreenCapability::liveGrabs));
    EXPECT_TRUE(source->windowsFrontToBack().empty());
    EXPECT_EQ(source->activeWindow(), std::nullopt);
}

// The portal's file is read by whichever of Qt's decoders reads its type, some of which pass
// on what the file holds: the screens keep their format's promise all the same.
TEST_F(PortalScreenshotTest, TheSessionsScreensKeepTheirFormatsPromise)
{
    // Installs the test decoder for the raw picture type, so the portal's file is read by it.
    test::useRawImageDecoder();
    startPortal();
    const std::unique_ptr<ScreenSource> source = makePortalScreenSource(*m_clientConnection);
    const QImage padless =
        test::filledWithWord(source->screens().front().geometry.size(), QImage::Format_RGB32, 0x00336699);
    // The file is the screen-sized picture filled with one word, written in the raw format under
    // the fixture's folder.
    const QString path = writeFile(u"desktop.vraw"_s, test::rawImageData(padless));
    m_portal->answer = {.timing = Timing::beforeReply, .response = 0, .results = pictureAt(path)};
    // The helper reports how many screens it checked; this source has one.
    EXPECT_EQ(test::expectPicturesKeepTheirFormat(*source).screens, 1);
}

TEST(WaylandSession, FollowsTheSessionTypeThenTheWaylandDisplay)
{
    struct Case {
        const char* sessionType;
        const char* waylandDisplay;
        bool wayland;
    };
    // XDG_SESSION_TYPE decides whenever it is set, in any letter case. WAYLAND_DISPLAY is
    // consulted only when the session type is absent.
    const Case cases[] = {
        {"wayland", nullptr, true},   {"Wayland", "wayland-0", true},
        {"x11", nullptr, false},      {"x11", "wayland-1", false}, // a nested compositor inside an X11 session
        {nullptr, "wayland-0", true}, {"tty", "", false},
        {nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.sessionType ? c.sessionType : "-") << " "
                                        << (c.waylandDisplay ? c.waylandDisplay : "-"));
        // An empty environment keeps the test runner's own variables out of the check.
        QProcessEnvironment environment;
        if (c.sessionType)
            environment.insert(u"XDG_SESSION_TYPE"_s, QString::fromUtf8(c.sessionType));
        if (c.waylandDisplay)
            environment.insert(u"WAYLAND_DISPLAY"_s, QString::fromUtf8(c.waylandDisplay));
        EXPECT_EQ(isWaylandSession(environment), c.wayland);
    }
}

} // namespace vorlix::portaltest

#include "PortalScreenshotTest.moc"
