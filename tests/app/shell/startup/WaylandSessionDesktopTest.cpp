// The program in a Wayland session as a person on a wlroots desktop has it (sway, its
// desktop portal with the -wlr and -gtk backends): on Qt's xcb platform through XWayland,
// the program's own choice, and on Qt's wayland platform, which many set for every program.
// The whole screen and an area chosen by keys come from the real portal, each shot pixel
// for pixel what grim takes of the output; the overlay covers the output whole; the
// portal's picture does not stay in /tmp; and the terminal hears nothing of what the
// platform lacks. What the session cannot do is not offered, and a capture it cannot make
// is refused before anything is asked; pins float at their picture's size. On a desktop
// that lacks a piece of the portal's (its -gtk backend, PipeWire) the alert says what is
// missing and where to read about it, and the bus's error reaches the terminal only when
// the log is turned on. What the screen shows is read as a person reads it (Tesseract).

#include "app/support/CaptureSettings.h"
#include "app/support/DefaultsStore.h"
#include "app/support/NotificationCenter.h"
#include "app/support/Settings.h"
#include "core/analysis/TextRecognition.h"
#include "support/EventLoopWaits.h"
#include "support/desktop/WaylandSession.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QMap>
#include <QPainter>
#include <QRandomGenerator>
#include <QSet>
#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The fake needs moc, which does not reach into anonymous namespaces.
namespace vorlix::waylandtest {

// The desktop's notification service, so that the program's notice of a missing tray is a
// notification rather than an alert that would change the screen between two pictures.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    int count = 0;

public slots:
    uint Notify(const QString&, uint, const QString&, const QString&, const QString&, const QStringList&,
                const QVariantMap&, int)
    {
        return uint(++count);
    }
};

} // namespace vorlix::waylandtest

namespace {

using namespace vorlix;
using namespace vorlix::test;

constexpr QSize outputSize{1280, 800};
// How long a window the program opens may take to show: the wait ends when it shows, and a
// machine loaded with other sessions and builds took more than 20 s.
constexpr auto windowShowing = 60s;
constexpr QSize fixedSize{240, 150};

// Blocks of colours from a fixed seed: every area of the picture differs from every other.
QImage fixturePicture()
{
    QImage picture(720, 480, QImage::Format_RGB32);
    QRandomGenerator colours(7);
    for (int y = 0; y < picture.height(); y += 6)
        for (int x = 0; x < picture.width(); x += 6) {
            const QRgb colour = 0xff000000u | colours.generate();
            for (int dy = 0; dy < 6; ++dy)
                for (int dx = 0; dx < 6; ++dx)
                    picture.setPixel(x + dx, y + dy, colour);
        }
    return picture;
}

// The pixels that differ, but for those in `apart`.
qint64 differingPixels(const QImage& a, const QImage& b, const QRect& apart = {})
{
    if (a.size() != b.size())
        return qint64(std::max(a.width(), b.width())) * std::max(a.height(), b.height());
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x)
            differing += (left.pixel(x, y) & 0xffffff) != (right.pixel(x, y) & 0xffffff) && !apart.contains(x, y);
    return differing;
}

// Where `part` lies in `whole`, pixel for pixel.
std::optional<QPoint> placeOf(const QImage& part, const QImage& whole)
{
    const QImage small = part.convertToFormat(QImage::Format_RGB32);
    const QImage large = whole.convertToFormat(QImage::Format_RGB32);
    for (int top = 0; top + small.height() <= large.height(); ++top)
        for (int left = 0; left + small.width() <= large.width(); ++left) {
            bool same = true;
            for (int y = 0; same && y < small.height(); ++y)
                same = std::equal(reinterpret_cast<const QRgb*>(small.constScanLine(y)),
                                  reinterpret_cast<const QRgb*>(small.constScanLine(y)) + small.width(),
                                  reinterpret_cast<const QRgb*>(large.constScanLine(top + y)) + left,
                                  [](QRgb a, QRgb b) { return (a & 0xffffff) == (b & 0xffffff); });
            if (same)
                return QPoint(left, top);
        }
    return std::nullopt;
}

// The words of `text` in lower case, one space between each: what is read of a screen
// keeps them, where a dot or an apostrophe may come out otherwise.
QString wordsOf(const QString& text)
{
    QString words = text.toLower();
    for (QChar& character : words)
        if (!character.isLetterOrNumber())
            character = u' ';
    return words.simplified();
}

// The words in `area` of the output as a person reads them.
QString textIn(const QImage& output, const QRect& area)
{
    return wordsOf(TextRecognition::recognizeNow(output.copy(area)).text);
}

testing::AssertionResult reads(const QString& read, const QString& expected)
{
    if (read.contains(wordsOf(expected)))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "read \"" << read.toStdString() << "\"";
}

QRect rectOf(const QJsonObject& window)
{
    const QJsonObject rect = window.value(u"rect"_s).toObject();
    return {rect.value(u"x"_s).toInt(), rect.value(u"y"_s).toInt(), rect.value(u"width"_s).toInt(),
            rect.value(u"height"_s).toInt()};
}

