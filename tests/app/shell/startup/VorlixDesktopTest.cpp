// The program itself on a desktop with a system tray: it shows its icon in the tray, a
// later start hands its URL to it and ends at once, the URL's capture (once confirmed)
// lands in the history folder, either button on the icon opens its menu, and "Esci" in
// that menu quits it, also past the question about an edited document. A hundred starts
// at once against a busy instance all get their URLs through. A start is quiet on the
// terminal, but for one Italian line where the session has no runtime folder.
// Its settings, folders and socket live in a temporary folder.

#include "support/desktop/ChildProcess.h"
#include "support/desktop/Desktop.h"
#include "support/desktop/DesktopTools.h"
#include "support/desktop/ProgramHome.h"
#include "support/desktop/ProgramOnDesktop.h"
#include "support/desktop/TrayProbe.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

using namespace vorlix::test;

namespace {

struct VorlixOnDesktop : testing::Test, ProgramOnDesktop {
    QProcessEnvironment processEnvironment() const { return withEntries(environment()); }

    ChildProcess startFirst() const { return startProgram(); }

    // The PNG files anywhere under `folder`.
    static QStringList shotsUnder(const QString& folder)
    {
        QStringList found;
        QDirIterator it(folder, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }

    static QStringList visibleWindowIDsOf(pid_t pid)
    {
        return visibleWindows({QStringLiteral("--pid"), QString::number(pid)});
    }

    struct ShownMenu {
        QString window;
        QRect rect;
    };

    // The menu that opens when `button` clicks the tray icon, once it shows.
    static std::optional<ShownMenu> menuAfterClick(pid_t pid, const TrayProbe& tray, std::uint32_t icon, int button)
    {
        const QStringList before = visibleWindowIDsOf(pid);
        const std::optional<QRect> rect = tray.screenRect(icon);
        if (!rect || !movePointer(rect->center().x(), rect->center().y()) || !click(button))
            return std::nullopt;
        // The menu is the tall new window: the icon's tooltip may show up beside it.
        std::optional<ShownMenu> menu;
        waitUntil([&] {
            for (const QString& id : visibleWindowIDsOf(pid))
                if (!before.contains(id))
                    if (const std::optional<QRect> shown = windowGeometry(id); shown && shown->height() > 100)
                        menu = ShownMenu{id, *shown};
            return menu.has_value();
        });
        return menu;
    }

    int visibleWindowsOf(pid_t pid) const
    {
        const ToolResult found =
            runTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                QStringLiteral("--pid"), QString::number(pid)});
        const QByteArray windows = found.output.trimmed();
        return windows.isEmpty() ? 0 : static_cast<int>(windows.split('\n').size());
    }
};

} // namespace

TEST_F(VorlixOnDesktop, ShowsItsTrayIconTakesALaterStartsURLAndQuitsFromItsMenu)
{
    ChildProcess first = startFirst();
    const TrayProbe tray;
    std::optional<std::uint32_t> icon;
    ASSERT_TRUE(waitUntil([&] { return (icon = tray.embeddedIconOf(first.pid())).has_value(); }, 10s)) << log().data();
    // Heavy parts wait for their first use: a program idle in the tray has not mapped them.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(first.pid()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    for (const char* library : {"libQt6Network", "libtesseract", "libZXing"})
        EXPECT_FALSE(mapped.contains(library)) << library;

    QProcess second;
    second.setProcessEnvironment(processEnvironment());
    QElapsedTimer clock;
    clock.start();
    second.start(QStringLiteral(VORLIX_EXECUTABLE), {QStringLiteral("vorlix://capture/screen")});
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().data();
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(waitUntil([&] { return log().contains("Received vorlix://capture/screen"); })) << log().data();
    EXPECT_TRUE(first.isRunning());
    EXPECT_EQ(tray.embeddedIconOf(first.pid()), icon);

    // A capture asked for by another program is confirmed first ("Cattura" is the default
    // button); then the shot lands in the history folder and opens in an editor.
    ASSERT_TRUE(waitUntil([&] { return visibleWindowsOf(first.pid()) >= 2; })) << log().data();
    ASSERT_TRUE(sendKeys(QStringLiteral("Return")));
    EXPECT_TRUE(waitUntil([&] { return !shotsUnder(home.path()).isEmpty(); }, 10s)) << log().data();
    const auto editorShown = [] {
        return !runTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                    QStringLiteral("--name"), QStringLiteral("^Progetto ")})
                    .output.trimmed()
                    .isEmpty();
    };
    EXPECT_TRUE(waitUntil(editorShown, 10s));

    // The tray menu opens under a right click, and the same under a left one; "Esci" is its
    // last item.
    const std::optional<ShownMenu> right = menuAfterClick(first.pid(), tray, *icon, 3);
    ASSERT_TRUE(right.has_value());
    ASSERT_TRUE(sendKeys(QStringLiteral("Escape")));
    ASSERT_TRUE(waitUntil([&] { return !visibleWindowIDsOf(first.pid()).contains(right->window); }));
    const std::optional<ShownMenu> left = menuAfterClick(first.pid(), tray, *icon, 1);
    ASSERT_TRUE(left.has_value()) << "a left click opens the menu too";
    EXPECT_EQ(left->rect.size(), right->rect.size());
    ASSERT_TRUE(movePointer(left->rect.center().x(), left->rect.bottom() - 12));
    ASSERT_TRUE(click(1));
    EXPECT_TRUE(waitUntil([&] { return !first.isRunning(); }));
}

