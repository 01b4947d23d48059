// The guide export dialog: the name and type it proposes, and the PDF and the Markdown
// folder it writes for a document of three panels, which are the guide exporter's own,
// made on the work pool while a dialog shows how far it has come and can stop it.

#include "app/editor/window/GuideExportDialog.h"
#include "app/editor/document/ProjectDocument.h"
#include "app/support/Beeper.h"
#include "app/support/DefaultsStore.h"
#include "app/support/NotificationCenter.h"
#include "app/support/Settings.h"
#include "core/imaging/Exporter.h"
#include "core/imaging/GuideExporter.h"
#include "core/imaging/ImageCoding.h"
#include "support/BusyWorkPool.h"
#include "support/EventLoopWaits.h"
#include "support/FullDisk.h"
#include "support/ImageFixtures.h"
#include "support/OutsidePictures.h"
#include "support/ReplaceQuestion.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

// Fixture shared by each test: a temporary folder for outputs, settings built on a
// MemoryDefaultsStore, a document to export, and a plain widget that parents the dialogs, so
// alerts() can find the message boxes they leave behind.
struct GuideExportTest : testing::Test {
    QTemporaryDir folder;
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    ProjectDocument document{settings};
    // The parent passed to exportGuide and show; the message boxes an export raises are found
    // among its children, which is how alerts() counts them.
    QWidget window;

    // Adds three solid 120x80 pictures to the document and returns the steps the guide exporter
    // derives from its model; the PDF test asserts there are three.
    std::vector<GuideExporter::Step> threeSteps()
    {
        for (const QColor colour : {QColor(200, 40, 40), QColor(40, 200, 40), QColor(40, 40, 200)}) {
            QImage image(120, 80, QImage::Format_RGB32);
            image.fill(colour);
            // A second call would add three more pictures, so each test calls threeSteps at most
            // once.
            document.addImage(test::admitted(pngOf(image)), u"png"_s, 1.0, u"Aggiungi immagine"_s);
        }
        return GuideExporter::steps(document.model());
    }

    // Exports the guide and waits for the export to end: whether it was written.
    std::optional<bool> exported(const QString& path, GuideExportDialog::Format format)
    {
        // Stays empty until the completion callback runs; false means the export ended without
        // writing, true that it was written.
        std::optional<bool> written;
        // A null return means the export never started, as the no-steps test shows with its beeps,
        // so the caller sees nullopt rather than false.
        if (!GuideExportDialog::exportGuide(document, path, format, &window, [&](bool w) { written = w; }))
            return std::nullopt;
        // The export finishes later, so the event loop is pumped for up to 30 seconds; on timeout
        // written is still empty and the caller's comparison fails.
        waitUntil([&] { return written.has_value(); }, 30s);
        return written;
    }

