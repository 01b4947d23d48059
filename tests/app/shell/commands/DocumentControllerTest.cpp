/*
 * Tests how DocumentController sorts paths into projects, images and other files by name, and how
 * it opens a batch of paths. Each path either becomes a document in the host or is gathered into a
 * single failure alert that names it with its reason. The alert's text, title and details are
 * checked for one failure, for many, for missing files, for very long names and for folders named
 * with closing separators. Commands wires a fake screen, in-memory defaults and a recording host
 * into a CommandCenter, so the documents and alerts it produces can be read back.
 */
#include "app/shell/commands/DocumentController.h"

#include "app/shell/commands/CommandCenter.h"
#include "app/support/DefaultsStore.h"
#include "app/support/EditorSettings.h"
#include "app/support/Settings.h"
#include "platform/FakeHotkeyGrabber.h"
#include "platform/FakeScreenSource.h"
#include "platform/HotkeyCenter.h"
#include "support/EventLoopWaits.h"
#include "support/ImageFixtures.h"
#include "support/RecordingCommandHost.h"
#include "support/TestClipboard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace Qt::StringLiterals;

namespace {

using Kind = DocumentController::Kind;

} // namespace

TEST(DocumentController, TellsProjectsAndImagesFromOtherFilesByName)
{
    // Only the renamed package and the temporary folder itself exist on disk. The renamed package
    // holds a document.json despite its ".bak" name and must still count as a project. The bare
    // folder has none and counts as other.
    QTemporaryDir folder;
    const QString renamedPackage = folder.filePath(u"Viaggio.bak"_s);
    ASSERT_TRUE(QDir().mkpath(renamedPackage));
    QFile document(renamedPackage + u"/document.json"_s);
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    document.close();

    struct Case {
        QString path;
        Kind kind;
    };
    // Extensions match in any case and the last one decides: "Viaggio.png.vorlix" is a project and
    // "spiaggia.vorlix.webp" an image. A path inside a ".vorlix" package counts as the project
    // too.
    const Case cases[] = {
        {u"/progetti/Viaggio.vorlix"_s, Kind::project},
        {u"/progetti/Viaggio.VORLIX"_s, Kind::project},
        {u"/progetti/Viaggio.Vorlix"_s, Kind::project},
        {u"/progetti/Viaggio.png.vorlix"_s, Kind::project},
        {u"/progetti/Viaggio.vorlix/document.json"_s, Kind::project},
        {renamedPackage, Kind::project},
        {u"/foto/spiaggia.png"_s, Kind::image},
        {u"/foto/spiaggia.PNG"_s, Kind::image},
        {u"/foto/spiaggia.jpeg"_s, Kind::image},
        {u"/foto/spiaggia.tiff"_s, Kind::image},
        {u"/foto/spiaggia.heic"_s, Kind::image},
        {u"/foto/spiaggia.vorlix.webp"_s, Kind::image},
        {u"/documenti/fattura.pdf"_s, Kind::other},
        {u"/documenti/appunti.txt"_s, Kind::other},
        {u"/documenti/installa.sh"_s, Kind::other},
        {u"/documenti/avvia.desktop"_s, Kind::other},
        {u"/documenti/senza-estensione"_s, Kind::other},
        {folder.path(), Kind::other},
    };
    for (const Case& c : cases) {
        // Names the failing path in the output, since every case runs under one test.
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(DocumentController::kind(c.path), c.kind);
    }
}

