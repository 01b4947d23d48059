/*
 * Checks how DocumentController sorts paths into projects, images and other files, and how it
 * sends each path to exactly one of the callbacks it is built with. kind judges by the last
 * extension, ignoring case, and by what a folder holds. openDocument routes a single path.
 * openURLsOrFiles opens the files that exist and passes the missing ones to reportMissing in one
 * call. missingFilesAlert turns that list into a message with the count, a short list of names,
 * and every path in its details.
 */
#include "app/shell/documents/DocumentController.h"

#include "app/shell/commands/CommandCenter.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace vorlix;
using namespace Qt::StringLiterals;

namespace {

using Kind = DocumentController::Kind;

} // namespace

TEST(DocumentController, TellsProjectsAndImagesFromOtherFilesByName)
{
    // The temporary folder itself holds no document.json and is expected to be other, while the
    // package made inside it counts as a project.
    QTemporaryDir folder;
    // A folder with a document.json inside but no project extension, so only its content can mark
    // it as a project.
    const QString renamedPackage = folder.filePath(u"Viaggio.bak"_s);
    ASSERT_TRUE(QDir().mkpath(renamedPackage));
    QFile document(renamedPackage + u"/document.json"_s);
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    document.close();

    struct Case {
        QString path;
        Kind kind;
    };
    // The /progetti, /foto and /documenti paths do not exist, so those cases are decided by name
    // alone. Case is ignored and the last extension wins: ".png.vorlix" is a project and
    // ".vorlix.webp" an image. A document.json inside a ".vorlix" folder counts as the project.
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
    // The path is traced, so a failing row names itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(DocumentController::kind(c.path), c.kind);
    }
}

TEST(DocumentController, EachFileGoesOneWay)
{
    QStringList calls;
    // Each callback records its word and the path, so the list shows both which way each path went
    // and in what order.
    const DocumentController controller({
        .openProject = [&](const QString& path) { calls << u"progetto "_s + path; },
        .openImage = [&](const QString& path) { calls << u"immagine "_s + path; },
        .refuse = [&](const QString& path) { calls << u"rifiuto "_s + path; },
    });
    for (const QString& path : {u"/a/Uno.VORLIX"_s, u"/a/due.png"_s, u"/a/tre.sh"_s})
        controller.openDocument(path);
    EXPECT_EQ(calls, (QStringList{u"progetto /a/Uno.VORLIX"_s, u"immagine /a/due.png"_s, u"rifiuto /a/tre.sh"_s}));
}

TEST(DocumentController, FilesThatDoNotExistAreReportedTogetherAfterTheOthersOpen)
{
    QTemporaryDir folder;
    // A name with an apostrophe and a non-ASCII letter, so existence is checked against the real
    // path text.
    const QString existing = folder.filePath(u"c'è.png"_s);
    QFile image(existing);
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.close();
    QStringList arguments;
    // 63 missing images, plus a missing project inserted at index 20 after the existing image goes
    // in at index 10: 64 missing paths in all.
    for (int n = 0; n < 63; ++n)
        arguments << folder.filePath(u"manca-%1.png"_s.arg(n));
    arguments.insert(10, existing);
    arguments.insert(20, folder.filePath(u"manca.vorlix"_s));

    QStringList calls;
    std::vector<QStringList> reports;
    const DocumentController controller({
        .openProject = [&](const QString& path) { calls << u"progetto "_s + path; },
        .openImage = [&](const QString& path) { calls << u"immagine "_s + path; },
        .refuse = [&](const QString& path) { calls << u"rifiuto "_s + path; },
        .reportMissing = [&](const QStringList& paths) { reports.push_back(paths); },
    });
    NotificationCenter notifications;
    Settings settings(std::make_unique<MemoryDefaultsStore>(), notifications);
    CommandCenter commands(settings);
    // Only the existing image is opened. The missing project never reaches openProject and is
    // reported together with the missing images.
    controller.openURLsOrFiles(commands, arguments);
    EXPECT_EQ(calls, QStringList{u"immagine "_s + existing});
    ASSERT_EQ(reports.size(), 1u);
    QStringList missing = arguments;
    missing.removeAll(existing);
    // The single report keeps the order of the arguments, with the existing file removed.
    EXPECT_EQ(reports.front(), missing);

    // The alert names the first few and holds every path in its details.
    const CommandAlert alert = DocumentController::missingFilesAlert(missing);
    // The message counts all 64 missing files.
    EXPECT_EQ(alert.message, u"Impossibile aprire 64 file: non esistono."_s);
    const QStringList lines = alert.informativeText.split(u'\n');
    // Eight file names, then one line for the rest: 64 − 8 = 56.
    ASSERT_EQ(lines.size(), 9);
    // The lines show the file name only, not the folder.
    EXPECT_EQ(lines.front(), u"manca-0.png"_s);
    EXPECT_EQ(lines.back(), u"…e altri 56."_s);
    EXPECT_EQ(alert.details.split(u'\n'), missing);

    // A name of 204 characters: 200 letters and ".png".
    const QString longName = folder.filePath(QString(200, u'a') + u".png"_s);
    const CommandAlert one = DocumentController::missingFilesAlert({longName});
    // The name is shortened to its first 29 characters, an ellipsis and its last 29 (25 letters
    // and ".png"), while informativeText keeps the full path.
    EXPECT_EQ(one.message, u"Impossibile aprire «"_s + QString(29, u'a') + u"…"_s + QString(25, u'a') +
                               u".png»: il file non esiste."_s);
    EXPECT_EQ(one.informativeText, longName);
}