    QByteArray read(const QString& path)
    {
        QFile file(path);
        // A missing or unreadable file reads as an empty array, so a comparison against expected
        // content fails instead of throwing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Finds every message box below the window, visible or not, including ones kept from earlier
    // exports in the same test.
    QList<QMessageBox*> alerts() { return window.findChildren<QMessageBox*>(); }
};

// The PDF less its creation date and its identifier, which differ between two runs.
QByteArray withoutStamps(QByteArray pdf)
{
    // Latin-1 maps each byte to one character and back, so the PDF's binary streams survive the
    // round trip outside the removed spans.
    QString text = QString::fromLatin1(pdf);
    // Drops the whole "/CreationDate (...)" entry up to its closing parenthesis.
    text.remove(QRegularExpression(u"/CreationDate \\([^)]*\\)"_s));
    // Likewise drops the "/ID [...]" array up to its closing bracket.
    text.remove(QRegularExpression(u"/ID \\[[^\\]]*\\]"_s));
    return text.toLatin1();
}

TEST_F(GuideExportTest, TheDialogProposesTheImageNameAsAGuideAndATypeOnlyForPdf)
{
    // Built directly rather than through show(), so its initial state can be read at once.
    GuideExportDialog dialog(document);
    EXPECT_EQ(dialog.windowTitle(), u"Esporta come guida"_s);
    // Index 0 is PDF and index 1 Markdown, as the other tests assume when they select a format by
    // index.
    ASSERT_EQ(dialog.formatBox()->count(), 2);
    EXPECT_EQ(dialog.formatBox()->itemText(1), u"Markdown (cartella con le immagini)"_s);
    EXPECT_EQ(dialog.chosenFormat(), GuideExportDialog::Format::pdf);
    EXPECT_EQ(dialog.defaultSuffix(), u"pdf"_s);
    // For an image named "Foto", the proposed base is "Foto - guida": "Foto - guida.pdf" for PDF,
    // and the bare name for the Markdown folder.
    const QString proposed = document.imageName() + u" - guida"_s;
    EXPECT_EQ(QFileInfo(dialog.selectedFiles().value(0)).fileName(), proposed + u".pdf"_s);

    dialog.formatBox()->setCurrentIndex(1);
    EXPECT_EQ(dialog.chosenFormat(), GuideExportDialog::Format::markdown);
    // Markdown writes a folder, so no suffix is added and the proposed name loses ".pdf".
    EXPECT_EQ(dialog.defaultSuffix(), QString());
    EXPECT_EQ(QFileInfo(dialog.selectedFiles().value(0)).fileName(), proposed);
}

TEST_F(GuideExportTest, ThePdfIsTheGuideExportersTitledWithTheFileName)
{
    const auto steps = threeSteps();
    ASSERT_EQ(steps.size(), 3u);
    const QString path = folder.filePath(u"Procedura.pdf"_s);
    // The file's stem, "Procedura", becomes the guide's title, checked by building the expected
    // PDF from the same steps and rendered rows.
    ASSERT_EQ(exported(path, GuideExportDialog::Format::pdf), true);
    const auto rows = GuideExporter::renderedRows(document.model(), document.images());
    // Compared only after stripping stamps, since the two PDFs are produced separately.
    EXPECT_EQ(withoutStamps(read(path)), withoutStamps(*GuideExporter::pdf(u"Procedura"_s, steps, rows)->bytes()));
    EXPECT_TRUE(alerts().isEmpty());
}

// Each step's picture is the file the export of its panel's area of the whole white-backed
// rendering makes, byte for byte.
TEST_F(GuideExportTest, TheMarkdownFolderHoldsEveryPictureAndTheGuideAndKeepsOtherFiles)
{
    const auto steps = threeSteps();
    const QString path = folder.filePath(u"Procedura"_s);
    // The folder already holds a stray note and an old guida.md, to show that the export
    // overwrites its own file and leaves others in place.
    ASSERT_TRUE(QDir().mkpath(path));
    QFile other(path + u"/appunti.txt"_s);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly) && other.write("resta") == 5);
    other.close();
    QFile old(path + u"/guida.md"_s);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("vecchia") == 7);
    old.close();

    ASSERT_EQ(exported(path, GuideExportDialog::Format::markdown), true);
    // Sorted by name: exactly the note, the guide and one numbered picture per step, with nothing
    // else left behind.
    EXPECT_EQ(QDir(path).entryList(QDir::Files, QDir::Name),
              (QStringList{u"appunti.txt"_s, u"guida.md"_s, u"passaggio-01.png"_s, u"passaggio-02.png"_s,
                           u"passaggio-03.png"_s}));
    EXPECT_EQ(QString::fromUtf8(read(path + u"/guida.md"_s)), GuideExporter::markdown(u"Procedura"_s, steps));
    // The expected pictures are crops of one rendering of the whole model, on white, with the
    // document's picture options.
    ExportOptions white = ProjectDocument::pictureOptions();
    white.background = ColorBackground{RGBAColor::white()};
    const QImage whole = *Exporter::renderImage(document.model(), document.images(), white);
    for (const auto& step : steps)
        EXPECT_EQ(read(path + u'/' + GuideExporter::imageFileName(step)),
                  *ImageCoding::encode(whole.copy(step.area), ImageType::png, step.pixelsPerPoint, 0.9));
    EXPECT_EQ(read(path + u"/appunti.txt"_s), "resta");
    EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(GuideExportTest, NoStepsBeepAndAFolderInTheWayIsAnAlert)
{
    int beeps = 0;
    // Beeps are counted through the override while it is in scope, instead of being sounded.
    Beeper::Override countBeeps{[&] { ++beeps; }};
    // With no pictures the document has no steps, so both formats refuse to start and nothing is
    // created in the folder.
    for (const auto format : {GuideExportDialog::Format::pdf, GuideExportDialog::Format::markdown})
        EXPECT_EQ(exported(folder.filePath(u"vuota"_s), format), std::nullopt);
    EXPECT_EQ(beeps, 2);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    // A file where the folder should be: nothing can be made there.
    threeSteps();
    // A plain file named "occupato" blocks both a folder of that name and any path inside it.
    QFile blocker(folder.filePath(u"occupato"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Markdown needs that path as a folder: the callback reports false and an alert is left rather
    // than a beep.
    EXPECT_EQ(exported(blocker.fileName(), GuideExportDialog::Format::markdown), false);
    // A PDF inside the file's path fails because its parent folder does not exist.
    EXPECT_EQ(exported(blocker.fileName() + u"/dentro.pdf"_s, GuideExportDialog::Format::pdf), false);
    const auto boxes = alerts();
    ASSERT_EQ(boxes.size(), 2);
    QStringList told;
    for (const QMessageBox* box : boxes)
        told << box->text() + u" / "_s + box->informativeText();
    // Sorted so the test does not depend on the order in which the two boxes are found.
    told.sort();
    EXPECT_EQ(told,
              (QStringList{u"Impossibile creare la cartella della guida «%1»: c'è già un file con quel nome / "_s.arg(
                               blocker.fileName()),
                           u"Impossibile salvare «dentro.pdf». / La cartella non esiste."_s}));
    // Still 2: failures to write show alerts without beeping.
    EXPECT_EQ(beeps, 2);
}

// The export runs on the work pool: the call returns while it waits there, its progress
// shows in a dialog over the window after a moment, and "Annulla" stops it before anything
// is written, the file and the folder there before left as they were.
TEST_F(GuideExportTest, ItsProgressShowsAndAnnullaStopsItLeavingTheOldGuide)
{
    threeSteps();
    window.show();
    const QString pdf = folder.filePath(u"Procedura.pdf"_s);
    QFile oldFile(pdf);
    ASSERT_TRUE(oldFile.open(QIODevice::WriteOnly) && oldFile.write("vecchia") == 7);
    oldFile.close();
    const QString markdown = folder.filePath(u"Nuova"_s);
    for (const auto& [path, format] :
         {std::pair{pdf, GuideExportDialog::Format::pdf}, std::pair{markdown, GuideExportDialog::Format::markdown}}) {
        SCOPED_TRACE(path.toStdString());
        // Keeps the work pool occupied so the export queues, and cannot finish before its progress
        // dialog shows and Annulla is pressed.
        BusyWorkPool busy; // the export waits its turn
        std::optional<bool> written;
        QProgressDialog* progress =
            GuideExportDialog::exportGuide(document, path, format, &window, [&](bool w) { written = w; });
        ASSERT_TRUE(progress);
        EXPECT_FALSE(written);
        // The dialog appears only after a moment, so the test waits for it instead of checking
        // straight away.
        EXPECT_TRUE(waitUntil([&] { return progress->isVisible(); })) << "no progress shown";
        EXPECT_EQ(progress->labelText(), u"Esportazione della guida…"_s);
        EXPECT_EQ(progress->windowModality(), Qt::WindowModal);
        QPushButton* annulla = nullptr;
        for (QPushButton* button : progress->findChildren<QPushButton*>())
            if (button->text() == u"Annulla"_s)
                annulla = button;
        ASSERT_TRUE(annulla);
        // Cancelled while the job is still queued; only then is the pool released, so the job gets
        // its turn after cancellation.
        annulla->click();
        busy.release();
        ASSERT_TRUE(waitUntil([&] { return written.has_value(); }));
        // A cancelled export reports false and, unlike a failed write, shows no alert.
        EXPECT_FALSE(*written);
        EXPECT_TRUE(alerts().isEmpty());
    }
    // The earlier PDF still holds "vecchia" and the Markdown folder "Nuova" was never made.
    EXPECT_EQ(read(pdf), "vecchia");
    EXPECT_FALSE(QFileInfo::exists(markdown)) << "no folder made";
}

TEST_F(GuideExportTest, TypingTheNameOfAnExistingGuideFolderChoosesItAndWritesIntoIt)
{
    const auto steps = threeSteps();
    const QString name = document.imageName() + u" - guida"_s;
    const QString path = folder.filePath(name);
    ASSERT_TRUE(QDir().mkpath(path));
    QFile other(path + u"/appunti.txt"_s);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly) && other.write("resta") == 5);
    other.close();
    window.show();

    // show() opens the dialog over the window and returns it; accepting a name there starts the
    // export.
    GuideExportDialog* dialog = GuideExportDialog::show(document, &window);
    dialog->formatBox()->setCurrentIndex(1);
    dialog->setDirectory(folder.path());
    // The name field is found by its object name, so the test can type into it as a user would.
    auto* nameField = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
    ASSERT_NE(nameField, nullptr);
    nameField->setText(name);
    // Pressing Return on the name of an existing folder must choose it as the guide's folder,
    // shown by the replace question that follows.
    QTest::keyClick(nameField, Qt::Key_Return);

    QMessageBox* question = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        for (QMessageBox* box : dialog->findChildren<QMessageBox*>())
            if (box->isVisible())
                question = box;
        return question != nullptr;
    })) << "the folder is chosen, not entered";
    // The question names the folder only, not its full path.
    EXPECT_EQ(question->text(), u"La cartella «%1» esiste già."_s.arg(name));
    QAbstractButton* replace = nullptr;
    for (QAbstractButton* button : question->buttons())
        if (button->text() == u"Sostituisci"_s)
            replace = button;
    ASSERT_NE(replace, nullptr);
    // Replacing writes into the existing folder without emptying it, as the surviving appunti.txt
    // shows.
    replace->click();

    // The export runs after the answer, so the test waits up to 30 seconds for guida.md to appear.
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(path + u"/guida.md"_s); }, 30s));
    EXPECT_FALSE(dialog->isVisible());
    // The guide's title is the folder's name, the image name followed by " - guida".
    EXPECT_EQ(QString::fromUtf8(read(path + u"/guida.md"_s)), GuideExporter::markdown(name, steps));
    EXPECT_TRUE(QFile::exists(path + u"/passaggio-03.png"_s));
    EXPECT_EQ(read(path + u"/appunti.txt"_s), "resta");
    // Files go straight into the chosen folder, not into a new folder of the same name nested
    // inside.
    EXPECT_EQ(QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList()) << "no folder nested in it";
}

