// The image export dialog: a format choice per image type, the pixel sizes it lists are
// the sizes of the files it writes, the quality control, the remembered size, the suffix
// of the written file, transparency kept or composed over white, and a folder that cannot
// be written.

#include "app/editor/window/ImageExportPanel.h"
#include "app/editor/document/ProjectDocument.h"
#include "app/support/Beeper.h"
#include "app/support/DefaultsStore.h"
#include "app/support/ExportSettings.h"
#include "app/support/NotificationCenter.h"
#include "app/support/Settings.h"
#include "core/model/EnumerationTable.h"
#include "support/EventLoopWaits.h"
#include "support/FullDisk.h"
#include "support/ImageFixtures.h"
#include "support/OutsidePictures.h"
#include "support/ReplaceQuestion.h"
#include "support/Unprivileged.h"

#include <QComboBox>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

// Each test gets a fresh temporary folder, settings on an in-memory defaults store, and a document
// built on those settings. Members are built in declaration order, so `notifications` must stay
// above `settings` and `settings` above `document`. `window` is the parent the dialogs open on, so
// alerts can be found among its children.
struct ImageExportTest : testing::Test {
    QTemporaryDir folder;
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    ProjectDocument document{settings};
    QWidget window;

    // One picture of 2400 × 1350 pixels at 2 pixels per point; the left half transparent.
    void addPicture()
    {
        // ARGB32 keeps an alpha channel, and setPixel with 0 makes the left 1200 columns fully
        // transparent.
        QImage image(2400, 1350, QImage::Format_ARGB32);
        image.fill(QColor(30, 90, 160));
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < 1200; ++x)
                image.setPixel(x, y, 0);
        // With 2.0 passed here, the tests below expect the "Normale" size to be 2400/2 × 1350/2 =
        // 1200 × 675.
        document.addImage(test::admitted(pngOf(image)), u"png"_s, 2.0, u"Aggiungi immagine"_s);
    }

    // Opens the dialog on the window, lets `choose` set it up and confirms it with `path`.
    std::optional<ImageExportOutcome> exportThroughDialog(const QString& path,
                                                          const std::function<void(ImageExportPanel&)>& choose = {})
    {
        // Only the callback fills this, so an empty result means the dialog reported nothing
        // before waitUntil gave up.
        std::optional<ImageExportOutcome> outcome;
        // The callback holds `outcome` by reference, so it must run before this function returns;
        // the wait below ensures that.
        ImageExportPanel* panel = ImageExportPanel::open(document, settings, &window,
                                                         [&](const ImageExportOutcome& result) { outcome = result; });
        if (choose)
            choose(*panel);
        panel->selectFile(path);
        // accept is virtual, so the call still reaches the panel's own override; the cast only
        // goes through QDialog's public declaration.
        static_cast<QDialog*>(panel)->accept(); // as the dialog's own button does
        // The wait's result is ignored: callers check the returned optional instead.
        waitUntil([&] { return outcome.has_value(); });
        return outcome;
    }
};

// findData looks up the format entry by the type's integer value; if it is absent it gives -1,
// which leaves no entry chosen.
void choose(ImageExportPanel& panel, ImageType type)
{
    panel.formatBox()->setCurrentIndex(panel.formatBox()->findData(int(type)));
}

// SCOPED_TRACE wants a std::string, while the table's title is UTF-16.
std::string titleOf(ImageType type) { return QString::fromUtf16(imageTypeRow(type).title).toStdString(); }

QSize sizeInTitle(const QString& title)
{
    // Reads the trailing "— W × H" of a size entry, e.g. "Originale — 2400 × 1350" gives 2400 ×
    // 1350. Without a match it gives an invalid QSize, which equals no expected size.
    const QRegularExpressionMatch match = QRegularExpression(u"— (\\d+) × (\\d+)$"_s).match(title);
    return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
}