class WaylandSessionTest : public testing::Test {
protected:
    void startSession(const char* platform, WaylandDesktop desktop = {})
    {
        m_platform = platform;
        if (const std::optional<QString> why = WaylandSession::whyUnavailable())
            GTEST_SKIP() << why->toStdString();
        try {
            m_session = std::make_unique<WaylandSession>(outputSize, desktop);
        } catch (const std::exception& failure) {
            FAIL() << failure.what();
        }
        m_bus.emplace(QDBusConnection::connectToBus(m_session->busAddress(), u"wayland-session"_s));
        ASSERT_TRUE(m_bus->isConnected()) << m_bus->lastError().message().toStdString();
        ASSERT_TRUE(m_bus->registerObject(u"/org/freedesktop/Notifications"_s, &m_notifications,
                                          QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(m_bus->registerService(u"org.freedesktop.Notifications"_s));

        m_logPath = m_session->home() + u"/vorlix.log"_s;
        m_historyFolder = m_session->home() + u"/Downloads/Vorlix"_s;
        const QString config = m_session->home() + u"/.config"_s;
        {
            NotificationCenter notifications;
            Settings settings(std::make_unique<QSettingsDefaultsStore>(config + u"/Vorlix/Vorlix.ini"_s),
                              notifications);
            settings.set(setting::lastCaptureSize,
                         std::optional(CaptureSize{
                             .width = fixedSize.width(), .height = fixedSize.height(), .ratioOnly = false}));
        }
        QSettings ini(config + u"/Vorlix/Vorlix.ini"_s, QSettings::IniFormat);
        ini.setValue(u"checksForUpdates"_s, false);
        ini.sync();
        m_command = reachableCommand();
        ASSERT_FALSE(m_command.isEmpty()) << "cannot copy the program for the session's user";
        m_fixture = m_session->home() + u"/fixture.png"_s;
        ASSERT_TRUE(fixturePicture().save(m_fixture));
        m_session->giveToUser(config);
        m_session->giveToUser(m_fixture);
    }

    void TearDown() override
    {
        m_program.stop();
        m_bus.reset();
        QDBusConnection::disconnectFromBus(u"wayland-session"_s);
        m_session.reset();
    }

    // The command as the session's user can run it: the build's, or, where the build folder
    // is closed to other users (a checkout in root's home), a copy laid out as installed,
    // the program in lib/vorlix/ beside the command's bin/.
    QString reachableCommand() const
    {
        const auto runs = [&](const char* path) {
            return m_session->run({u"test"_s, u"-x"_s, QString::fromUtf8(path)}).exitCode == 0;
        };
        if (runs(VORLIX_EXECUTABLE) && runs(VORLIX_PROGRAM))
            return QString::fromUtf8(VORLIX_EXECUTABLE);
        const QString installed = m_session->home() + u"/installed"_s;
        const QString command = installed + u"/bin/vorlix"_s;
        const QString program = installed + u"/lib/vorlix/vorlix"_s;
        if (!QDir().mkpath(installed + u"/bin"_s) || !QDir().mkpath(installed + u"/lib/vorlix"_s) ||
            !QFile::copy(QString::fromUtf8(VORLIX_EXECUTABLE), command) ||
            !QFile::copy(QString::fromUtf8(VORLIX_PROGRAM), program))
            return {};
        m_session->giveToUser(installed);
        return command;
    }

    bool onWayland() const { return m_platform == "wayland"; }

    // Shows on the output a picture of `pixels` whose every pixel has a colour of its own, and
    // another for `second` output than for the first.
    bool showWallpaper(const QString& output, QSize pixels, bool second) const
    {
        QImage wallpaper(pixels, QImage::Format_RGB32);
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x)
                wallpaper.setPixel(x, y, qRgb(x & 0xff, y & 0xff, (x >> 8) << 4 | y >> 8 | (second ? 0x80 : 0)));
        const QString path = m_session->home() + u"/"_s + output + u".png"_s;
        if (!wallpaper.save(path))
            return false;
        m_session->giveToUser(path);
        return m_session->sway({u"output"_s, output, u"bg"_s, path, u"center"_s});
    }

    std::vector<std::string> programEnvironment() const
    {
        return {"QT_QPA_PLATFORM=" + m_platform, "QT_LOGGING_RULES=" + m_loggingRules};
    }

    QByteArray log() const
    {
        QFile file(m_logPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QSet<QString> shots() const
    {
        const QStringList names = QDir(m_historyFolder).entryList({u"*.png"_s}, QDir::Files);
        return {names.begin(), names.end()};
    }

    std::vector<QJsonObject> programWindows() const
    {
        std::vector<QJsonObject> found;
        for (const QJsonObject& window : m_session->windows())
            if (window.value(u"pid"_s).toInt() == m_program.pid())
                found.push_back(window);
        return found;
    }

    // Hands `url` to the running program by a later start, as a desktop shortcut does; one a
    // second at most, as the program takes them.
    void hand(const QString& url)
    {
        if (m_lastURL.isValid())
            processEventsFor(std::chrono::milliseconds(std::max<qint64>(0, 1200 - m_lastURL.elapsed())));
        const WaylandSession::Result handed = m_session->run({m_command, url}, programEnvironment(), 15s);
        EXPECT_EQ(handed.exitCode, 0) << url.toStdString();
        m_lastURL.start();
    }

    // Waits until the output shows something other than `before`, the overlay, and then until
    // it holds still: the overlay has the keyboard once it is drawn.
    bool overlayShows(const QImage& before) const
    {
        return waitUntil(
                   [&] {
                       const QImage now = m_session->screenshot();
                       return !now.isNull() && differingPixels(now, before) > 0;
                   },
                   15s) &&
               !m_session->settledScreenshot().isNull();
    }

    // The new shot in the history once it is whole; null when none came, and then the output
    // as it shows goes beside the test program, into wayland-failures/.
    QImage newShot(const QSet<QString>& before) const
    {
        QSet<QString> added;
        if (!waitUntil([&] { return !(added = shots() - before).isEmpty(); }, 20s)) {
            keep(u"output"_s, m_session->screenshot());
            return {};
        }
        return QImage(QDir(m_historyFolder).filePath(*added.begin()));
    }

    // Keeps a picture of a failure beside the test program.
    void keep(const QString& name, const QImage& picture) const
    {
        const QString folder = QDir::current().filePath(u"wayland-failures"_s);
        QDir().mkpath(folder);
        const QString test =
            QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name()).replace(u'/', u'-');
        picture.save(folder + u'/' + test + u'-' + name + u".png"_s);
    }

    // A window of the program's that was not among `known` (ids of sway's tree), once one shows.
    std::optional<QJsonObject> newWindow(const QSet<qint64>& known) const
    {
        std::optional<QJsonObject> found;
        waitUntil(
            [&] {
                for (const QJsonObject& window : programWindows())
                    if (!known.contains(window.value(u"id"_s).toInteger()))
                        found = window;
                return found.has_value();
            },
            windowShowing);
        return found;
    }

    QSet<qint64> programWindowIds() const
    {
        QSet<qint64> ids;
        for (const QJsonObject& window : programWindows())
            ids.insert(window.value(u"id"_s).toInteger());
        return ids;
    }

    // The words in `window` once `shown` has come there, or what it read last; then the output
    // is kept beside the test.
    QString textOnceShown(const QJsonObject& window, const QString& shown) const
    {
        QString read;
        if (waitUntil([&] { return reads(read = textIn(m_session->settledScreenshot(), rectOf(window)), shown); }, 20s))
            return read;
        keep(u"text"_s, m_session->screenshot());
        return read;
    }

    std::string m_platform;
    std::string m_loggingRules = "vorlix.*.info=true";
    std::unique_ptr<WaylandSession> m_session;
    std::optional<QDBusConnection> m_bus;
    waylandtest::FakeNotifications m_notifications;
    QString m_logPath;
    QString m_historyFolder;
    QString m_command;
    QString m_fixture;
    ChildProcess m_program;
    QElapsedTimer m_lastURL;
};

class WaylandProgram : public WaylandSessionTest, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override { startSession(GetParam()); }
};

TEST_P(WaylandProgram, ShotsThroughThePortalAreWhatTheOutputShowsAndTheOverlayCoversItWhole)
{
    m_program = m_session->start({m_command.toStdString(), m_fixture.toStdString()}, programEnvironment(), m_logPath);
    ASSERT_TRUE(waitUntil([&] { return !programWindows().empty(); }, windowShowing)) << "no editor\n" << log().data();
    const QString outOfThePortal = m_session->temporaryFolder() + u"/out.png"_s;

    // The whole screen: "Tutto in uno", then F.
    QImage shown = m_session->settledScreenshot();
    ASSERT_FALSE(shown.isNull()) << "the output never settled";
    QSet<QString> before = shots();
    hand(u"vorlix://capture/all-in-one"_s);
    ASSERT_TRUE(overlayShows(shown)) << log().data();
    ASSERT_TRUE(m_session->type({u"f"_s}));
    QImage shot = newShot(before);
    ASSERT_FALSE(shot.isNull()) << "no shot of the whole screen\n" << log().data();
    EXPECT_EQ(shot.size(), outputSize);
    EXPECT_EQ(differingPixels(shot, shown), 0);
    EXPECT_FALSE(QFile::exists(outOfThePortal)) << "the portal's picture stayed in /tmp";

    // An area of the fixed size, moved by the arrow keys and taken with Return.
    shown = m_session->settledScreenshot();
    ASSERT_FALSE(shown.isNull());
    before = shots();
    hand(u"vorlix://capture/fixed"_s);
    ASSERT_TRUE(overlayShows(shown)) << log().data();
    ASSERT_TRUE(m_session->type({u"-M"_s, u"shift"_s, u"-k"_s, u"Right"_s, u"-k"_s, u"Right"_s, u"-k"_s, u"Down"_s,
                                 u"-m"_s, u"shift"_s, u"-k"_s, u"Return"_s}));
    shot = newShot(before);
    ASSERT_FALSE(shot.isNull()) << "no shot of the area\n" << log().data();
    EXPECT_EQ(shot.size(), fixedSize);
    EXPECT_TRUE(placeOf(shot, shown).has_value()) << "the area's pixels are nowhere on the output";
    EXPECT_FALSE(QFile::exists(outOfThePortal));

    // An area dragged with the pointer, which only XWayland's programs can be given here.
    if (!onWayland()) {
        shown = m_session->settledScreenshot();
        before = shots();
        hand(u"vorlix://capture/area"_s);
        ASSERT_TRUE(overlayShows(shown)) << log().data();
        const QRect dragged(100, 120, 200, 150);
        const QString drag = u"mousemove %1 %2 mousedown 1 sleep 0.2 mousemove 200 200 sleep 0.2 mousemove %3 %4 "
                             u"sleep 0.2 mouseup 1"_s.arg(dragged.left())
                                 .arg(dragged.top())
                                 .arg(dragged.right() + 1)
                                 .arg(dragged.bottom() + 1);
        ASSERT_EQ(m_session->run(QStringList{u"xdotool"_s} + drag.split(u' ')).exitCode, 0);
        shot = newShot(before);
        ASSERT_FALSE(shot.isNull()) << "no shot of the dragged area\n" << log().data();
        EXPECT_EQ(differingPixels(shot, shown.copy(dragged)), 0);
        EXPECT_FALSE(QFile::exists(outOfThePortal));
    }

    // The area overlay covers the whole output, where no pointer drags over a Wayland window.
    shown = m_session->settledScreenshot();
    hand(u"vorlix://capture/area"_s);
    ASSERT_TRUE(overlayShows(shown)) << log().data();
    if (onWayland()) {
        std::optional<QJsonObject> overlay;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (const QJsonObject& window : programWindows())
                    if (window.value(u"focused"_s).toBool())
                        overlay = window;
                return overlay.has_value();
            },
            5s));
        const QJsonObject rect = overlay->value(u"rect"_s).toObject();
        const QString place = u"%1,%2 %3×%4"_s.arg(rect.value(u"x"_s).toInt())
                                  .arg(rect.value(u"y"_s).toInt())
                                  .arg(rect.value(u"width"_s).toInt())
                                  .arg(rect.value(u"height"_s).toInt());
        EXPECT_EQ(place, u"0,0 %1×%2"_s.arg(outputSize.width()).arg(outputSize.height()));
        EXPECT_EQ(overlay->value(u"fullscreen_mode"_s).toInt(), 1) << "not full screen";
    }
    ASSERT_TRUE(m_session->type({u"-k"_s, u"Escape"_s}));
    EXPECT_TRUE(waitUntil([&] { return differingPixels(m_session->screenshot(), shown) == 0; }, 10s))
        << "the overlay stayed";

    // The shot's copy, whose notice shows and goes, and which a Wayland program pastes
    // through Qt's clipboard, the picture whole once it is made.
    ASSERT_TRUE(m_session->type(
        {u"-M"_s, u"ctrl"_s, u"-M"_s, u"shift"_s, u"-k"_s, u"c"_s, u"-m"_s, u"shift"_s, u"-m"_s, u"ctrl"_s}));
    processEventsFor(2500ms);
    if (onWayland()) {
        const WaylandSession::Result pasted = m_session->run({u"wl-paste"_s, u"--type"_s, u"image/png"_s});
        EXPECT_EQ(pasted.exitCode, 0);
        EXPECT_EQ(QImage::fromData(pasted.output, "PNG").convertToFormat(QImage::Format_RGB32),
                  shot.convertToFormat(QImage::Format_RGB32));
    }
    const QString said = QString::fromUtf8(log());
    EXPECT_FALSE(said.contains(u"does not support setting window opacity"_s)) << said.toStdString();
    EXPECT_FALSE(said.contains(u"systemTrayWindowChanged"_s)) << said.toStdString();
    EXPECT_TRUE(m_program.isRunning());
}