TEST_F(VorlixOnDesktop, EsciGoesOnQuittingOnceAnEditedDocumentIsNotSaved)
{
    ChildProcess first = startFirst();
    const TrayProbe tray;
    std::optional<std::uint32_t> icon;
    ASSERT_TRUE(waitUntil([&] { return (icon = tray.embeddedIconOf(first.pid())).has_value(); }, 10s)) << log().data();
    const QString image = home.filePath(QStringLiteral("foto.png"));
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(image));
    QProcess second;
    second.setProcessEnvironment(processEnvironment());
    second.start(QStringLiteral(VORLIX_EXECUTABLE), {image});
    ASSERT_TRUE(second.waitForFinished(5000));

    // A rectangle drawn across the picture leaves the document edited ("*" in its title).
    QString editor;
    ASSERT_TRUE(waitUntil(
        [&] {
            editor = visibleWindows({QStringLiteral("--name"), QStringLiteral("^Progetto ")}).value(0);
            return !editor.isEmpty();
        },
        10s))
        << log().data();
    // No window manager here: the keyboard goes where the test puts it.
    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), editor});
    const std::optional<QRect> window = windowGeometry(editor);
    ASSERT_TRUE(window.has_value());
    ASSERT_TRUE(sendKeys(QStringLiteral("r")));
    const QPoint from = window->center() + QPoint(-40, 0);
    ASSERT_EQ(runTool(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                       QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                       QString::number(from.x() + 30), QString::number(from.y() + 20), QStringLiteral("mousemove"),
                       QString::number(from.x() + 60), QString::number(from.y() + 40), QStringLiteral("mouseup"),
                       QStringLiteral("1")})
                  .exitCode,
              0);
    const auto title = [&] {
        return QString::fromUtf8(
            runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), editor}).output.trimmed());
    };
    ASSERT_TRUE(waitUntil([&] { return title().contains(u'*'); })) << title().toStdString();

    // "Esci" asks first; "Non salvare" (Ctrl+D) lets the quit go on.
    const std::optional<ShownMenu> menu = menuAfterClick(first.pid(), tray, *icon, 3);
    ASSERT_TRUE(menu.has_value());
    const QStringList before = visibleWindowIDsOf(first.pid());
    ASSERT_TRUE(movePointer(menu->rect.center().x(), menu->rect.bottom() - 12));
    ASSERT_TRUE(click(1));
    QString question;
    ASSERT_TRUE(waitUntil([&] {
        for (const QString& id : visibleWindowIDsOf(first.pid()))
            if (!before.contains(id))
                question = id;
        return !question.isEmpty();
    })) << log().data();
    EXPECT_TRUE(first.isRunning()) << "nothing quits before the answer";
    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), question});
    ASSERT_TRUE(sendKeys(QStringLiteral("ctrl+d")));
    EXPECT_TRUE(waitUntil([&] { return !first.isRunning(); }, 10s)) << log().data();
}