namespace {

// A command centre over a fake screen, whose host records what it is asked to show.
struct Commands {
    // Members are initialised in declaration order, and each later initialiser uses earlier
    // members, so reordering these fields would hand the later ones unconstructed objects.
    FakeScreenSource source;
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    HotkeyCenter hotkeyCenter{std::make_unique<FakeHotkeyGrabber>()};
    CaptureService service{source, settings, hotkeyCenter, {}, [] { return QPoint(); }};
    test::RecordingCommandHost host;
    CommandCenter center{settings, service, test::clipboard(), host};
};

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a function returning void. The
// QFile closes when it goes out of scope, after the bytes are written, and the full path is
// returned.
QString written(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

} // namespace

TEST(DocumentController, EachFileGoesOneWayAndThoseThatFailAreNamedInOneAlert)
{
    QTemporaryDir folder;
    // A package whose document cannot be read, a picture, a script, an empty picture, a
    // folder and a text file named as a picture.
    const QString project = folder.filePath(u"Uno.VORLIX"_s);
    ASSERT_TRUE(QDir().mkpath(project));
    // A lone "{" is not valid JSON, so the package exists but its document cannot be parsed.
    written(folder, u"Uno.VORLIX/document.json"_s, "{");
    const QString image = folder.filePath(u"due.png"_s);
    ASSERT_TRUE(test::cornerImage(30, 20).save(image));
    const QString script = written(folder, u"tre.sh"_s, "echo");
    const QString empty = written(folder, u"vuota.png"_s, {});
    const QString subfolder = folder.filePath(u"cartella"_s);
    ASSERT_TRUE(QDir().mkpath(subfolder));
    const QString fake = written(folder, u"falsa.png"_s, "solo testo");

    Commands commands;
    // Six paths go in; only the picture can open, leaving five failures.
    commands.center.documents().openURLsOrFiles({project, image, script, empty, subfolder, fake});

    // The picture became a document; the others are named in one alert, each with its reason,
    // once the last has been tried.
    ASSERT_TRUE(test::waitUntil([&] { return !commands.host.alerts.empty(); }));
    ASSERT_EQ(commands.host.documents.size(), 1u);
    EXPECT_EQ(commands.host.documents[0]->model().panels.at(0).pixelSize, (Size{30, 20}));
    ASSERT_EQ(commands.host.alerts.size(), 1u);
    const CommandAlert& alert = commands.host.alerts[0];
    EXPECT_EQ(alert.message, u"Impossibile aprire 5 file."_s);
    const QStringList lines = alert.informativeText.split(u'\n');
    ASSERT_EQ(lines.size(), 5) << alert.informativeText.toStdString();
    // Only the start is compared because the damaged-project reason may carry further detail after
    // it.
    EXPECT_TRUE(lines[0].startsWith(u"Uno.VORLIX: Il progetto è danneggiato"_s)) << lines[0].toStdString();
    // The remaining lines follow the order the paths were given in and use file names only.
    EXPECT_EQ(lines.mid(1), (QStringList{u"tre.sh: Vorlix apre solo immagini e progetti."_s,
                                         u"vuota.png: Il file non è nel formato corretto."_s,
                                         u"cartella: È una cartella, non un progetto."_s,
                                         u"falsa.png: Il file non è nel formato corretto."_s}));
    // The details carry the full path, which the informative text leaves out.
    EXPECT_TRUE(alert.details.contains(fake + u": Il file non è nel formato corretto."_s));
    // The damaged package never opened, so it is not added to the recent projects.
    EXPECT_TRUE(commands.settings.get(setting::recentProjects).isEmpty()); // only opened projects are recent

    // One file alone is named in the alert's title, its path below the reason.
    commands.center.documents().openURLsOrFiles({fake});
    // No wait here: the test expects a single failure's alert to be recorded by the time the call
    // returns.
    ASSERT_EQ(commands.host.alerts.size(), 2u);
    EXPECT_EQ(commands.host.alerts[1].message, u"Impossibile aprire «falsa.png»."_s);
    EXPECT_EQ(commands.host.alerts[1].informativeText, u"Il file non è nel formato corretto.\n"_s + fake);
    // The same alert again while it shows would lie exactly on it: it is not shown twice.
    commands.center.documents().openURLsOrFiles({fake});
    EXPECT_EQ(commands.host.alerts.size(), 2u);
    // Answering the second alert dismisses it, so the identical alert may be shown again next
    // time.
    commands.host.answers[1](0);
    commands.center.documents().openURLsOrFiles({fake});
    EXPECT_EQ(commands.host.alerts.size(), 3u);
}

TEST(DocumentController, FilesThatDoNotExistAreReportedTogetherAfterTheOthersOpen)
{
    QTemporaryDir folder;
    const QString existing = folder.filePath(u"c'è.png"_s);
    ASSERT_TRUE(test::cornerImage(30, 20).save(existing));
    QStringList arguments;
    // Sixty-three missing pictures, plus the existing one at index 10 and a missing project at 20,
    // make 65 arguments, 64 of them missing.
    for (int n = 0; n < 63; ++n)
        arguments << folder.filePath(u"manca-%1.png"_s.arg(n));
    arguments.insert(10, existing);
    arguments.insert(20, folder.filePath(u"manca.vorlix"_s));

    Commands commands;
    commands.center.documents().openURLsOrFiles(arguments);
    ASSERT_TRUE(test::waitUntil([&] { return !commands.host.alerts.empty(); }));
    EXPECT_EQ(commands.host.documents.size(), 1u);
    QStringList missing = arguments;
    missing.removeAll(existing);
    ASSERT_EQ(commands.host.alerts.size(), 1u);

    // The alert gives the one reason once, names the first few and holds every path in its
    // details.
    const CommandAlert& alert = commands.host.alerts.front();
    EXPECT_EQ(alert.message, u"Impossibile aprire 64 file."_s);
    const QStringList lines = alert.informativeText.split(u'\n');
    // One shared reason, eight names, then "…e altri 56." for the remaining 64 − 8.
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], u"Il file non esiste."_s);
    EXPECT_EQ(lines[1], u"manca-0.png"_s);
    EXPECT_EQ(lines.back(), u"…e altri 56."_s);
    // Every missing path, the ".vorlix" one included, appears in the details in argument order.
    EXPECT_EQ(alert.details.split(u'\n'), missing);

    const QString longName = folder.filePath(QString(200, u'a') + u".png"_s);
    // failureAlert is called directly with path and reason pairs, without opening anything.
    const CommandAlert one = DocumentController::failureAlert({{longName, OpenFailures::missingReason}});
    // The title keeps the first 29 characters and the last 29 ("a" × 25 plus ".png") around an
    // ellipsis. The informative text below keeps the full path.
    EXPECT_EQ(one.message, u"Impossibile aprire «"_s + QString(29, u'a') + u"…"_s + QString(25, u'a') + u".png»."_s);
    EXPECT_EQ(one.informativeText, u"Il file non esiste.\n"_s + longName);
}

