// The quick preview on the offscreen platform (one screen of 800 × 600): its panel, its
// actions and its hiding. The real desktop's placement, focus and pointer are in
// QuickPreviewDesktopTest.

#include "app/shell/panels/QuickPreview.h"

#include "app/shell/panels/PreviewThumbnail.h"
#include "app/support/DarkPanel.h"
#include "app/support/DefaultsStore.h"
#include "app/support/ExportSettings.h"
#include "app/support/Settings.h"
#include "support/EventLoopWaits.h"
#include "support/FullDisk.h"
#include "support/ImageFixtures.h"
#include "support/RecordingPreviewHost.h"
#include "support/ReplaceQuestion.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Builds a shot filled with one colour whose pngData holds that image encoded as PNG, so later
// checks can compare saved or dragged bytes with pngData. sourceApp is filled only when an app
// name is given; passing std::nullopt leaves the shot with no source application, which the
// drag-name test relies on.
CapturedShot shotOf(QSize pixels, double pixelsPerPoint = 1, std::optional<QString> app = u"Terminale"_s)
{
    CapturedShot shot;
    shot.image = QImage(pixels, QImage::Format_RGB32);
    shot.image.fill(QColor(20, 120, 220));
    // The buffer writes straight into shot.pngData, so the save below fills that byte array.
    QBuffer buffer(&shot.pngData);
    buffer.open(QIODevice::WriteOnly);
    shot.image.save(&buffer, "PNG");
    shot.pixelsPerPoint = pixelsPerPoint;
    if (app)
        shot.sourceApp = SourceApplication{.pid = 42, .name = *app, .window = 7, .bundleID = {}};
    return shot;
}

// Returns the first push button whose text matches the title exactly, or nullptr when the panel
// has none.
QPushButton* button(QWidget* panel, const QString& title)
{
    for (QPushButton* candidate : panel->findChildren<QPushButton*>())
        if (candidate->text() == title)
            return candidate;
    return nullptr;
}

// Scans the top-level widgets for a visible QFileDialog and returns the first one found, or
// nullptr. The tests use it both to reach the dialog that «Salva…» opens and to check whether one
// is open at all.
QFileDialog* openFileDialog()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(window); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// A fixed moment in UTC, so the names built from the filename template come out the same on every
// machine whatever its time zone.
const QDateTime shotDate(QDate(2026, 3, 14), QTime(9, 26, 53), Qt::UTC);

class QuickPreviewTest : public testing::Test {
protected:
    // Rejects any file dialog a test left open so it cannot outlive the fixture. Then it closes
    // the preview and gives the event loop 10 ms to deliver pending events before the members
    // below are destroyed.
    ~QuickPreviewTest() override
    {
        if (QFileDialog* dialog = openFileDialog())
            dialog->reject();
        preview.close();
        processEventsFor(10ms);
    }

    NotificationCenter notifications;
    // The settings keep their values in memory, so the template changes made by the tests stay
    // inside this fixture.
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    RecordingPreviewHost host;
    // Declared after settings and host, because the preview is built from both. Members are
    // destroyed in reverse order, so the preview also goes before them.
    QuickPreview preview{settings, host};
    // These references alias the host's records, so the tests can read what the preview asked of
    // it without going through host.
    std::vector<RecordingPreviewHost::Edited>& opened = host.edited;
    int& regularSwitches = host.regularApp;
    int& shotsReleased = host.shotsReleased;
};

} // namespace

TEST_F(QuickPreviewTest, ThePanelSitsAtTheBottomRightWithTheThumbnailNoteAndButtons)
{
    preview.show(shotOf({100, 40}), shotDate);
    QWidget* panel = preview.panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The panel is 260 × 124 and sits 16 px in from the right and bottom edges of the available
    // area. QRect's right() and bottom() are inclusive, hence the + 1. For an available area of
    // 800 × 600 at the origin, this puts it at (800 − 276, 600 − 140) = (524, 460).
    EXPECT_EQ(panel->geometry(), QRect(available.right() + 1 - 16 - 260, available.bottom() + 1 - 16 - 124, 260, 124));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    // Samples a pixel 4 px in from the left edge at half height, a spot the thumbnail and buttons
    // do not cover.
    EXPECT_EQ(panel->grab().toImage().pixelColor(4, panel->height() / 2), DarkPanel::plate)
        << "the plate the scrolling capture's panel has too";

    ASSERT_TRUE(preview.thumbnail());
    EXPECT_EQ(preview.thumbnail()->size(), QSize(120, 60));
    EXPECT_EQ(preview.thumbnail()->toolTip(),
              u"Clic per modificare; trascina per mettere l'immagine in un'altra app"_s);
    const QList<QLabel*> labels = panel->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](QLabel* label) { return label->text() == u"Copiato negli appunti"_s; }));
    for (const QString& title : {u"Modifica"_s, u"Salva…"_s, u"Chiudi"_s}) {
        SCOPED_TRACE(title.toStdString());
        ASSERT_TRUE(button(panel, title));
        // No button may take the focus, matching a panel that never accepts focus.
        EXPECT_EQ(button(panel, title)->focusPolicy(), Qt::NoFocus);
    }
    // The hide timer runs from the moment the panel is shown.
    EXPECT_TRUE(preview.isHidePending());
}