TEST_F(VorlixOnDesktop, AStartAfterAnInstanceWasKilledRunsItselfAndTakesLaterStarts)
{
    const TrayProbe tray;
    {
        ChildProcess killed = startFirst();
        ASSERT_TRUE(waitUntil([&] { return tray.embeddedIconOf(killed.pid()).has_value(); }, 10s));
    }
    const QString socket = home.filePath(QStringLiteral("org.vorlix.Vorlix-%1.socket").arg(geteuid()));
    ASSERT_TRUE(QFile::exists(socket)) << "the killed instance left its socket";
    // Killed while it took the lock of its settings file, it would also leave that lock
    // empty, which must not hold up the next instance's first write of its settings.
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("config/Vorlix"))));
    QFile settingsLock(home.filePath(QStringLiteral("config/Vorlix/Vorlix.ini.lock")));
    ASSERT_TRUE(settingsLock.open(QIODevice::WriteOnly));
    settingsLock.close();

    ChildProcess first = startFirst();
    ASSERT_TRUE(waitUntil([&] { return tray.embeddedIconOf(first.pid()).has_value(); }, 10s)) << log().data();
    QProcess second;
    second.setProcessEnvironment(processEnvironment());
    second.start(QStringLiteral(VORLIX_EXECUTABLE), {QStringLiteral("vorlix://capture/area")});
    // How soon a later start ends is measured above; here a loaded machine may take longer.
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().data();
    EXPECT_TRUE(waitUntil([&] { return log().contains("Received vorlix://capture/area"); }, 10s)) << log().data();
}

// A hundred starts at once, each handing over its own URL: every URL arrives, each once,
// and every start but the running one ends at once without a complaint.
TEST_F(VorlixOnDesktop, ABurstOfStartsLosesNoCommand)
{
    constexpr int starts = 100;
    struct Case {
        const char* what;
        bool instanceRunning;
    };
    const Case cases[] = {{"against a busy instance", true}, {"with no instance running", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TrayProbe tray;
        ChildProcess first;
        if (c.instanceRunning) {
            first = startFirst();
            ASSERT_TRUE(waitUntil([&] { return tray.embeddedIconOf(first.pid()).has_value(); }, 10s)) << log().data();
            // Held still while the starts come, so that they all queue on its socket; it
            // goes on once they have ended or given up.
            ASSERT_EQ(kill(first.pid(), SIGSTOP), 0);
        }
        std::vector<std::unique_ptr<QProcess>> later;
        for (int n = 0; n < starts; ++n) {
            auto& process = later.emplace_back(std::make_unique<QProcess>());
            process->setProcessEnvironment(processEnvironment());
            process->start(QStringLiteral(VORLIX_EXECUTABLE), {QStringLiteral("vorlix://raffica/%1").arg(n)});
        }
        const auto ended = [&] {
            return std::ranges::count_if(later, [](const auto& p) { return p->state() == QProcess::NotRunning; });
        };
        // Without an instance, one of the starts becomes it and keeps running.
        const int ending = c.instanceRunning ? starts : starts - 1;
        waitUntil([&] { return ended() == ending; }, 40s);
        if (c.instanceRunning) {
            ASSERT_EQ(kill(first.pid(), SIGCONT), 0);
        }
        ASSERT_TRUE(waitUntil([&] { return ended() == ending; }, 20s));
        if (!c.instanceRunning) {
            // The start that became the instance takes the others' commands once it is up,
            // which a loaded machine may delay well past the others' ends.
            const auto instance =
                std::ranges::find_if(later, [](const auto& p) { return p->state() != QProcess::NotRunning; });
            ASSERT_NE(instance, later.end());
            EXPECT_TRUE(
                waitUntil([&] { return tray.embeddedIconOf(pid_t((*instance)->processId())).has_value(); }, 20s));
        }

        QByteArray laterOutput;
        for (int n = 0; n < starts; ++n) {
            SCOPED_TRACE(n);
            if (later[n]->state() == QProcess::NotRunning) {
                EXPECT_EQ(later[n]->exitCode(), 0) << later[n]->readAllStandardError().data();
            }
        }
        // Every command arrives, each once.
        const auto received = [&] {
            for (const auto& process : later)
                laterOutput += process->readAllStandardError();
            const QByteArray output = (c.instanceRunning ? log() : QByteArray()) + laterOutput;
            std::vector<int> count(starts, 0);
            for (const QByteArray& line : output.split('\n'))
                if (line.contains("Received vorlix://raffica/"))
                    if (const int n = line.split('/').last().trimmed().toInt(); n >= 0 && n < starts)
                        ++count[n];
            return count;
        };
        std::vector<int> count;
        EXPECT_TRUE(waitUntil(
            [&] {
                count = received();
                return std::ranges::count(count, 1) == starts;
            },
            10s))
            << "what the starts said:\n"
            << laterOutput.right(4000).data();
        EXPECT_EQ(count, std::vector<int>(starts, 1));
        if (c.instanceRunning) {
            EXPECT_TRUE(first.isRunning());
        }
        for (const auto& process : later) {
            process->terminate();
            process->waitForFinished(5000);
        }
    }
}

// A later start with more arguments than one start hands over gives the running program
// the first 64 and names each of the others on its error output, in Italian, ending with
// status 1, as the `vorlix` command does for the files it leaves out.
TEST_F(VorlixOnDesktop, ALaterStartNamesWhatItCannotHandOverAndEndsWithStatus1)
{
    ChildProcess first = startFirst();
    // Up first, so that the later start finds it rather than becoming the instance itself.
    const TrayProbe tray;
    ASSERT_TRUE(waitUntil([&] { return tray.embeddedIconOf(first.pid()).has_value(); }, 10s)) << log().data();
    QStringList arguments;
    for (int n = 0; n < 70; ++n)
        arguments << QStringLiteral("vorlix://raffica/%1").arg(n);
    QProcess second;
    second.setProcessEnvironment(processEnvironment());
    second.start(QStringLiteral(VORLIX_EXECUTABLE), arguments);
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);
    QStringList named;
    for (int n = 64; n < 70; ++n)
        named << QStringLiteral("vorlix: impossibile passare «vorlix://raffica/%1» a Vorlix già in esecuzione: se ne "
                                "passano al più 64 per volta")
                     .arg(n);
    EXPECT_EQ(QString::fromUtf8(second.readAllStandardError()).trimmed().split(u'\n'), named);
    EXPECT_TRUE(waitUntil([&] { return log().contains("Received vorlix://raffica/63"); })) << log().data();
    EXPECT_FALSE(log().contains("Received vorlix://raffica/64")) << log().data();
    EXPECT_TRUE(first.isRunning());
}