TEST_F(ImageExportTest, EachSizeAndFormatWritesThePixelSizeTheDialogShows)
{
    addPicture();
    ImageExportPanel panel(document, settings);
    ASSERT_EQ(panel.sizeBox()->count(), 4);
    EXPECT_EQ(panel.sizeBox()->itemText(0), u"Originale — 2400 × 1350"_s);
    // Worked from the 2400 × 1350 picture: "Normale" halves it to 1200 × 675; a 1200 px cap is
    // already met; an 800 px cap scales 1350 by 800/2400, giving 450.
    const QSize expected[] = {{2400, 1350}, {1200, 675}, {1200, 675}, {800, 450}};
    const QString titles[] = {u"Originale"_s, u"Normale"_s, u"Larghezza massima 1200 px"_s,
                              u"Larghezza massima 800 px"_s};
    // Every type is combined with every size, so a size that only one encoder gets wrong still
    // shows up.
    for (const ImageType type : allEnumerators<ImageType>())
        for (int size = 0; size < 4; ++size) {
            SCOPED_TRACE(testing::Message() << titleOf(type) << ", size " << size);
            choose(panel, type);
            panel.sizeBox()->setCurrentIndex(size);
            const QString title = panel.sizeBox()->itemText(size);
            EXPECT_TRUE(title.startsWith(titles[size] + u" — "_s)) << title.toStdString();
            EXPECT_EQ(sizeInTitle(title), expected[size]);
            // The reader below opens this exact path, so exportNow writes it without adding a
            // suffix, and the format is detected from the file's content.
            const QString path = folder.filePath(u"uscita-%1-%2"_s.arg(int(type)).arg(size));
            const ImageExportOutcome outcome =
                ImageExportPanel::exportNow(document.model(), document.images(), panel.chosenOptions(), path);
            ASSERT_EQ(outcome.kind, ImageExportOutcome::Kind::written);
            QImageReader reader(path);
            EXPECT_TRUE(suffixes(type).contains(QString::fromLatin1(reader.format()))) << reader.format().toStdString();
            // The file is checked against the numbers in the entry's own title, which were already
            // checked against `expected` above.
            EXPECT_EQ(reader.size(), sizeInTitle(title));
        }
}

TEST_F(ImageExportTest, EachImageTypeIsAFormatChoiceThatNamesItsFiles)
{
    ImageExportPanel panel(document, settings);
    // There is one format entry per row of the image-type table, with PNG chosen first.
    ASSERT_EQ(panel.formatBox()->count(), int(imageTypes::rows.size()));
    EXPECT_EQ(panel.chosenType(), ImageType::png) << "the first choice";
    for (const ImageTypeRow& row : imageTypes::rows) {
        SCOPED_TRACE(titleOf(row.type));
        choose(panel, row.type);
        EXPECT_EQ(panel.formatBox()->currentText(), QString::fromUtf16(row.title));
        EXPECT_EQ(panel.chosenType(), row.type);
        EXPECT_EQ(panel.chosenOptions().format.type, row.type);
        // The file filter and the default suffix follow the chosen format.
        EXPECT_EQ(panel.nameFilters(), QStringList{nameFilter(row.type)});
        EXPECT_EQ(panel.defaultSuffix(), suffixes(row.type).first());
        // The quality controls are enabled only for types whose row has a quality setting.
        EXPECT_EQ(panel.qualitySlider()->isEnabled(), row.hasQuality);
        EXPECT_EQ(panel.qualityLabel()->isEnabled(), row.hasQuality);
    }
}

TEST_F(ImageExportTest, TheQualitySliderRunsFrom30To100PercentAndServesOnlyJpeg)
{
    addPicture();
    ImageExportPanel panel(document, settings);
    QSlider* slider = panel.qualitySlider();
    // The slider value is a percentage, and the format's quality is that value over 100: 85 gives
    // 0.85 and 100 gives 1.0.
    EXPECT_EQ(slider->minimum(), 30);
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(slider->value(), 85);
    EXPECT_EQ(panel.qualityValue()->text(), u"85%"_s);
    EXPECT_EQ(panel.formatBox()->currentText(), u"PNG"_s);
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_FALSE(panel.qualityLabel()->isEnabled());
    EXPECT_EQ(panel.qualityLabel()->text(), u"Qualità JPEG:"_s);
    EXPECT_EQ(panel.defaultSuffix(), u"png"_s);
    // A PNG format carries no quality, so it compares equal to a Format built from the type alone.
    EXPECT_EQ(panel.chosenOptions().format, ExportOptions::Format{ImageType::png});

    choose(panel, ImageType::jpeg);
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_TRUE(panel.qualityValue()->isEnabled());
    EXPECT_EQ(panel.qualityLabel()->text(), u"Qualità JPEG:"_s);
    EXPECT_EQ(panel.defaultSuffix(), u"jpg"_s);
    EXPECT_EQ(panel.chosenOptions().format, (ExportOptions::Format{ImageType::jpeg, 0.85}));
    // The percentage label follows the slider at both ends of its range.
    for (const auto& [value, text] : {std::pair{30, u"30%"_s}, std::pair{100, u"100%"_s}}) {
        slider->setValue(value);
        EXPECT_EQ(panel.qualityValue()->text(), text);
    }
    EXPECT_EQ(panel.chosenOptions().format, (ExportOptions::Format{ImageType::jpeg, 1.0}));

    // Switching back to PNG disables the controls again.
    choose(panel, ImageType::png);
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_FALSE(panel.qualityValue()->isEnabled());
}

