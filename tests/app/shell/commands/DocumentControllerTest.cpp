#include "app/shell/commands/DocumentController.h"

#include "app/shell/commands/CommandCenter.h"
#include "app/support/DefaultsStore.h"
#include "app/support/EditorSettings.h"
#include "app/support/Settings.h"
#include "platform/FakeScreenSource.h"
#include "support/ImageFixtures.h"
#include "support/RecordingCommandHost.h"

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
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(DocumentController::kind(c.path), c.kind);
    }
}

TEST(DocumentController, EachFileGoesOneWay)
{
    QTemporaryDir folder;
    // A package whose document cannot be read, a picture and a script.
    const QString project = folder.filePath(u"Uno.VORLIX"_s);
    ASSERT_TRUE(QDir().mkpath(project));
    QFile json(project + u"/document.json"_s);
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write("{");
    json.close();
    const QString image = folder.filePath(u"due.png"_s);
    ASSERT_TRUE(test::cornerImage(30, 20).save(image));
    const QString script = folder.filePath(u"tre.sh"_s);
    QFile(script).open(QIODevice::WriteOnly);

    FakeScreenSource source;
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    CaptureService service{source, settings, {}, [] { return QPoint(); }, CaptureSession::x11()};
    test::RecordingCommandHost host;
    CommandCenter commands{settings, service, host};
    commands.documents().openURLsOrFiles({project, image, script});

    // The package was read as a project, the picture became a document, the script was refused.
    ASSERT_EQ(host.documents.size(), 1u);
    EXPECT_EQ(host.documents[0]->model().panels.at(0).pixelSize, (Size{30, 20}));
    ASSERT_EQ(host.alerts.size(), 2u);
    EXPECT_FALSE(host.alerts[0].message.contains(u"Impossibile aprire il documento"_s))
        << host.alerts[0].message.toStdString();
    EXPECT_EQ(host.alerts[1].message, u"Impossibile aprire il documento «tre.sh»."_s);
    EXPECT_TRUE(settings.get(setting::recentProjects).isEmpty()); // only opened projects are recent
}

TEST(DocumentController, FilesThatDoNotExistAreReportedTogetherAfterTheOthersOpen)
{
    QTemporaryDir folder;
    const QString existing = folder.filePath(u"c'è.png"_s);
    ASSERT_TRUE(test::cornerImage(30, 20).save(existing));
    QStringList arguments;
    for (int n = 0; n < 63; ++n)
        arguments << folder.filePath(u"manca-%1.png"_s.arg(n));
    arguments.insert(10, existing);
    arguments.insert(20, folder.filePath(u"manca.vorlix"_s));

    FakeScreenSource source;
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    CaptureService service{source, settings, {}, [] { return QPoint(); }, CaptureSession::x11()};
    test::RecordingCommandHost host;
    CommandCenter commands{settings, service, host};
    commands.documents().openURLsOrFiles(arguments);
    EXPECT_EQ(host.documents.size(), 1u);
    QStringList missing = arguments;
    missing.removeAll(existing);
    ASSERT_EQ(host.alerts.size(), 1u);
    EXPECT_EQ(host.alerts.front(), DocumentController::missingFilesAlert(missing));

    // The alert names the first few and holds every path in its details.
    const CommandAlert alert = DocumentController::missingFilesAlert(missing);
    EXPECT_EQ(alert.message, u"Impossibile aprire 64 file: non esistono."_s);
    const QStringList lines = alert.informativeText.split(u'\n');
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines.front(), u"manca-0.png"_s);
    EXPECT_EQ(lines.back(), u"…e altri 56."_s);
    EXPECT_EQ(alert.details.split(u'\n'), missing);

    const QString longName = folder.filePath(QString(200, u'a') + u".png"_s);
    const CommandAlert one = DocumentController::missingFilesAlert({longName});
    EXPECT_EQ(one.message, u"Impossibile aprire «"_s + QString(29, u'a') + u"…"_s + QString(25, u'a') +
                               u".png»: il file non esiste."_s);
    EXPECT_EQ(one.informativeText, longName);
}