// On a full disk, the guide chosen in its dialog over an earlier one says so in its alert
// and leaves the earlier one as it was, in either format: the room left takes the start of
// its first file and no more.
TEST_F(GuideExportTest, OnAFullDiskTheAlertSaysSoAndTheEarlierGuideStaysAsItWas)
{
    // Needs a folder on a disk the test can fill; without one it defers to
    // FullDisk::runThisTestOnOne.
    const std::optional<QString> disk = FullDisk::folder();
    if (!disk)
        return FullDisk::runThisTestOnOne();

    // 32 KiB stay free; the noisy picture's PNG must exceed (32 + 32) × 1024 = 65536 bytes, so the
    // first file cannot fit in the room left.
    constexpr int leftKiB = 32;
    const QImage noisy = noisyPicture(QSize(480, 320), 1);
    ASSERT_GT(pngOf(noisy).size(), (leftKiB + 32) * 1024) << "larger than the room left";
    document.addImage(test::admitted(pngOf(noisy)), u"png"_s, 1.0, u"Aggiungi immagine"_s);
    const QDir folder(*disk);
    const QString pdf = folder.filePath(u"Procedura.pdf"_s);
    const QString markdown = folder.filePath(u"Procedura"_s);
    ASSERT_TRUE(QDir().mkpath(markdown));
    // The earlier guide in both formats, each file holding "vecchia", must read the same after
    // both failed exports.
    const std::vector<std::pair<QString, QByteArray>> earlier = {
        {pdf, "vecchia"}, {markdown + u"/guida.md"_s, "vecchia"}, {markdown + u"/passaggio-01.png"_s, "vecchia"}};
    for (const auto& [path, bytes] : earlier) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    window.show();

    struct Case {
        GuideExportDialog::Format format;
        QString name;
        QString text;
        QString detail;
    };
    // The alerts differ by format: the PDF one names the file and puts the cause in the
    // informative text, the Markdown one gives the picture's full path and cause in its main text
    // with no detail.
    const Case cases[] = {
        {GuideExportDialog::Format::pdf, u"Procedura.pdf"_s, u"Impossibile salvare «Procedura.pdf»."_s,
         u"Il disco è pieno."_s},
        {GuideExportDialog::Format::markdown, u"Procedura"_s,
         u"Impossibile scrivere «%1/passaggio-01.png»: il disco è pieno"_s.arg(markdown), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Refilled for each case, so each one starts with 32 KiB free.
        FullDisk::fill(*disk, leftKiB);
        GuideExportDialog* dialog = GuideExportDialog::show(document, &window);
        dialog->formatBox()->setCurrentIndex(c.format == GuideExportDialog::Format::pdf ? 0 : 1);
        dialog->setDirectory(folder.path());
        auto* nameField = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
        ASSERT_NE(nameField, nullptr);
        nameField->setText(c.name);
        {
            // Answers the file dialog's question about replacing the existing Procedura.pdf while
            // it is in scope.
            const ReplaceQuestion yes; // the file dialog's, for the PDF
            QTest::keyClick(nameField, Qt::Key_Return);
            // For Markdown, the dialog's own question about the existing folder is answered by
            // clicking Sostituisci.
            for (QMessageBox* box : dialog->findChildren<QMessageBox*>()) // the folder's
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == u"Sostituisci"_s)
                        button->click();
        }
        QMessageBox* alert = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                // Only a visible box whose text starts with "Impossibile" counts, so a replace
                // question is not taken for the alert.
                for (QMessageBox* box : alerts())
                    if (box->isVisible() && box->text().startsWith(u"Impossibile"_s))
                        alert = box;
                return alert != nullptr;
            },
            30s));
        EXPECT_EQ(alert->text(), c.text);
        EXPECT_EQ(alert->informativeText(), c.detail);
        // Deleted so the next case cannot find this alert again.
        delete alert;
    }
    for (const auto& [path, bytes] : earlier)
        EXPECT_EQ(read(path), bytes) << path.toStdString();
    // No partial picture or leftover file remains in the guide folder, and nothing else lies
    // beside the PDF.
    EXPECT_EQ(QDir(markdown).entryList(QDir::Files), (QStringList{u"guida.md"_s, u"passaggio-01.png"_s}));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{u"Procedura.pdf"_s})) << "nothing left beside it";
}

} // namespace