TEST_F(ImageExportTest, TheChosenSizeIsRememberedOnlyWhenTheDialogIsConfirmed)
{
    addPicture();
    // A stored maxWidth800 opens the dialog at entry 3, so the setting maps onto the size list's
    // order.
    settings.set(setting::exportSize, ExportSize::maxWidth800);
    EXPECT_EQ(ImageExportPanel(document, settings).sizeBox()->currentIndex(), 3);

    // This dialog has no callback; rejecting it must leave the stored size as it was.
    ImageExportPanel* cancelled = ImageExportPanel::open(document, settings, &window);
    cancelled->sizeBox()->setCurrentIndex(1);
    cancelled->reject();
    EXPECT_EQ(settings.get(setting::exportSize), ExportSize::maxWidth800);

    // The name has no suffix, and PNG is the first format, so the written file gets ".png"
    // appended.
    const auto outcome = exportThroughDialog(folder.filePath(u"scelta"_s),
                                             [](ImageExportPanel& panel) { panel.sizeBox()->setCurrentIndex(2); });
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, ImageExportOutcome::Kind::written);
    EXPECT_EQ(outcome->path, folder.filePath(u"scelta.png"_s));
    EXPECT_EQ(QImageReader(outcome->path).size(), QSize(1200, 675));
    // Confirming stores entry 2's size, and a new dialog then opens on it.
    EXPECT_EQ(settings.get(setting::exportSize), ExportSize::maxWidth1200);
    EXPECT_EQ(ImageExportPanel(document, settings).sizeBox()->currentIndex(), 2);
}

TEST_F(ImageExportTest, TheWrittenFileEndsInASuffixOfItsType)
{
    addPicture();
    struct Case {
        ImageType type;
        const char16_t* typed;
        const char16_t* written;
    };
    // A name without a suffix gets the type's default one. "lunga.JPEG" is kept as typed despite
    // its upper case. A suffix of another type is not replaced: it gets the chosen type's suffix
    // appended, as in "altra.png.jpg".
    const Case cases[] = {
        {ImageType::png, u"senza", u"senza.png"},         {ImageType::jpeg, u"senza", u"senza.jpg"},
        {ImageType::jpeg, u"lunga.JPEG", u"lunga.JPEG"},  {ImageType::jpeg, u"altra.png", u"altra.png.jpg"},
        {ImageType::png, u"altra.jpg", u"altra.jpg.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
        const auto outcome = exportThroughDialog(folder.filePath(QString::fromUtf16(c.typed)), [&](auto& panel) {
            choose(panel, c.type);
            panel.sizeBox()->setCurrentIndex(3);
        });
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->kind, ImageExportOutcome::Kind::written);
        EXPECT_EQ(outcome->path, folder.filePath(QString::fromUtf16(c.written)));
    }
}

TEST_F(ImageExportTest, TransparencyStaysWhereTheTypeKeepsAlphaAndBecomesWhiteElsewhere)
{
    addPicture();
    for (const ImageType type : allEnumerators<ImageType>()) {
        SCOPED_TRACE(titleOf(type));
        const auto outcome = exportThroughDialog(folder.filePath(u"trasparente-%1"_s.arg(int(type))), [&](auto& panel) {
            choose(panel, type);
            panel.sizeBox()->setCurrentIndex(3);
            // The size at entry 3 is 800 × 450, so the transparent half is x < 400: (100, 225)
            // samples it and (700, 225) samples the blue half.
            panel.backgroundBox()->setCurrentIndex(1); // "Trasparente"
        });
        ASSERT_TRUE(outcome);
        ASSERT_EQ(outcome->kind, ImageExportOutcome::Kind::written);
        const QImage written(outcome->path);
        ASSERT_EQ(written.size(), QSize(800, 450));
        const QColor left = written.pixelColor(100, 225);
        const QColor right = written.pixelColor(700, 225);
        // Types that keep alpha leave the left half fully transparent. Others make it opaque and
        // near white, with channels of at least 250 to allow for encoder loss.
        if (imageTypeRow(type).keepsAlpha) {
            EXPECT_EQ(left.alpha(), 0);
        } else {
            EXPECT_EQ(left.alpha(), 255);
            EXPECT_GE(std::min({left.red(), left.green(), left.blue()}), 250) << "flattened onto white";
        }
        // The opaque half keeps its blue of 160, within a tolerance of 6.
        EXPECT_NEAR(right.blue(), 160, 6);
    }
}