TEST_F(QuickPreviewTest, ThumbnailPicturesAreScaledOnceToTheirFrame)
{
    const QImage big(5120, 2880, QImage::Format_RGB32);
    // 5120 × 2880 and 240 × 135 share the 16:9 ratio, so the picture fills the frame exactly. 100
    // × 40 into 120 × 48 keeps the 2.5 ratio and is enlarged. A null image gives a null result
    // rather than a scaled blank.
    EXPECT_EQ(PreviewThumbnail::scaledPicture(big, {240, 135}).size(), QSize(240, 135));
    EXPECT_EQ(PreviewThumbnail::scaledPicture(QImage(100, 40, QImage::Format_RGB32), {120, 48}).size(), QSize(120, 48));
    EXPECT_TRUE(PreviewThumbnail::scaledPicture(QImage(), {120, 48}).isNull());

    // Red on the left half and blue on the right, so the result shows whether left and right
    // survive the scaling in place.
    QImage halves(4000, 2000, QImage::Format_RGB32);
    halves.fill(Qt::red);
    for (int y = 0; y < 2000; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(halves.scanLine(y)) + 2000, 2000, qRgb(0, 0, 255));
    const QImage small = PreviewThumbnail::scaledPicture(halves, {200, 100});
    // At the 20 : 1 reduction the seam falls at x = 100. Pixels 10 px in from each edge lie far
    // from it and must keep their pure colour.
    EXPECT_EQ(small.pixel(10, 50), qRgb(255, 0, 0));
    EXPECT_EQ(small.pixel(190, 50), qRgb(0, 0, 255));
}

TEST_F(QuickPreviewTest, ANewShotReplacesThePreviewAndRestartsTheDelay)
{
    // Timeline: the first shot is shown at 0 ms and the second at 200 ms. At 400 ms the first
    // delay would have run out, yet the panel must remain, which proves the delay restarted at 200
    // ms.
    preview.setHideDelay(300ms);
    preview.show(shotOf({100, 40}), shotDate);
    QPointer<QWidget> first = preview.panel();
    processEventsFor(200ms);
    preview.show(shotOf({2400, 1500}), shotDate.addSecs(5));
    // The old panel may already be deleted, or still exist but hidden; both count as replaced.
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    ASSERT_TRUE(preview.panel());
    EXPECT_NE(preview.panel(), first.data());
    // The panel grows to 260 × 214 for the larger 2400 × 1500 shot.
    EXPECT_EQ(preview.panel()->size(), QSize(260, 214));
    EXPECT_EQ(preview.date(), shotDate.addSecs(5));
    processEventsFor(200ms);
    EXPECT_TRUE(preview.panel()) << "the second shot has its own delay";
    EXPECT_TRUE(waitUntil([&] { return preview.panel() == nullptr; }, 1s));
    // Closed panels are deleted later, so 20 ms of events let that deletion run before the
    // QPointer is checked.
    processEventsFor(20ms);
    EXPECT_TRUE(first.isNull()) << "closed panels are deleted";
}

TEST_F(QuickPreviewTest, ThePointerOnThePanelHoldsItAndLeavingStartsTheDelayAgain)
{
    preview.setHideDelay(100ms);
    preview.show(shotOf({100, 40}), shotDate);
    // Enter and Leave are sent directly, because no real pointer moves on the offscreen platform.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(preview.panel(), &enter);
    EXPECT_FALSE(preview.isHidePending());
    // Three times the 100 ms delay passes while hovered, and the panel must still be there.
    processEventsFor(300ms);
    ASSERT_TRUE(preview.panel());

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(preview.panel(), &leave);
    EXPECT_TRUE(preview.isHidePending());
    EXPECT_TRUE(waitUntil([&] { return preview.panel() == nullptr; }, 1s));
    EXPECT_TRUE(waitUntil([&] { return !preview.shot(); }, 1s)) << "a closed preview holds no screen's pixels";
    // The host hears of exactly one release, even though both the hiding and the shot's clearing
    // happen.
    EXPECT_EQ(shotsReleased, 1);
}