// Two outputs side by side, the second less tall, each showing a picture whose every pixel
// has a colour of its own. The whole screen, by F in "Tutto in uno" and by the link, is the
// output the pointer and the keyboard are on; an area dragged to a corner where no output
// goes on reaches the edge, by the pointer and by the arrow keys, and one dragged to where
// the other output goes on ends where the pointer does. The pointer is the compositor's;
// XWayland's programs are dragged over through XWayland itself (xdotool), as XWayland
// here may hand them a press after the moves that followed it.
TEST_P(WaylandProgram, TheWholeScreenIsTheOnePointedAtAndAreasReachEachEdge)
{
    const QRect first(QPoint(), outputSize);
    const std::optional<QRect> second = m_session->addOutput(QSize(1024, 768));
    ASSERT_TRUE(second) << m_session->swayLog().data();
    const std::pair<QString, QRect> outputs[] = {{u"HEADLESS-1"_s, first}, {u"HEADLESS-2"_s, *second}};
    for (const auto& [name, place] : outputs)
        ASSERT_TRUE(showWallpaper(name, place.size(), place.x() != 0));
    m_program = m_session->start({m_command.toStdString(), m_fixture.toStdString()}, programEnvironment(), m_logPath);
    ASSERT_TRUE(waitUntil([&] { return !programWindows().empty(); }, windowShowing)) << "no editor\n" << log().data();

    for (const auto& [name, place] : outputs) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(m_session->pointTo(place.center()));
        // The pointer shows in the pictures, drawn as the window under it asks.
        const QRect pointer(place.center() - place.topLeft() - QPoint(32, 32), QSize(96, 96));
        ASSERT_TRUE(m_session->focusOutput(name));
        QImage shown = m_session->settledScreenshot();
        ASSERT_FALSE(shown.isNull());
        QSet<QString> before = shots();
        hand(u"vorlix://capture/all-in-one"_s);
        ASSERT_TRUE(overlayShows(shown)) << log().data();
        ASSERT_TRUE(m_session->type({u"f"_s}));
        QImage shot = newShot(before);
        ASSERT_FALSE(shot.isNull()) << "no shot of the whole screen\n" << log().data();
        EXPECT_EQ(differingPixels(shot, shown.copy(place), pointer), 0) << "F";

        shown = m_session->settledScreenshot();
        before = shots();
        const std::size_t windows = programWindows().size();
        hand(u"vorlix://capture/screen"_s);
        ASSERT_TRUE(waitUntil([&] { return programWindows().size() > windows; }, 10s)) << "no question";
        processEventsFor(500ms);
        ASSERT_TRUE(m_session->type({u"-k"_s, u"Return"_s}));
        shot = newShot(before);
        ASSERT_FALSE(shot.isNull()) << "no shot of the screen\n" << log().data();
        EXPECT_EQ(differingPixels(shot, shown.copy(place), pointer), 0) << "the link";
    }

    struct Case {
        const char* what;
        QPoint from, to;
        QStringList keys; // typed before the release
        QRect area;       // in the layout
    };
    const QPoint secondEnd = second->bottomRight();
    const QPoint firstEnd = first.bottomRight();
    const Case cases[] = {
        {"to the second output's bottom-right corner",
         secondEnd - QPoint(200, 150),
         secondEnd,
         {},
         QRect(secondEnd - QPoint(200, 150), QSize(201, 151))},
        {"from there",
         secondEnd,
         secondEnd - QPoint(200, 150),
         {},
         QRect(secondEnd - QPoint(200, 150), QSize(201, 151))},
        {"to the second output's top-right corner by keys",
         QPoint(secondEnd.x() - 200, 150),
         QPoint(secondEnd.x() - 4, 3),
         {u"-M"_s, u"shift"_s, u"-k"_s, u"Right"_s, u"-k"_s, u"Up"_s, u"-m"_s, u"shift"_s},
         QRect(secondEnd.x() - 200, 0, 201, 150)},
        {"to the first output's bottom-left corner",
         QPoint(200, firstEnd.y() - 150),
         QPoint(0, firstEnd.y()),
         {},
         QRect(0, firstEnd.y() - 150, 200, 151)},
        {"to the first output's bottom-right corner, below the second",
         firstEnd - QPoint(200, 20),
         firstEnd,
         {},
         QRect(firstEnd - QPoint(200, 20), QSize(201, 21))},
        {"to the first output's last column, beside the second",
         QPoint(firstEnd.x() - 200, 200),
         QPoint(firstEnd.x(), 300),
         {},
         QRect(firstEnd.x() - 200, 200, 200, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // On the area's output, away from the area while the screen is taken: the pointer
        // shows in the pictures.
        ASSERT_TRUE(m_session->pointTo(second->contains(c.from) ? second->center() : first.center()));
        const QImage shown = m_session->settledScreenshot();
        ASSERT_FALSE(shown.isNull());
        const QSet<QString> before = shots();
        hand(u"vorlix://capture/area"_s);
        ASSERT_TRUE(overlayShows(shown)) << log().data();
        const auto xdotool = [&](const QStringList& arguments) {
            return m_session->run(QStringList{u"xdotool"_s} + arguments).exitCode == 0;
        };
        const auto to = [](QPoint p) {
            return QStringList{u"mousemove"_s, QString::number(p.x()), QString::number(p.y())};
        };
        const QPoint middle = (c.from + c.to) / 2;
        if (onWayland()) {
            ASSERT_TRUE(m_session->pointTo(c.from) && m_session->press());
            ASSERT_TRUE(m_session->pointTo(middle) && m_session->pointTo(c.to));
        } else {
            ASSERT_TRUE(xdotool(to(c.from) + QStringList{u"mousedown"_s, u"1"_s} + to(middle) + to(c.to)));
        }
        if (!c.keys.isEmpty()) {
            ASSERT_TRUE(m_session->type(c.keys));
        }
        processEventsFor(200ms);
        ASSERT_TRUE(onWayland() ? m_session->release() : xdotool({u"mouseup"_s, u"1"_s}));
        const QImage shot = newShot(before);
        ASSERT_FALSE(shot.isNull()) << "no shot of the area\n" << log().data();
        EXPECT_EQ(shot.size().width(), c.area.width());
        EXPECT_EQ(shot.size().height(), c.area.height());
        EXPECT_EQ(differingPixels(shot, shown.copy(c.area)), 0);
    }
}

// A session that cannot capture a window does not offer one: "Tutto in uno" says nothing of
// a click on a window, and the active window asked for by a link is refused with the reason
// at once, not after a question. A pin floats at its picture's size, where sway would tile
// a window beside the editor.
TEST_P(WaylandProgram, WhatTheSessionCannotDoIsNotOfferedAndAPinFloatsAtItsSize)
{
    m_program = m_session->start({m_command.toStdString(), m_fixture.toStdString()}, programEnvironment(), m_logPath);
    ASSERT_TRUE(waitUntil([&] { return !programWindows().empty(); }, windowShowing)) << "no editor\n" << log().data();
    const QSet<qint64> editor = programWindowIds();

    QImage shown = m_session->settledScreenshot();
    ASSERT_FALSE(shown.isNull()) << "the output never settled";
    hand(u"vorlix://capture/all-in-one"_s);
    ASSERT_TRUE(overlayShows(shown)) << log().data();
    // The hint's band, 40 pixels down the output and centred on it, away from the loupe.
    const QImage overlay = m_session->settledScreenshot();
    const QString hint = textIn(overlay, QRect(outputSize.width() / 4, 38, outputSize.width() / 2, 36));
    EXPECT_TRUE(reads(hint, u"Trascina per un'area"_s));
    EXPECT_TRUE(reads(hint, u"F per lo schermo intero"_s));
    EXPECT_FALSE(reads(hint, u"finestra"_s));
    if (!reads(hint, u"schermo intero"_s))
        keep(u"hint"_s, overlay);
    ASSERT_TRUE(m_session->type({u"-k"_s, u"Escape"_s}));
    ASSERT_TRUE(waitUntil([&] { return differingPixels(m_session->screenshot(), shown) == 0; }, 10s))
        << "the overlay stayed";

    hand(u"vorlix://capture/active-window"_s);
    const std::optional<QJsonObject> alert = newWindow(editor);
    ASSERT_TRUE(alert.has_value()) << "no alert\n" << log().data();
    const QString said = textOnceShown(*alert, u"singola finestra"_s);
    EXPECT_TRUE(reads(said, u"In una sessione Wayland non è possibile catturare una singola finestra."_s));
    EXPECT_FALSE(reads(said, u"catturare adesso"_s));
    ASSERT_TRUE(m_session->type({u"-k"_s, u"Return"_s}));
    ASSERT_TRUE(waitUntil([&] { return programWindowIds() == editor; }, 10s)) << "the alert stayed";

    // "Metti sul leggio" in the editor, which has the keyboard again. Through XWayland the pin
    // is a window of X11 that sway floats, as it floats every tool window; Alt does not
    // reach it from wtype there.
    if (onWayland()) {
        ASSERT_TRUE(m_session->type(
            {u"-M"_s, u"ctrl"_s, u"-M"_s, u"alt"_s, u"-k"_s, u"p"_s, u"-m"_s, u"alt"_s, u"-m"_s, u"ctrl"_s}));
        const std::optional<QJsonObject> pin = newWindow(editor);
        ASSERT_TRUE(pin.has_value()) << "no pin\n" << log().data();
        const auto pinNow = [&] {
            for (const QJsonObject& window : programWindows())
                if (window.value(u"id"_s) == pin->value(u"id"_s))
                    return window;
            return QJsonObject();
        };
        const auto contentSize = [](const QJsonObject& window) {
            const QJsonObject content = window.value(u"window_rect"_s).toObject();
            return QSize(content.value(u"width"_s).toInt(), content.value(u"height"_s).toInt());
        };
        processEventsFor(1s);
        EXPECT_EQ(pinNow().value(u"type"_s).toString(), u"floating_con"_s) << "tiled beside the editor";
        EXPECT_EQ(contentSize(pinNow()), fixturePicture().size());
        // Resizable once shown, as a person resizes a floating window: the pin takes the
        // smaller size the compositor asks for (its title bar and borders aside), keeps its
        // proportions, and the compositor fits its frame to the pin. A pin of one size would
        // stay in the frame it was asked to take.
        const QSize picture = fixturePicture().size();
        ASSERT_TRUE(m_session->swayCommand(
            u"[con_id=%1] resize set width %2 px height %3 px"_s.arg(pin->value(u"id"_s).toInteger())
                .arg(picture.width() / 2)
                .arg(picture.height() / 2)));
        const auto resizedKeepingProportions = [&] {
            const QSize now = contentSize(pinNow());
            return now.width() <= picture.width() / 2 &&
                   std::abs(now.width() * picture.height() - now.height() * picture.width()) <= picture.width();
        };
        EXPECT_TRUE(waitUntil(resizedKeepingProportions, 5s))
            << "the pin stayed at " << contentSize(pinNow()).width() << "×" << contentSize(pinNow()).height() << "\n"
            << log().data();
        if (HasFailure())
            keep(u"pin"_s, m_session->screenshot());
    }
    EXPECT_TRUE(m_program.isRunning());
}

INSTANTIATE_TEST_SUITE_P(Platforms, WaylandProgram, testing::Values("xcb", "wayland"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Two outputs, the second of 1024 × 768 pixels at a scale of 2 (512 × 384 points, which
// XWayland tells of at a scale of 1), each with a bar and its tray along the bottom, as
// sway shows them; each shows a picture whose every pixel has a colour of its own.
class WaylandScaledOutputs : public WaylandSessionTest, public testing::WithParamInterface<const char*> {
protected:
    static constexpr QSize secondPixels{1024, 768};
    static constexpr int secondScale = 2;

    void SetUp() override
    {
        startSession(GetParam(), {.trayBar = true});
        if (IsSkipped() || HasFatalFailure())
            return;
        const std::optional<QRect> second = m_session->addOutput(secondPixels, secondScale);
        ASSERT_TRUE(second) << m_session->swayLog().data();
        m_second = *second;
        ASSERT_TRUE(showWallpaper(u"HEADLESS-1"_s, outputSize, false));
        ASSERT_TRUE(showWallpaper(u"HEADLESS-2"_s, secondPixels, true));
    }

    // The output once it has held still, in its own pixels.
    QImage settledOutput(const QString& name) const
    {
        // A window that asked to be brought forward is drawn by sway in the urgent colours
        // until a timer of sway's own clears them after it has the focus: not the program's
        // pixels, and gone by the time a shot is compared with these.
        m_session->sway({u"[urgent=latest]"_s, u"urgent"_s, u"disable"_s});
        QImage last = m_session->outputShot(name);
        QImage now;
        waitUntil(
            [&] {
                processEventsFor(300ms);
                now = m_session->outputShot(name);
                return !now.isNull() && std::exchange(last, now) == now;
            },
            10s);
        return now;
    }

    // The pixels of a shot that differ from `shown`, but for those around the pointer at
    // `pointer` (pixels of the output), which the pictures show drawn as the window under it
    // asks.
    static qint64 differingBesidesPointer(const QImage& shot, const QImage& shown, QPoint pointer, int scale)
    {
        return differingPixels(shot, shown, QRect(pointer - QPoint(32, 32) * scale, QSize(96, 96) * scale));
    }

    // Drags with the compositor's pointer from `from` through `through` to `to`, as a person
    // does: no shot may come before the release.
    void drag(QPointF from, QPointF through, QPointF to)
    {
        const QSet<QString> before = shots();
        // The hand comes to the start, where the overlay may have shown under a pointer that
        // stood still.
        for (const QPointF point : {from + QPointF(3, 3), from}) {
            ASSERT_TRUE(m_session->pointTo(point));
            processEventsFor(300ms);
        }
        ASSERT_TRUE(m_session->press());
        processEventsFor(300ms);
        for (const QPointF point : {through, to}) {
            ASSERT_TRUE(m_session->pointTo(point));
            processEventsFor(300ms);
        }
        processEventsFor(700ms);
        EXPECT_EQ(shots(), before) << "a shot before the release";
        ASSERT_TRUE(m_session->release());
    }

    // Where the output's bar shows the program's icon, in the layout: the middle of what the
    // bar shows at its right end.
    std::optional<QPoint> trayIconOn(const QString& output, QRect place, int scale) const
    {
        const QImage shown = m_session->outputShot(output).convertToFormat(QImage::Format_RGB32);
        const QRect workspace = m_session->workspaceOf(output);
        if (shown.isNull() || workspace.isEmpty())
            return std::nullopt;
        const int barTop = (workspace.bottom() + 1 - place.top()) * scale;
        const QRgb ground = shown.pixel(shown.width() / 2, (barTop + shown.height()) / 2);
        QRect icon;
        for (int y = barTop; y < shown.height(); ++y)
            for (int x = shown.width() * 3 / 4; x < shown.width(); ++x)
                if (shown.pixel(x, y) != ground)
                    icon |= QRect(x, y, 1, 1);
        if (icon.isEmpty())
            return std::nullopt;
        return place.topLeft() + icon.center() / scale;
    }

    // Where in `menu` (a rectangle of the output's pixels) the item reading `title` lies, in
    // the output's pixels: read band by band, as a person reads down a menu.
    std::optional<QPoint> itemIn(const QImage& output, const QRect& menu, const QString& title, int scale) const
    {
        const int band = 20 * scale;
        std::optional<int> firstTop, lastTop;
        for (int top = menu.top(); top + band <= menu.bottom(); top += 3 * scale)
            if (reads(textIn(output, QRect(menu.left(), top, menu.width(), band)), title)) {
                firstTop = firstTop.value_or(top);
                lastTop = top;
            } else if (firstTop) {
                break;
            }
        if (!firstTop)
            return std::nullopt;
        return QPoint(menu.left() + menu.width() / 3, (*firstTop + *lastTop + band) / 2);
    }

    // The place in the layout of the program's menu that is shown: natively a window of sway's
    // that was not among `known`; through XWayland a window sway does not manage, which X tells.
    std::optional<QRect> menuIn(const QSet<qint64>& known) const
    {
        if (onWayland()) {
            const std::optional<QJsonObject> window = newWindow(known);
            if (!window)
                return std::nullopt;
            EXPECT_EQ(window->value(u"type"_s).toString(), u"floating_con"_s) << "tiled beside the other window";
            return rectOf(*window);
        }
        const WaylandSession::Result shown =
            m_session->run({u"xdotool"_s, u"search"_s, u"--onlyvisible"_s, u"--class"_s, u"vorlix"_s,
                            u"getwindowgeometry"_s, u"--shell"_s, u"%@"_s});
        QMap<QString, int> values;
        for (const QByteArray& line : shown.output.split('\n'))
            if (const int equals = line.indexOf('='); equals > 0)
                values[QString::fromLatin1(line.left(equals))] = line.mid(equals + 1).toInt();
        if (!values.contains(u"WIDTH"_s))
            return std::nullopt;
        return QRect(values[u"X"_s], values[u"Y"_s], values[u"WIDTH"_s], values[u"HEIGHT"_s]);
    }

    QRect m_second;
};

// The whole screen is the output the person points at, also through XWayland, which knows
// the pointer's place only over the program's windows; a scaled output is shot at its own
// pixels, as grim takes them, through the link, F and an area; a drag that goes on onto the
// other output lasts until the release and ends at the output where it began; a pointer at a
// fraction of a pixel puts a corner on the pixel under it; the settings window shows whole
// above the bar. The tray's menu opens on the output whose tray was clicked, where it was
// clicked through XWayland and floating over the windows natively, and «Cattura schermo
// intero» there shoots that output without the menu.
TEST_P(WaylandScaledOutputs, EachOutputIsShotWholeAtItsPixelsWhereThePersonPoints)
{
    const QRect first(QPoint(), outputSize);
    m_program = m_session->start({m_command.toStdString(), m_fixture.toStdString()}, programEnvironment(), m_logPath);
    ASSERT_TRUE(waitUntil([&] { return !programWindows().empty(); }, windowShowing)) << "no editor\n" << log().data();

    // Areas, each dragged by the compositor's pointer, which is in the pictures where the drag
    // begins; the first ones where no window of the program's lies yet, whose look may change
    // as the pointer comes.
    struct Drag {
        const char* what;
        QPointF from, through, to;
        QRect points; // in the layout
    };
    const QPointF secondCorner = m_second.topLeft();
    const Drag drags[] = {
        {"at fractions of a point", {100.5, 100.5}, {50.5, 50.5}, {0.5, 0.5}, QRect(0, 0, 100, 100)},
        {"from the scaled output onto the first",
         secondCorner + QPointF(100, 150),
         secondCorner + QPointF(20, 200),
         {1100, 300},
         QRect(1280, 150, 100, 150)},
        {"onto the other output", {1200, 300}, {1279, 350}, {1290, 360}, QRect(1200, 300, 80, 60)},
        {"further onto it", {1200, 300}, {1300, 340}, {1400, 380}, QRect(1200, 300, 80, 80)},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.what);
        // The editor on the area's output goes (where there is one).
        m_session->swayCommand(m_second.contains(d.from.toPoint()) ? u"[workspace=2] kill"_s : u"[workspace=1] kill"_s);
        ASSERT_TRUE(m_session->pointTo(d.from));
        // The desktop's picture, which the portal's is: every output at the highest scale.
        const QImage desktopShown = m_session->settledScreenshot();
        ASSERT_EQ(desktopShown.width(), (first.width() + m_second.width()) * secondScale);
        const QSet<QString> before = shots();
        hand(u"vorlix://capture/area"_s);
        ASSERT_TRUE(overlayShows(desktopShown)) << log().data();
        drag(d.from, d.through, d.to);
        const QImage shot = newShot(before);
        ASSERT_FALSE(shot.isNull()) << "no shot of the area\n" << log().data();
        const QRect pixels(d.points.topLeft() * secondScale, d.points.size() * secondScale);
        EXPECT_EQ(shot.size(), pixels.size());
        EXPECT_EQ(differingPixels(shot, desktopShown.copy(pixels)), 0);
        if (HasFailure()) {
            keep(u"area-%1"_s.arg(&d - drags), shot);
            keep(u"area-%1-shown"_s.arg(&d - drags), desktopShown.copy(pixels));
        }
    }

    // The link, answered by the keys, with the pointer on the second output away from the
    // question, last over the editor on the first one.
    ASSERT_TRUE(m_session->pointTo(first.center()));
    processEventsFor(300ms);
    const QPoint aside = m_second.topLeft() + QPoint(40, 30);
    ASSERT_TRUE(m_session->pointTo(aside));
    ASSERT_TRUE(m_session->focusOutput(u"HEADLESS-2"_s));
    QImage shown = settledOutput(u"HEADLESS-2"_s);
    ASSERT_EQ(shown.size(), secondPixels);
    const QPoint pointerPixel = (aside - m_second.topLeft()) * secondScale;
    QSet<QString> before = shots();
    const std::size_t windows = programWindows().size();
    hand(u"vorlix://capture/screen"_s);
    ASSERT_TRUE(waitUntil([&] { return programWindows().size() > windows; }, 10s)) << "no question";
    processEventsFor(500ms);
    ASSERT_TRUE(m_session->type({u"-k"_s, u"Return"_s}));
    QImage shot = newShot(before);
    ASSERT_FALSE(shot.isNull()) << "no shot of the screen\n" << log().data();
    EXPECT_EQ(shot.size(), secondPixels) << "the link";
    EXPECT_EQ(differingBesidesPointer(shot, shown, pointerPixel, secondScale), 0) << "the link";
    if (HasFailure()) {
        keep(u"link"_s, shot);
        keep(u"link-shown"_s, shown);
    }

    // F in "Tutto in uno".
    shown = settledOutput(u"HEADLESS-2"_s);
    before = shots();
    const QImage desktop = m_session->screenshot();
    hand(u"vorlix://capture/all-in-one"_s);
    ASSERT_TRUE(overlayShows(desktop)) << log().data();
    ASSERT_TRUE(m_session->pointTo(aside + QPoint(1, 1)));
    ASSERT_TRUE(m_session->type({u"f"_s}));
    shot = newShot(before);
    ASSERT_FALSE(shot.isNull()) << "no shot of the whole screen\n" << log().data();
    EXPECT_EQ(shot.size(), secondPixels) << "F";
    EXPECT_EQ(differingBesidesPointer(shot, shown, pointerPixel, secondScale), 0) << "F";

    // The settings window, on the first output.
    ASSERT_TRUE(m_session->pointTo(first.center()));
    ASSERT_TRUE(m_session->focusOutput(u"HEADLESS-1"_s));
    const QSet<qint64> known = programWindowIds();
    hand(u"vorlix://settings"_s);
    const std::optional<QJsonObject> settings = newWindow(known);
    ASSERT_TRUE(settings.has_value()) << "no settings window\n" << log().data();
    processEventsFor(1s);
    QRect settingsPlace;
    for (const QJsonObject& window : programWindows())
        if (window.value(u"id"_s) == settings->value(u"id"_s))
            settingsPlace = rectOf(window);
    const QRect workspace = m_session->workspaceOf(u"HEADLESS-1"_s);
    EXPECT_TRUE(workspace.contains(settingsPlace) && settingsPlace.top() > workspace.top())
        << "the settings window at " << settingsPlace.x() << "," << settingsPlace.y() << " " << settingsPlace.width()
        << "×" << settingsPlace.height() << ", the windows' room " << workspace.height() << " high";

    // The tray's menu, of the program with no window and no shots, beside a window sway tiles
    // on the second output.
    m_program.stop();
    for (const QString& name : shots())
        QFile::remove(QDir(m_historyFolder).filePath(name));
    m_program = m_session->start({m_command.toStdString()}, programEnvironment(), m_logPath);
    ASSERT_TRUE(m_session->focusOutput(u"HEADLESS-2"_s));
    ChildProcess beside = m_session->start({"xmessage", "beside the menu"});
    ASSERT_TRUE(waitUntil([&] { return m_session->windows().size() >= 1; }, 20s));
    std::optional<QPoint> icon;
    ASSERT_TRUE(waitUntil([&] { return (icon = trayIconOn(u"HEADLESS-2"_s, m_second, secondScale)).has_value(); }, 20s))
        << "no icon in the second output's tray\n"
        << log().data();
    ASSERT_TRUE(m_session->pointTo(first.center()));
    processEventsFor(300ms);
    ASSERT_TRUE(m_session->pointTo(m_second.center()));
    processEventsFor(300ms);
    ASSERT_TRUE(m_session->pointTo(*icon));
    shown = settledOutput(u"HEADLESS-2"_s);
    const QSet<qint64> withoutMenu = programWindowIds();
    ASSERT_TRUE(m_session->press() && m_session->release());
    QImage withMenu;
    ASSERT_TRUE(waitUntil(
        [&] {
            withMenu = settledOutput(u"HEADLESS-2"_s);
            return differingPixels(withMenu, shown) > 0;
        },
        10s))
        << "no menu on the second output\n"
        << log().data();
    const QPoint clicked = (*icon - m_second.topLeft()) * secondScale;
    const std::optional<QRect> menuPlace = menuIn(withoutMenu);
    ASSERT_TRUE(menuPlace.has_value()) << "no menu window";
    EXPECT_TRUE(m_second.contains(*menuPlace))
        << "not on the output whose tray was clicked: at " << menuPlace->x() << "," << menuPlace->y() << " "
        << menuPlace->width() << "×" << menuPlace->height();
    const QRect menu((menuPlace->topLeft() - m_second.topLeft()) * secondScale, menuPlace->size() * secondScale);
    if (!onWayland()) {
        // Beside the icon, within the menu's margin.
        const QRect near = menu.adjusted(-16 * secondScale, -16 * secondScale, 16 * secondScale, 16 * secondScale);
        EXPECT_TRUE(near.contains(clicked))
            << "the menu at " << menu.x() << "," << menu.y() << " " << menu.width() << "×" << menu.height()
            << ", the click at " << clicked.x() << "," << clicked.y();
    }
    const std::optional<QPoint> item = itemIn(withMenu, menu, u"Cattura schermo intero"_s, secondScale);
    if (!item)
        keep(u"menu"_s, withMenu);
    ASSERT_TRUE(item.has_value()) << "no «Cattura schermo intero» in the menu";
    const QPoint choice = m_second.topLeft() + *item / secondScale;
    for (const QPoint point : {choice - QPoint(2, 0), choice}) {
        ASSERT_TRUE(m_session->pointTo(point));
        processEventsFor(300ms);
    }
    before = shots();
    ASSERT_TRUE(m_session->press() && m_session->release());
    shot = newShot(before);
    if (shot.isNull())
        keep(u"menu-at-%1-%2"_s.arg(choice.x()).arg(choice.y()), withMenu);
    ASSERT_FALSE(shot.isNull()) << "no shot from the menu\n" << log().data();
    EXPECT_EQ(shot.size(), secondPixels) << "the menu";
    // What the output showed before the menu, the pointer aside.
    const QRect pointerThen(clicked - QPoint(32, 32) * secondScale, QSize(96, 96) * secondScale);
    QImage expected = shown.convertToFormat(QImage::Format_RGB32);
    QPainter(&expected).drawImage(pointerThen.topLeft(), shot.convertToFormat(QImage::Format_RGB32).copy(pointerThen));
    const qint64 differing =
        differingBesidesPointer(shot, expected, (choice - m_second.topLeft()) * secondScale, secondScale);
    EXPECT_EQ(differing, 0) << "the menu's shot";
    if (differing)
        keep(u"menu-shot"_s, shot);
    EXPECT_TRUE(m_program.isRunning());
}

INSTANTIATE_TEST_SUITE_P(Platforms, WaylandScaledOutputs, testing::Values("xcb", "wayland"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A desktop that lacks a piece the portal needs for screenshots, and the Qt platform it is
// tried on.
struct Lack {
    const char* name;
    WaylandDesktop desktop;
    const char* platform;
};

void PrintTo(const Lack& lack, std::ostream* out) { *out << lack.name << " on " << lack.platform; }

class WaylandDesktopLacking : public WaylandSessionTest, public testing::WithParamInterface<Lack> {
protected:
    void SetUp() override { startSession(GetParam().platform, GetParam().desktop); }
};

// The alert names what is missing as a person knows it, and where to read what to install;
// the bus's own error is for the log alone.
TEST_P(WaylandDesktopLacking, TheAlertSaysWhatIsMissingAndTheLogAloneTheBussError)
{
    const QString busError = u"org.freedesktop.DBus.Error.UnknownMethod"_s;
    for (const bool logged : {false, true}) {
        SCOPED_TRACE(logged ? "with the log on" : "as a person starts it");
        m_loggingRules = logged ? "vorlix.*.info=true" : "";
        m_program.stop();
        m_program = m_session->start({m_command.toStdString()}, programEnvironment(), m_logPath);
        ASSERT_TRUE(waitUntil([&] { return m_program.isRunning(); }, 5s));
        processEventsFor(3s);
        const QSet<qint64> before = programWindowIds();

        hand(u"vorlix://capture/area"_s);
        const std::optional<QJsonObject> alert = newWindow(before);
        ASSERT_TRUE(alert.has_value()) << "no alert\n" << log().data();
        const QString said = textOnceShown(*alert, u"Running under Wayland"_s);
        EXPECT_TRUE(reads(said, u"Manca il servizio del desktop che cattura lo schermo"_s));
        EXPECT_TRUE(reads(said, u"«Running under Wayland» del README"_s));
        EXPECT_EQ(log().contains(busError.toUtf8()), logged) << log().data();
        ASSERT_TRUE(m_session->type({u"-k"_s, u"Return"_s}));
        EXPECT_TRUE(waitUntil([&] { return programWindowIds() == before; }, 10s)) << "the alert stayed";
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, WaylandDesktopLacking,
                         testing::Values(Lack{"NoGtkBackend", {.gtkPortal = false, .pipeWire = true}, "xcb"},
                                         Lack{"NoPipeWire", {.gtkPortal = true, .pipeWire = false}, "wayland"}),
                         [](const testing::TestParamInfo<Lack>& info) { return std::string(info.param.name); });

} // namespace

#include "WaylandSessionDesktopTest.moc"