TEST_F(ImageExportTest, AFolderThatCannotBeWrittenShowsTheAlertAndLeavesNoFile)
{
    addPicture();
    const QString locked = folder.filePath(u"sola-lettura"_s);
    ASSERT_TRUE(QDir().mkpath(locked));
    // Readable by all, as the other user keeps root's group; only the owner writes.
    const QFile::Permissions readable =
        QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    // The temporary folder stays writable by its owner, while the locked folder loses all write
    // bits.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), readable | QFile::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(locked, readable));
    std::optional<ImageExportOutcome> outcome;
    {
        // Unprivileged gives up root for this block. Root passes permission checks, so if the
        // effective user is still 0 the test cannot show a refused write and skips.
        Unprivileged user;
        if (::geteuid() == 0)
            GTEST_SKIP() << "cannot give up root here";
        // The export runs inside the block, so the write is attempted as the other user.
        outcome = exportThroughDialog(locked + u"/bloccato.png"_s);
    }
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, ImageExportOutcome::Kind::writeFailed);
    EXPECT_FALSE(outcome->error.isEmpty());
    // The listing includes hidden and system entries, so a left-over temporary file would also
    // fail the check.
    EXPECT_TRUE(
        QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    const auto boxes = window.findChildren<QMessageBox*>();
    // The alert is a message box owned by `window`; exactly one must have been made.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.front()->text(), u"Impossibile salvare «bloccato.png»."_s);
    EXPECT_EQ(boxes.front()->informativeText(), u"Non hai il permesso di scrivere nella cartella."_s);
    // Gives the owner write access to the locked folder again before the temporary folder is
    // removed.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// On a real full disk, a small export (which Qt held in its buffer until it had replaced
// the old file with an empty one) and a large one (cut short by the disk) over an earlier
// export each show the alert saying the disk is full, and leave the earlier file as it was.
TEST_F(ImageExportTest, OnAFullDiskTheAlertSaysSoAndTheEarlierFileStaysAsItWas)
{
    const std::optional<QString> disk = FullDisk::folder();
    // Without a full-disk folder the test hands over to FullDisk::runThisTestOnOne and returns.
    if (!disk)
        return FullDisk::runThisTestOnOne();

    const QString path = QDir(*disk).filePath(u"keep.png"_s);
    QImage earlier(300, 200, QImage::Format_RGB32);
    earlier.fill(QColor(200, 40, 40));
    // The earlier file's bytes are kept so it can be compared byte for byte after each failed
    // export.
    const QByteArray earlierBytes = pngOf(earlier);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(earlierBytes), earlierBytes.size());
    }
    struct Case {
        const char* what;
        QImage picture;
        // How many KiB are left free on the disk before the export.
        int leftKiB;
    };
    const Case cases[] = {
        {"a small export on a disk with no room",
         [] {
             QImage flat(600, 400, QImage::Format_RGB32);
             flat.fill(QColor(30, 90, 160));
             return flat;
         }(),
         0},
        {"a large export on a disk with room for its beginning", noisyPicture(QSize(480, 320), 1), 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.leftKiB > 0) {
            // The large case needs a PNG bigger than the room left plus 32 KiB: with 32 KiB left,
            // more than 64 × 1024 = 65536 bytes.
            ASSERT_GT(pngOf(c.picture).size(), (c.leftKiB + 32) * 1024) << "larger than the room left";
        }
        FullDisk::fill(*disk, c.leftKiB);
        // Each case exports from its own document holding only its picture.
        ProjectDocument shot(settings);
        shot.addImage(test::admitted(pngOf(c.picture)), u"png"_s, 1.0, u"Aggiungi immagine"_s);
        std::optional<ImageExportOutcome> outcome;
        ImageExportPanel* panel = ImageExportPanel::open(shot, settings, &window,
                                                         [&](const ImageExportOutcome& result) { outcome = result; });
        choose(*panel, ImageType::png);
        panel->selectFile(path);
        {
            // The path already exists, so accepting asks whether to replace it; ReplaceQuestion
            // answers yes and records the question's text.
            const ReplaceQuestion yes;
            static_cast<QDialog*>(panel)->accept(); // QFileDialog hides its override
            EXPECT_TRUE(yes.asked.startsWith(u"keep.png"_s)) << yes.asked.toStdString();
        }
        ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        EXPECT_EQ(outcome->kind, ImageExportOutcome::Kind::writeFailed);

        const auto boxes = window.findChildren<QMessageBox*>();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes.front()->isVisible());
        EXPECT_EQ(boxes.front()->text(), u"Impossibile salvare «keep.png»."_s);
        EXPECT_EQ(boxes.front()->informativeText(), u"Il disco è pieno."_s);
        // Deleting the alert brings the count of boxes back to zero, which the next case's size
        // check needs.
        delete boxes.front();
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // Both failures leave the earlier export exactly as it was.
        EXPECT_EQ(kept.readAll(), earlierBytes);
    }
}

TEST_F(ImageExportTest, ADocumentWithNothingToDrawBeepsAndWritesNothing)
{
    int beeps = 0;
    // For the lifetime of the override, beeps go to this counter.
    Beeper::Override countBeeps{[&] { ++beeps; }};
    // No picture was added, so the document has nothing to draw.
    const auto outcome = exportThroughDialog(folder.filePath(u"vuoto.png"_s));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, ImageExportOutcome::Kind::noData);
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(QFile::exists(folder.filePath(u"vuoto.png"_s)));
}

} // namespace
