// The `vorlix` command as a person or a script runs it, without a desktop: --help, --version
// and unknown options are answered without starting the program or reaching a running one;
// files it cannot open are told on its error output with a failing status, and the rest is
// handed to the running program; with no running program to take them, it says that there
// is no graphical session. A socket of the test's own stands in for that program.

#include "app/shell/startup/ForwardedArguments.h"
#include "app/shell/startup/InstanceSocket.h"
#include "app/support/AppCommand.h"
#include "app/support/AppConfig.h"
#include "core/formats/HotkeyConfiguration.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

using namespace vorlix;
using namespace Qt::StringLiterals;

namespace {

struct Outcome {
    int exitCode = -1;
    QString output;
    QString errors;
};

class Command : public testing::Test {
protected:
    // The user's runtime folder, where the running program listens.
    QTemporaryDir runtime;
    QTemporaryDir files;

    // With no display; `adjust` changes the environment further.
    Outcome run(const QStringList& arguments, const std::function<void(QProcessEnvironment&)>& adjust = {}) const
    {
        QProcess command;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
        environment.insert(u"HOME"_s, runtime.path());
        environment.remove(u"DISPLAY"_s);
        if (adjust)
            adjust(environment);
        command.setProcessEnvironment(environment);
        command.setWorkingDirectory(files.path());
        command.start(QStringLiteral(VORLIX_EXECUTABLE), arguments);
        EXPECT_TRUE(command.waitForFinished(10'000));
        return {command.exitStatus() == QProcess::NormalExit ? command.exitCode() : -1,
                QString::fromUtf8(command.readAllStandardOutput()), QString::fromUtf8(command.readAllStandardError())};
    }

    // A running program as far as the command can tell: a listening socket where the program's
    // would be. What it was handed is read once the command has ended.
    struct RunningProgram {
        int socket = -1;
        explicit RunningProgram(const QString& folder)
        {
            std::string problem;
            socket = InstanceSocket::listen(InstanceSocket::path(folder.toStdString(), VORLIX_APPLICATION_ID), problem);
            EXPECT_GE(socket, 0) << problem;
        }
        ~RunningProgram() { close(socket); }

        // The arguments of each start that reached it.
        std::vector<QStringList> handedOver() const
        {
            std::vector<QStringList> starts;
            for (int connection; (connection = accept4(socket, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
                QByteArray message;
                char buffer[4096];
                for (ssize_t n; (n = read(connection, buffer, sizeof buffer)) > 0;)
                    message.append(buffer, n);
                close(connection);
                starts.push_back(ForwardedArguments::decode(message).arguments);
            }
            return starts;
        }
    };

    // Only the stand-in's socket, if any: a start of the program makes its own there.
    QStringList runtimeEntries() const
    {
        return QDir(runtime.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

} // namespace

TEST_F(Command, AnswersHelpAndVersionAndRefusesUnknownOptionsWithoutStartingOrReachingTheProgram)
{
    struct Case {
        QStringList arguments;
        int exitCode;
        QString outputStart;
        QString error; // a part of the error output; empty: none at all
    };
    const QString version = AppConfig::name() + u' ' + AppConfig::version() + u'\n';
    const Case cases[] = {
        {{u"--help"_s}, 0, u"Uso: vorlix"_s, {}},
        {{u"-h"_s, u"foto.png"_s}, 0, u"Uso: vorlix"_s, {}},
        {{u"--version"_s}, 0, version, {}},
        {{u"--nuova"_s}, 2, {}, u"vorlix: opzione sconosciuta «--nuova»"_s},
        {{u"vorlix://capture/area"_s, u"-x"_s}, 2, {}, u"opzione sconosciuta «-x»"_s},
    };
    const RunningProgram running(runtime.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Outcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_TRUE(outcome.output.startsWith(c.outputStart)) << outcome.output.toStdString();
        EXPECT_TRUE(!c.outputStart.isEmpty() || outcome.output.isEmpty()) << outcome.output.toStdString();
        EXPECT_TRUE(c.error.isEmpty() ? outcome.errors.isEmpty() : outcome.errors.contains(c.error))
            << outcome.errors.toStdString();
    }
    EXPECT_TRUE(running.handedOver().empty());
    EXPECT_EQ(runtimeEntries().size(), 1) << runtimeEntries().join(u' ').toStdString();
}

TEST_F(Command, HelpListsEveryURLCommandAndTheGuideItPointsToListsEachToo)
{
    const QString help = run({u"--help"_s}).output;
    for (const CommandRow& row : commandRows::table)
        for (const std::string_view word : row.urlWords)
            if (!word.empty()) {
                const QString link = u"vorlix://"_s + (row.isCaptureWord ? u"capture/"_s : QString()) +
                                     QString::fromLatin1(word.data(), qsizetype(word.size()));
                EXPECT_TRUE(help.contains(u"  "_s + link + u' ')) << link.toStdString();
                EXPECT_TRUE(help.contains(row.menuTitle().section(u" ("_s, 0, 0).remove(u'…')))
                    << row.menuTitle().toStdString();
            }
    const QString readMore = help.section(u"Per saperne di più: "_s, 1).trimmed();
    QFile guide(readMore);
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly)) << help.toStdString();
    // The guide's table of links names each command by its first link.
    const QString table = QString::fromUtf8(guide.readAll());
    for (const CommandRow& row : commandRows::table)
        if (const std::string_view word = row.urlWords[0]; !word.empty()) {
            const QString link = u"`vorlix://"_s + (row.isCaptureWord ? u"capture/"_s : QString()) +
                                 QString::fromLatin1(word.data(), qsizetype(word.size())) + u"` |"_s;
            EXPECT_TRUE(table.contains(u"| "_s + link)) << link.toStdString();
        }
}

// The guide tells which captures wait for a hot key to be given on the "Scorciatoie" page
// and which can have none, as that page has no row for them, with the links that reach them.
TEST_F(Command, TheGuideItPointsToSaysWhichCapturesCanHaveAHotKey)
{
    QFile guide(run({u"--help"_s}).output.section(u"Per saperne di più: "_s, 1).trimmed());
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(guide.readAll()).simplified();
    const QString givenOne = text.section(u"until you give them one"_s, 0, 0).section(u". "_s, -1);
    const QString notDone = text.section(u"## What it does not do"_s, 1).section(u" ## "_s, 0, 0);
    ASSERT_FALSE(givenOne.isEmpty());
    for (const CommandRow& row : commandRows::table) {
        if (!row.isCaptureWord)
            continue;
        const QString title = row.menuTitle().section(u" ("_s, 0, 0);
        const QString name =
            u'"' +
            (row.hotkeyTitle.empty() ? title
                                     : QString::fromUtf16(row.hotkeyTitle.data(), qsizetype(row.hotkeyTitle.size()))) +
            u'"';
        SCOPED_TRACE(name.toStdString());
        const bool bound = row.hotkey && HotkeyConfiguration::defaults().bindings.contains(*row.hotkey);
        EXPECT_EQ(givenOne.contains(name), row.hotkey && !bound) << givenOne.toStdString();
        if (!row.hotkey) {
            EXPECT_TRUE(notDone.contains(name));
            const std::string_view word = row.urlWords[0];
            EXPECT_TRUE(notDone.contains(u"`vorlix://capture/"_s +
                                         QString::fromLatin1(word.data(), qsizetype(word.size())) + u'`'));
        }
    }
}

TEST_F(Command, TellsTheFilesItCannotOpenAndHandsTheRestToTheRunningProgram)
{
    ASSERT_TRUE(QDir(files.path()).mkpath(u"cartella"_s));
    ASSERT_TRUE(QDir(files.path()).mkpath(u"Viaggio.vorlix"_s));
    QFile picture(files.filePath(u"-strana.png"_s));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.close();
    const QString missingURL = QUrl::fromLocalFile(files.filePath(u"manca due.png"_s)).toString(QUrl::FullyEncoded);

    const RunningProgram running(runtime.path());
    const Outcome outcome = run({u"manca.png"_s, u"cartella"_s, u"vorlix://capture/area"_s, missingURL,
                                 u"Viaggio.vorlix"_s, u"--"_s, u"-strana.png"_s, u"-manca.png"_s});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.errors.split(u'\n', Qt::SkipEmptyParts),
              (QStringList{u"vorlix: impossibile aprire «manca.png»: il file non esiste"_s,
                           u"vorlix: impossibile aprire «cartella»: è una cartella, non un progetto"_s,
                           u"vorlix: impossibile aprire «"_s + missingURL + u"»: il file non esiste"_s,
                           u"vorlix: impossibile aprire «-manca.png»: il file non esiste"_s}));
    // The files and URLs it could open went on, through the program, which makes the paths
    // absolute; only the URL commands alone the command hands over itself.
    const std::vector<QStringList> handed = running.handedOver();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], (QStringList{u"vorlix://capture/area"_s, files.filePath(u"Viaggio.vorlix"_s),
                                      files.filePath(u"-strana.png"_s)}));

    // With nothing left to open, nothing is started.
    const Outcome alone = run({u"manca.png"_s});
    EXPECT_EQ(alone.exitCode, 1);
    EXPECT_TRUE(running.handedOver().empty());
}

TEST_F(Command, WithoutAGraphicalSessionSaysSoAndEndsWithStatusOneUnlessTheRunningProgramTakesWhatItWasGiven)
{
    QFile picture(files.filePath(u"foto.png"_s));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.close();
    struct Case {
        QString display; // empty: none, as in a console or an SSH session
        bool running;
        QStringList arguments;
        int exitCode;
        QString error; // the start of the error output; empty: none at all
    };
    const Case cases[] = {
        {{}, false, {}, 1, u"vorlix: nessuna sessione grafica (DISPLAY non è impostato)"_s},
        {u":4077"_s, false, {u"foto.png"_s}, 1, u"vorlix: impossibile raggiungere la sessione grafica «:4077»"_s},
        {{}, true, {u"foto.png"_s}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display.toStdString() + (c.running ? " running" : ""));
        std::optional<RunningProgram> running;
        if (c.running)
            running.emplace(runtime.path());
        // The program's own choice of platform, as a person's session leaves it.
        const Outcome outcome = run(c.arguments, [&](QProcessEnvironment& environment) {
            environment.remove(u"QT_QPA_PLATFORM"_s);
            if (!c.display.isEmpty())
                environment.insert(u"DISPLAY"_s, c.display);
        });
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_TRUE(c.error.isEmpty() ? outcome.errors.isEmpty() : outcome.errors.startsWith(c.error))
            << outcome.errors.toStdString();
        if (running) {
            EXPECT_EQ(running->handedOver(), std::vector<QStringList>{QStringList{files.filePath(u"foto.png"_s)}});
        }
        // Only the stand-in's socket, if any: the program that could not start left nothing.
        EXPECT_EQ(runtimeEntries().size(), c.running ? 1 : 0) << runtimeEntries().join(u' ').toStdString();
    }
}