// A start in the tray, with an update check that fails, says nothing on the terminal; the
// check's failure shows there only when asked for.
TEST_F(VorlixOnDesktop, ANormalStartIsQuietOnTheTerminalUnlessAskedToSpeak)
{
    const TrayProbe tray;
    for (const std::string rules : {"", "vorlix.update.info=true"}) {
        SCOPED_TRACE(rules);
        ProgramOnDesktop program;
        ChildProcess vorlix =
            program.startProgram({"QT_LOGGING_RULES=" + rules, "VORLIX_UPDATE_PAGE_URL=http://127.0.0.1:1/vorlix/"});
        ASSERT_TRUE(waitUntil([&] { return tray.embeddedIconOf(vorlix.pid()).has_value(); }, 10s))
            << program.log().data();
        // Past the check, which fails at once, and past the moment the program looks for a tray.
        processEventsFor(5s);
        if (rules.empty())
            EXPECT_EQ(program.log(), QByteArray());
        else
            EXPECT_TRUE(program.log().contains("The update check failed")) << program.log().data();
    }
}

// A session without XDG_RUNTIME_DIR (su, cron, a bare X session): the program runs from a
// private folder in the temporary one, and the first thing it says is so, once, in
// Italian, naming that folder; Qt's own English warning never shows.
TEST_F(VorlixOnDesktop, WithoutARuntimeFolderTheStartSaysOnceWhereItsFilesGo)
{
    const TrayProbe tray;
    ProgramOnDesktop program;
    // The temporary folder the program falls back to is the test's own, not the machine's.
    const QString temporary = program.home.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temporary));
    ChildProcess vorlix =
        program.startProgram({"XDG_RUNTIME_DIR", "TMPDIR=" + temporary.toStdString(),
                              "QT_LOGGING_RULES=", "VORLIX_UPDATE_PAGE_URL=http://127.0.0.1:1/vorlix/"});
    ASSERT_TRUE(waitUntil([&] { return tray.embeddedIconOf(vorlix.pid()).has_value(); }, 10s)) << program.log().data();
    processEventsFor(1s);
    const QString folder =
        temporary + QStringLiteral("/runtime-") + QString::fromLocal8Bit(getpwuid(geteuid())->pw_name);
    EXPECT_EQ(QString::fromUtf8(program.log()).toStdString(),
              "vorlix: XDG_RUNTIME_DIR non è impostata: i file di questa sessione vanno in " + folder.toStdString() +
                  "\n");
    EXPECT_TRUE(QFileInfo(folder).isDir());
}