TEST_F(QuickPreviewTest, AClickOnTheThumbnailOrModificaOpensTheEditorAndCloses)
{
    const CapturedShot shot = shotOf({300, 200});
    preview.show(shot, shotDate);
    // A plain click on the thumbnail, with no movement, opens the editor with the shot and the
    // date it was shown with.
    QTest::mouseClick(preview.thumbnail(), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].shot, shot);
    EXPECT_EQ(opened[0].date, shotDate);
    EXPECT_FALSE(preview.panel());

    // The same preview object can be shown again after closing, and «Modifica» behaves like the
    // thumbnail click.
    preview.show(shot, shotDate);
    button(preview.panel(), u"Modifica"_s)->click();
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_FALSE(preview.panel());
}

TEST_F(QuickPreviewTest, ChiudiClosesWithoutOpeningAnything)
{
    preview.show(shotOf({300, 200}), shotDate);
    QPointer<QWidget> panel = preview.panel();
    button(panel, u"Chiudi"_s)->click();
    EXPECT_FALSE(preview.panel());
    // «Chiudi» also cancels the pending hide timer, so nothing fires later on a closed preview.
    EXPECT_FALSE(preview.isHidePending());
    EXPECT_TRUE(opened.empty());
    processEventsFor(20ms);
    // Like a timed-out panel, the closed one is deleted on a later turn of the event loop.
    EXPECT_TRUE(panel.isNull());
}

TEST_F(QuickPreviewTest, DragDataIsTheShotNamedByTheImageTemplate)
{
    const CapturedShot shot = shotOf({300, 200});
    preview.show(shot, shotDate);
    // dragData is a callable member, checked for being set before it is called.
    ASSERT_TRUE(preview.thumbnail()->dragData);
    std::optional<PreviewThumbnail::DragData> data = preview.thumbnail()->dragData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->first, shot.pngData);
    // With the default template, the drag name is built from the shot's date and time.
    EXPECT_EQ(data->second, u"Scatto 2026-03-14 alle 09.26.53"_s);

    // The template is changed after the panel is shown, yet the next drag picks it up. So dragData
    // reads the setting each time it is called, not once at show.
    settings.set(setting::imageFilenameTemplate, FilenameTemplate{u"{app} {data}"_s});
    EXPECT_EQ(preview.thumbnail()->dragData()->second, u"Terminale 2026-03-14"_s);
    // A shot without a source application drops the {app} part and its following space, leaving
    // only the date.
    preview.show(shotOf({300, 200}, 1, std::nullopt), shotDate);
    EXPECT_EQ(preview.thumbnail()->dragData()->second, u"2026-03-14"_s);
}

TEST_F(QuickPreviewTest, WithoutDragDataAPressAndMoveStaysAClick)
{
    preview.show(shotOf({300, 200}), shotDate);
    PreviewThumbnail* thumbnail = preview.thumbnail();
    // Replacing dragData with one that returns nothing means a drag cannot start.
    thumbnail->dragData = [] { return std::optional<PreviewThumbnail::DragData>(); };
    QTest::mousePress(thumbnail, Qt::LeftButton, {}, QPoint(20, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 25), thumbnail->mapToGlobal(QPointF(30, 25)), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(thumbnail, &move);
    // After a 10 × 5 px move the press is still tracked, so the release that follows counts as a
    // click and opens the editor.
    EXPECT_TRUE(thumbnail->gesture().down.has_value());
    QTest::mouseRelease(thumbnail, Qt::LeftButton, {}, QPoint(30, 25));
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(QuickPreviewTest, SavingKeepsThePreviewWhileTheDialogIsOpenAndClosesItAfter)
{
    QTemporaryDir folder;
    const CapturedShot shot = shotOf({300, 200});
    preview.setHideDelay(100ms);
    preview.show(shot, shotDate);
    button(preview.panel(), u"Salva…"_s)->click();
    // The host records exactly one switch to a regular app when «Salva…» is pressed.
    EXPECT_EQ(regularSwitches, 1);
    QFileDialog* dialog = openFileDialog();
    ASSERT_TRUE(dialog);
    QEvent leave(QEvent::Leave);
    // A Leave would normally restart the 100 ms delay. The 300 ms wait shows the open dialog holds
    // the panel regardless.
    QCoreApplication::sendEvent(preview.panel(), &leave);
    processEventsFor(300ms);
    ASSERT_TRUE(preview.panel()) << "no hiding while the dialog is open";
    EXPECT_TRUE(preview.panel()->isVisible());

    // The dialog proposes the default template's name plus ".png" in whatever directory it is
    // shown.
    const QString path = folder.filePath(u"Scatto 2026-03-14 alle 09.26.53.png"_s);
    dialog->setDirectory(folder.path());
    ASSERT_EQ(dialog->selectedFiles(), QStringList{path});
    // Accepting the proposed name saves at once: the panel is gone and the file holds exactly
    // pngData when done() returns.
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    EXPECT_FALSE(preview.panel());
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), shot.pngData);

    // Cancelling writes nothing and closes too.
    preview.show(shot, shotDate);
    button(preview.panel(), u"Salva…"_s)->click();
    ASSERT_TRUE(openFileDialog());
    openFileDialog()->reject();
    EXPECT_FALSE(preview.panel());
    // Only the file saved above is in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);
}