// "Apri progetto" with a folder's path typed in full, its closing separator included: the
// alert names the folder, as it does without the separator.
TEST(DocumentController, AFolderChosenWithAClosingSeparatorIsNamedInTheAlert)
{
    QTemporaryDir folder;
    const QString plain = folder.filePath(u"Vacanze"_s);
    ASSERT_TRUE(QDir().mkpath(plain));
    Commands commands;
    for (const QString& chosen : {plain, plain + u'/', plain + u"//"_s}) {
        SCOPED_TRACE(chosen.toStdString());
        commands.host.project = chosen;
        commands.center.perform(AppCommand::Kind::openProject);
        ASSERT_FALSE(commands.host.alerts.empty());
        EXPECT_EQ(commands.host.alerts.back().message, u"Impossibile aprire «Vacanze»."_s);
        // The informative text keeps the path exactly as chosen, separators included, while the
        // title drops them.
        EXPECT_EQ(commands.host.alerts.back().informativeText, u"È una cartella, non un progetto.\n"_s + chosen);
        // Dismisses the alert so the same alert on the next loop pass is not suppressed as a
        // duplicate.
        commands.host.answers.back()(0);
    }
    // A root path stripped of its separator would leave nothing, so "/" itself is expected as the
    // name.
    const CommandAlert root = DocumentController::failureAlert({{u"/"_s, OpenFailures::missingReason}});
    EXPECT_EQ(root.message, u"Impossibile aprire «/»."_s);
}