// «Salva…» on a real full disk, over an earlier file, for a small shot (which Qt held in
// its buffer until it had replaced the old file with an empty one) and a large one (cut
// short by the disk): the alert says the disk is full and the earlier file stays as it was.
TEST_F(QuickPreviewTest, SavingOnAFullDiskSaysSoAndKeepsTheEarlierFile)
{
    // Without a full-disk folder, the test hands over to FullDisk::runThisTestOnOne and returns.
    const std::optional<QString> disk = FullDisk::folder();
    if (!disk)
        return FullDisk::runThisTestOnOne();

    const QString path = QDir(*disk).filePath(u"keep.png"_s);
    // The earlier file is a PNG plus 3000 extra bytes, so it differs from every shot saved here,
    // and a file emptied or cut short would show.
    const QByteArray earlier = shotOf({300, 200}).pngData + QByteArray(3000, '\x7f');
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(earlier), earlier.size());
    }
    CapturedShot large = shotOf({320, 240});
    // A noisy picture compresses poorly, which makes its PNG larger than the 32 KiB the second
    // case leaves free.
    large.image = noisyPicture({320, 240}, 3);
    large.pngData = pngOf(large.image);
    struct Case {
        const char* what;
        CapturedShot shot;
        int leftKiB;
    };
    const Case cases[] = {
        {"a small shot on a disk with no room", shotOf({600, 400}), 0},
        {"a large shot on a disk with room for its beginning", large, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every shot must be larger than the room left on the disk, or the save would succeed and
        // prove nothing.
        ASSERT_GT(c.shot.pngData.size(), c.leftKiB * 1024);
        // Leaves c.leftKiB KiB free on the disk before the save.
        FullDisk::fill(*disk, c.leftKiB);
        preview.show(c.shot, shotDate);
        button(preview.panel(), u"Salva…"_s)->click();
        QFileDialog* dialog = openFileDialog();
        ASSERT_TRUE(dialog);
        dialog->setDirectory(*disk);
        dialog->selectFile(u"keep.png"_s);
        ASSERT_EQ(dialog->selectedFiles(), QStringList{path});
        {
            // While yes exists, it answers the replace question and records the text asked. It is
            // scoped to just the accept call.
            const ReplaceQuestion yes;
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides its override
            EXPECT_TRUE(yes.asked.startsWith(u"keep.png"_s)) << yes.asked.toStdString();
        }

        QMessageBox* alert = nullptr;
        // The alert may appear after accept returns, so the test waits for any visible message
        // box.
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
                    alert = box;
            return alert != nullptr;
        }));
        EXPECT_EQ(alert->text(), u"Impossibile salvare «keep.png»."_s);
        EXPECT_EQ(alert->informativeText(), u"Il disco è pieno."_s);
        // Deleting the alert stops the next case's wait from finding this one again.
        delete alert;
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // Whichever way the write failed, the earlier bytes must be intact.
        EXPECT_EQ(kept.readAll(), earlier);
    }
}

TEST_F(QuickPreviewTest, ASaveDialogAnsweredAfterANewShotLeavesTheNewPreview)
{
    preview.show(shotOf({300, 200}), shotDate);
    button(preview.panel(), u"Salva…"_s)->click();
    QFileDialog* dialog = openFileDialog();
    ASSERT_TRUE(dialog);
    // A new shot arrives while the first shot's dialog is still open.
    preview.show(shotOf({400, 200}), shotDate.addSecs(1));
    // Rejecting the stale dialog must not close the newer preview, whose hide timer keeps running.
    dialog->reject();
    ASSERT_TRUE(preview.panel());
    EXPECT_TRUE(preview.isHidePending());
}
