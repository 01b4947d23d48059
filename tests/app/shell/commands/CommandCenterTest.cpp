// The command centre over a fake screen source, a scripted overlay and private settings
// and history folders: what each capture leaves behind (history files, documents, the
// preview and the clipboard), failures in alerts, the fixed-size form, history upkeep,
// URL commands and hot keys.

#include "app/shell/commands/CommandCenter.h"

#include "app/editor/canvas/CanvasView.h"
#include "app/editor/document/ProjectDocument.h"
#include "app/support/AppConfig.h"
#include "app/support/Beeper.h"
#include "app/support/CaptureSettings.h"
#include "app/support/DefaultsStore.h"
#include "app/support/EditorSettings.h"
#include "app/support/ExportSettings.h"
#include "app/support/HistorySettings.h"
#include "app/support/OpenFailures.h"
#include "app/support/Settings.h"
#include "core/formats/ProjectPackageWriter.h"
#include "core/imaging/ImageCoding.h"
#include "platform/FakeHotkeyGrabber.h"
#include "platform/FakeScreenSource.h"
#include "platform/HotkeyCenter.h"
#include "support/EventLoopWaits.h"
#include "support/HeifFixtures.h"
#include "support/ImageFixtures.h"
#include "support/OutsidePictures.h"
#include "support/RecordingCommandHost.h"
#include "support/TestClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace std::chrono_literals;
using K = AppCommand::Kind;

namespace {

// Stands in for the selection overlay. It hands back the result it was built with, and its close
// does nothing.
class ScriptedOverlay final : public SelectionOverlay {
public:
    explicit ScriptedOverlay(std::optional<SelectionResult> result) : m_result(std::move(result)) {}
    // Answers from the event loop, as a person's click does: whatever happens right after
    // the overlay opens happens while it is up.
    QCoro::Task<std::optional<SelectionResult>> run() override
    {
        // The zero-length sleep suspends the coroutine and resumes it from the event loop, so run
        // cannot complete inside the call that opened the overlay.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return std::optional<SelectionResult>(m_result);
    }
    void close() override {}

private:
    std::optional<SelectionResult> m_result;
};

// The only screen the fake source has: 100×50 at a ratio of 1. The host's fits check in the
// fixture uses the same 100×50 bounds.
const ScreenInfo screen{.id = 1, .name = "main", .geometry = QRect(0, 0, 100, 50), .devicePixelRatio = 1};

// A foreign window whose title and pid follow its id, while the frame is the same for all. For
// example, window(11) is "finestra 11" with pid 111 and a 30×20 frame at (10, 10).
WindowInfo window(std::uint32_t id)
{
    return WindowInfo{.id = id,
                      .title = "finestra " + QString::number(id),
                      .frame = QRect(10, 10, 30, 20),
                      .pid = 100 + id,
                      .ours = false,
                      .ownerName = "Programma",
                      .applicationID = {}};
}

// An entry holding only a fresh id and the given date, with the other fields at their defaults, as
// the legacy-migration test needs.
HistoryEntry legacyEntry(const QDateTime& date)
{
    HistoryEntry entry;
    entry.id = QUuid::createUuid();
    entry.date = date;
    return entry;
}

class CommandCenterTest : public testing::Test {
protected:
    // Screen and window pictures match the geometry given above: a uniform 100×50 screen and two
    // 30×20 window images. The history goes to a temporary folder. The fits check refuses anything
    // larger than the screen, which the fixed-size form test relies on.
    CommandCenterTest()
    {
        QImage picture(100, 50, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        source.addScreen(screen, picture);
        source.addWindow(window(11), cornerImage(30, 20));
        source.addWindow(window(12), cornerImage(30, 20));

        EXPECT_TRUE(center.setHistoryFolder(historyDir.path()));
        host.fits = [](const CaptureSize& size) { return size.fits(100, 50); };
        // Reset after the history folder is set, so each test counts only the changes it causes
        // itself.
        host.historyChanges = 0;
    }
    // A capture a test leaves running ends here, while the service it resumes in still
    // lives: the next test's event loop must not resume it.
    ~CommandCenterTest() override
    {
        // Fails the test if a capture is still running when the wait gives up.
        EXPECT_TRUE(waitUntil([this] { return !service.isCapturing(); }));
    }

    // The overlay factory copies overlayResult each time it builds an overlay, so this must be
    // called before the capture that should receive the answer.
    void answer(std::optional<SelectionResult> result) { overlayResult = std::move(result); }
    // A 40×20 selection at (10, 5) on the only screen, which is why the area test expects a pixel
    // width of 40.
    static SelectionResult area() { return AreaChosen{Selection{screen, Rect(10, 5, 40, 20), {}}}; }

    // Lets the capture tasks run to their end.
    void settle() { processEventsFor(50ms); }

    // Reads the entries from the history store on every call, so each check sees the current
    // state.
    std::vector<HistoryEntry> historyEntries() { return center.history().entries(); }

    QTemporaryDir historyDir;
    FakeScreenSource source;
    NotificationCenter notifications;
    // Kept as a raw pointer after Settings takes ownership of it on the next line. A test can then
    // write stored values directly, bypassing the setting's own read and write.
    MemoryDefaultsStore* store = new MemoryDefaultsStore;
    Settings settings{std::unique_ptr<DefaultsStore>(store), notifications};
    // Each test's captures run against this hot-key centre with a fake grabber, so no real keys
    // are grabbed.
    HotkeyCenter hotkeyCenter{std::make_unique<FakeHotkeyGrabber>()};
    std::optional<SelectionResult> overlayResult;
    // Opens a ScriptedOverlay for every capture and reports the pointer at (5, 5). It must be
    // declared after overlayResult and hotkeyCenter, since members are built in declaration order.
    CaptureService service{source, settings, hotkeyCenter,
                           [this](SelectionOverlaySetup) { return std::make_unique<ScriptedOverlay>(overlayResult); },
                           [] { return QPoint(5, 5); }};
    RecordingCommandHost host;
    CommandCenter center{settings, service, test::clipboard(), host};
    // These references alias the host's recorded lists and callbacks under short names. They are
    // valid only because host is declared above them.
    int& historyChanges = host.historyChanges;
    std::vector<CommandAlert>& alerts = host.alerts;
    std::vector<std::function<void(int)>>& completions = host.answers;
    std::vector<std::unique_ptr<ProjectDocument>>& documents = host.documents;
    std::vector<RecordingCommandHost::Preview>& previews = host.previews;
    std::vector<CaptureSize>& formSizes = host.formSizes;
    std::function<void(const CaptureSize&, bool)>& formCompletion = host.formAnswer;

    int beeps = 0;
    // Counts each beep in place of sounding it, for as long as the fixture lives.
    Beeper::Override beeper{[this] { ++beeps; }};
};

TEST_F(CommandCenterTest, AnAreaShotGoesToTheHistoryThenTheEditorOrThePreview)
{
    answer(area());
    // Nothing changes afterCapture first, so the default mode is the one that opens the editor.
    center.perform(K::captureArea);
    ASSERT_TRUE(waitUntil([&] { return documents.size() == 1; }));
    std::vector<HistoryEntry> entries = historyEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].captureKind, CaptureKind::area);
    EXPECT_EQ(entries[0].pixelWidth, 40);
    EXPECT_EQ(historyChanges, 1);
    // The document and its history entry share their creation time, compared to the second.
    EXPECT_EQ(documents[0]->createdAt.toSecsSinceEpoch(), entries[0].date.toSecsSinceEpoch());
    EXPECT_FALSE(documents[0]->isEdited());

    settings.set(setting::afterCapture, AfterCapture::quickPreview);
    // Emptied first, so the PNG checked below can only come from this second capture.
    QGuiApplication::clipboard()->clear();
    center.perform(K::captureArea);
    ASSERT_TRUE(waitUntil([&] { return previews.size() == 1; }));
    EXPECT_EQ(documents.size(), 1u);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    // In preview mode the clipboard holds exactly the PNG bytes of the previewed shot.
    EXPECT_EQ(copied->data(QStringLiteral("image/png")), previews[0].shot.pngData);
    entries = historyEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].date.toSecsSinceEpoch(), previews[0].date.toSecsSinceEpoch());
    EXPECT_TRUE(alerts.empty());
}

// A delayed capture waits the delay stored, the longest its setting's row allows too: that
// row's `read` alone keeps the delay within its limits (setting::captureDelay in
// CaptureSettings.h), so that raising its limit there raises it wherever the delay goes.
TEST_F(CommandCenterTest, ADelayedCaptureWaitsTheStoredDelayUpToTheLimitOfItsSetting)
{
    std::vector<std::int64_t> waitedSeconds;
    // Records each delay the service asks to wait and answers with zero, so no test time is spent
    // waiting.
    const CaptureService::WaitOverride noWaiting{[&](std::chrono::milliseconds delay) {
        waitedSeconds.push_back(std::chrono::duration_cast<std::chrono::seconds>(delay).count());
        return 0ms;
    }};
    const std::int64_t limit = setting::maximumCaptureDelay;
    // One value below the range, both ends of the range, and one value past the top. Traced
    // against the expectation below: -5 becomes 0 and limit + 1 becomes limit.
    const std::vector<std::int64_t> stored{-5, 0, 1, limit, limit + 1};
    for (const std::int64_t delay : stored) {
        settings.set(setting::captureDelay, delay);
        // Counted first: the shot may be delivered before perform returns.
        const std::size_t taken = documents.size() + 1;
        center.perform(K::captureDelayed);
        // Each capture finishes before the next delay is stored, so the waits are recorded in the
        // same order as the stored values.
        ASSERT_TRUE(waitUntil([&] { return documents.size() == taken; }));
    }
    EXPECT_EQ(waitedSeconds, (std::vector<std::int64_t>{0, 0, 1, limit, limit}))
        << "the waits of delays stored as -5 s, 0 s, 1 s, the limit of setting::captureDelay (maximumCaptureDelay, "
        << limit << " s) and one more: nothing but the setting's row may bring the delay within limits";
}

TEST_F(CommandCenterTest, WithTheHistoryOffNothingIsWrittenButTheEditorOpens)
{
    settings.set(setting::historyEnabled, false);
    answer(area());
    center.perform(K::captureArea);
    ASSERT_TRUE(waitUntil([&] { return documents.size() == 1; }));
    EXPECT_TRUE(historyEntries().empty());
    // Nothing is written, so the history is not reported as changed either.
    EXPECT_EQ(historyChanges, 0);
}

TEST_F(CommandCenterTest, SeveralWindowsBecomeOneCleanDocumentEvenInPreviewMode)
{
    settings.set(setting::afterCapture, AfterCapture::quickPreview);
    // A quick-preview setting would normally send a shot to the preview. Two windows instead
    // become one document, as CaptureDelivery plans for several shots.
    answer(WindowsChosen{{11, 12}});
    center.perform(K::captureWindow);
    ASSERT_TRUE(waitUntil([&] { return documents.size() == 1; }));
    const ProjectDocument& document = *documents[0];
    // One panel per window, and one history entry per window sharing a single date.
    EXPECT_EQ(document.model().panels.size(), 2u);
    EXPECT_EQ(document.model().padding, 40); // the window look
    EXPECT_FALSE(document.isEdited());
    // The panels are laid in without leaving an undo step, so the new document starts clean.
    EXPECT_FALSE(documents[0]->editor().history().canUndo());
    const std::vector<HistoryEntry> entries = historyEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].date, entries[1].date);
    EXPECT_EQ(entries[0].captureKind, CaptureKind::window);
    EXPECT_TRUE(previews.empty());

    // One window behaves as an area: the preview.
    answer(WindowsChosen{{11}});
    center.perform(K::captureWindow);
    ASSERT_TRUE(waitUntil([&] { return previews.size() == 1; }));
    EXPECT_EQ(documents.size(), 1u);
}

TEST_F(CommandCenterTest, ACancelEndsSilentlyAndAFailureIsShown)
{
    // A cancelled overlay. There is nothing to wait for, so settle just lets the task end before
    // the checks.
    answer(std::nullopt);
    center.perform(K::captureArea);
    settle();
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(documents.empty());
    EXPECT_TRUE(historyEntries().empty());

    // From here every grab of the screen fails, and the failure must surface as one alert.
    source.setGrabFails(screen.id, true);
    center.perform(K::captureFullScreen);
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 1; }));
    EXPECT_FALSE(alerts[0].message.isEmpty());
    EXPECT_TRUE(documents.empty());
}

TEST_F(CommandCenterTest, AHistoryWriteErrorNamesWhatFollowsAndTheShotStillOpens)
{
    // The default history folder is a file: no shot can be written there.
    ASSERT_TRUE(center.setHistoryFolder(std::nullopt));
    historyChanges = 0;
    const QString folder = AppConfig::defaultHistoryFolder();
    QDir().mkpath(QFileInfo(folder).path());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case {
        AfterCapture after;
        const char* sentence;
    };
    for (const Case& c : {Case{AfterCapture::openEditor, "resta aperto nell'editor"},
                          Case{AfterCapture::quickPreview, "resta nell'anteprima rapida"}}) {
        alerts.clear();
        completions.clear();
        settings.set(setting::afterCapture, c.after);
        // A count taken before the capture, so the wait below works in either mode, whether the
        // shot opens a document or a preview.
        const std::size_t opened = documents.size() + previews.size();
        answer(area());
        center.perform(K::captureArea);
        ASSERT_TRUE(waitUntil([&] { return documents.size() + previews.size() == opened + 1; }));
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, QStringLiteral("Non riesco a salvare lo scatto nella cartella degli scatti"));
        // The details name the folder and the reason, and then say where the shot stayed for this
        // mode.
        EXPECT_TRUE(alerts[0].informativeText.startsWith(QStringLiteral("Cartella: ") + folder));
        EXPECT_TRUE(
            alerts[0].informativeText.contains(QStringLiteral("«%1»: c'è già un file con quel nome").arg(folder)))
            << alerts[0].informativeText.toStdString();
        EXPECT_TRUE(alerts[0].informativeText.contains(QString::fromUtf8(c.sentence)))
            << alerts[0].informativeText.toStdString();
        EXPECT_EQ(alerts[0].buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Apri Impostazioni")}));
        // Answers with button 1, "Apri Impostazioni", once per mode. That is why settingsShown
        // reaches 2 afterwards.
        completions[0](1);
    }
    EXPECT_EQ(host.settingsShown, 2);
    // Neither shot was written, so the history never counts as changed.
    EXPECT_EQ(historyChanges, 0);
    // Removes the blocking file, so the default folder is usable again by later tests.
    QFile::remove(folder);
}

TEST_F(CommandCenterTest, TheFixedSizeFormStartsAt1280By720AndItsChoiceIsCapturedOrRefused)
{
    // With no size given and none remembered, the form opens at 1280×720.
    center.perform(AppCommand::fixedArea(std::nullopt));
    ASSERT_EQ(formSizes.size(), 1u);
    EXPECT_EQ(formSizes[0], (CaptureSize{1280, 720, false}));

    // Larger than every screen: refused, not remembered.
    formCompletion(CaptureSize{1280, 720, false}, false);
    // Refused because the host's fits check allows at most 100×50.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("1280 × 720 px è più grande dello schermo"));
    EXPECT_FALSE(settings.get(setting::lastCaptureSize));

    const CaptureSize small{20, 10, false};
    // Any overlay the accepted size leads to is cancelled, so the checks below see only what the
    // form's answer stored.
    answer(std::nullopt);
    formCompletion(small, true);
    EXPECT_EQ(settings.get(setting::lastCaptureSize), small);
    const std::vector<CaptureSize> favorites = settings.get(setting::captureSizes);
    EXPECT_NE(std::find(favorites.begin(), favorites.end(), small), favorites.end());

    // The remembered size is used without the form.
    center.perform(AppCommand::fixedArea(std::nullopt));
    // The form count stays at one: the remembered 20×10 size was used directly.
    EXPECT_EQ(formSizes.size(), 1u);
}

TEST_F(CommandCenterTest, ReopeningShotsFromTheHistory)
{
    center.perform(K::reopenLastShot);
    // With an empty history there is nothing to reopen, so the command only beeps.
    EXPECT_EQ(beeps, 1);

    // Even with a timestamp drawn on shots, the reopened document below has one panel and no undo
    // step.
    settings.set(setting::timestampOnShots, true);
    answer(area());
    center.perform(K::captureArea);
    ASSERT_TRUE(waitUntil([&] { return documents.size() == 1; }));
    const HistoryEntry entry = historyEntries().at(0);
    center.perform(K::reopenLastShot);
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(documents[1]->createdAt, entry.date);
    EXPECT_EQ(documents[1]->model().panels.size(), 1u);
    EXPECT_FALSE(documents[1]->editor().history().canUndo());

    // With the shot's file deleted, opening its entry alerts instead of opening a document. The
    // history reports one change.
    QFile::remove(*entry.fileURL);
    historyChanges = 0;
    center.perform(AppCommand::historyEntry(entry.id));
    EXPECT_EQ(documents.size(), 2u);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Lo scatto non c'è più"));
    EXPECT_EQ(historyChanges, 1);
}

TEST_F(CommandCenterTest, ShotsCapturedIntoAnOpenDocumentAreOneUndoStepEach)
{
    settings.set(setting::afterCapture, AfterCapture::quickPreview);
    // A document made here, outside the host's list. Its captures must leave documents and
    // previews empty.
    auto document = std::make_unique<ProjectDocument>(settings);
    answer(WindowsChosen{{11, 12}});
    center.captureWindows(*document);
    ASSERT_TRUE(waitUntil([&] { return document->model().panels.size() == 2; }));
    EXPECT_EQ(document->editor().history().undoActionName(), QStringLiteral("Aggiungi scatto"));
    // The undo goes through a canvas view on the document, as it does in the editor.
    CanvasView shown(*document, settings, test::clipboard());
    shown.canvas().undo();
    // A single undo takes back only the last of the two shots, so each shot is its own step.
    EXPECT_EQ(document->model().panels.size(), 1u);
    // Undoing a panel keeps both of its history entries.
    EXPECT_EQ(historyEntries().size(), 2u);
    EXPECT_TRUE(previews.empty());
    EXPECT_TRUE(documents.empty());

    // A document closed while the overlay is up receives nothing.
    answer(area());
    center.captureArea(*document);
    // The document is destroyed while the scripted overlay is still pending. No third history
    // entry follows, so this capture leaves nothing behind.
    document.reset();
    settle();
    EXPECT_EQ(historyEntries().size(), 2u);
}

TEST_F(CommandCenterTest, ImageFilesOpenInTheChosenOrderAtTheirDensity)
{
    QTemporaryDir folder;
    auto write = [&](const QString& name, const QByteArray& data) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return file.fileName();
    };
    QImage dense = cornerImage(40, 20);
    // 144 dpi converted to dots per metre, about 5669. At 72 points per inch this gives the
    // pixelsPerPoint of 2 checked below.
    dense.setDotsPerMeterX(qRound(144 / 0.0254));
    dense.setDotsPerMeterY(qRound(144 / 0.0254));
    // Upper- and lower-case extensions are mixed, and the documents must still open in this order.
    const QStringList chosen{
        write(QStringLiteral("denso.PNG"), pngOf(dense)),
        write(QStringLiteral("semplice.png"), pngOf(cornerImage(30, 10))),
        write(QStringLiteral("telefono.HEIC"), test::encodedHeic(cornerImage(30, 10), heif_orientation_rotate_90_cw))};
    host.imageFiles = chosen;
    center.perform(K::openImageFile);
    ASSERT_TRUE(waitUntil([&] { return documents.size() == 3u; }));
    const Panel& first = documents[0]->model().panels.at(0);
    EXPECT_EQ(first.pixelsPerPoint, 2);
    EXPECT_EQ(documents[0]->images().asset(first.imageID)->fileExtension, QStringLiteral("png"));
    EXPECT_EQ(documents[1]->model().panels.at(0).pixelsPerPoint, 1);
    EXPECT_EQ(documents[1]->model().panels.at(0).pixelSize, (Size{30, 10}));
    // The phone's picture stands as it was taken, and keeps its own file.
    const Panel& photo = documents[2]->model().panels.at(0);
    EXPECT_EQ(photo.pixelSize, (Size{10, 30}));
    EXPECT_EQ(photo.orientation, PanelOrientation::identity());
    EXPECT_EQ(documents[2]->images().asset(photo.imageID)->fileExtension, QStringLiteral("heic"));

    // Files that fail say why, for the alert of their batch.
    const QString corrupt = QStringLiteral("Il file non è nel formato corretto.");
    // openImage returns the reason for a failure rather than alerting. A PNG that is not a picture
    // and a HEIC cut to its first 200 bytes get the same reason.
    EXPECT_EQ(QCoro::waitFor(center.openImage(write(QStringLiteral("rotto.png"), "no picture"))), corrupt);
    EXPECT_EQ(QCoro::waitFor(center.openImage(
                  write(QStringLiteral("rotto.heic"), test::encodedHeic(cornerImage(30, 10)).left(200)))),
              corrupt);
    EXPECT_EQ(QCoro::waitFor(center.openImage(folder.filePath(QStringLiteral("mancante.png")))),
              OpenFailures::missingReason);
    // None of these direct calls opened a document or raised an alert.
    EXPECT_EQ(documents.size(), 3u);
    EXPECT_TRUE(alerts.empty());
    // Those chosen together that fail are named in one alert.
    host.imageFiles = {folder.filePath(QStringLiteral("rotto.png")), folder.filePath(QStringLiteral("mancante.png"))};
    center.perform(K::openImageFile);
    ASSERT_TRUE(waitUntil([&] { return !alerts.empty(); }));
    // After the first alert, the event loop runs a little longer, so a second alert for the same
    // batch would show up and fail the count.
    settle();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, QStringLiteral("Impossibile aprire 2 file."));
}

TEST_F(CommandCenterTest, TheClipboardPictureOpensOrBeeps)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("solo testo"));
    center.perform(K::openFromClipboard);
    // Plain text is no picture: the command only beeps.
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(documents.empty());

    // QClipboard::setMimeData takes ownership of this object, so it is never deleted here.
    auto* data = new QMimeData;
    QImage picture = cornerImage(40, 20);
    data->setData(QStringLiteral("image/png"), pngOf(picture));
    QGuiApplication::clipboard()->setMimeData(data);
    center.perform(K::openFromClipboard);
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0]->model().panels.at(0).pixelSize, (Size{40, 20}));
    EXPECT_FALSE(documents[0]->isEdited());

    // An image file copied in a file manager opens as that file, kept in its own type; one
    // that is no picture is named in an alert.
    QTemporaryDir folder;
    const QString photo = folder.filePath(QStringLiteral("foto.jpg"));
    const QString broken = folder.filePath(QStringLiteral("rotta.png"));
    ASSERT_TRUE(cornerImage(30, 10).save(photo, "JPEG"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("no picture") > 0);
    file.close();
    auto* files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(photo), QUrl::fromLocalFile(broken)});
    QGuiApplication::clipboard()->setMimeData(files);
    center.perform(K::openFromClipboard);
    ASSERT_TRUE(waitUntil([&] { return !alerts.empty(); }));
    // The JPEG opens even though the other file in the same batch fails.
    ASSERT_EQ(documents.size(), 2u);
    const Panel& opened = documents[1]->model().panels.at(0);
    EXPECT_EQ(opened.pixelSize, (Size{30, 10}));
    EXPECT_EQ(documents[1]->images().asset(opened.imageID)->fileExtension, QStringLiteral("jpg"));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].message.contains(QStringLiteral("rotta.png"))) << alerts[0].message.toStdString();
    // The beep count is still the one from plain text: failed files alert, they do not beep.
    EXPECT_EQ(beeps, 1);
}

// A picture beyond the limits on what the program reads is refused on every road of the
// shell as opening it is: named in the alert of files that cannot be opened, or, brought as
// data with no file, said to be too large; a project holding one names its panel. Each
// alert gives the picture's size and the limit; nothing opens.
TEST_F(CommandCenterTest, PicturesBeyondTheLimitsAreRefusedOnEveryRoadAsOpeningRefusesThem)
{
    QTemporaryDir folder;
    std::vector<RefusedFile> pictures = refusedPictures();
    pictures.push_back(sparsePicture());
    // A HEIC that only claims a 20000×20000 size. Its expected limit text is borrowed from the
    // first refused picture.
    pictures.push_back({QStringLiteral("finta-20000.heic"), heicClaiming(20'000, 20'000), refusedPictures()[0].limit});
    const auto write = [](const QString& path, const QByteArray& data) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(data) == data.size());
        return path;
    };
    // Builds the expected alert with DocumentController's own failureAlert, so the text matches
    // what the program produces.
    const auto naming = [](const QString& path, const QString& reason) {
        return DocumentController::failureAlert({{path, reason}});
    };
    for (const RefusedFile& picture : pictures) {
        SCOPED_TRACE(picture.name.toStdString());
        const QString tooLarge = QStringLiteral("L'immagine è troppo grande. ") + picture.limit;
        const bool png = picture.name.endsWith(QStringLiteral(".png"));
        const QString path = write(folder.filePath(picture.name), picture.data);
        std::vector<CommandAlert> expected;
        // Answers every pending alert with button 0 and forgets it, so each route starts with no
        // alert waiting.
        const auto answerAlerts = [&] {
            for (const auto& answer : completions)
                answer(0);
            completions.clear();
        };

        // Opened as "Apri file…", the command line and a later start open it.
        center.documents().openURLsOrFiles({path});
        expected.push_back(naming(path, tooLarge));
        answerAlerts();
        // Copied in a file manager and opened with "Carica dagli appunti".
        auto* files = new QMimeData;
        files->setUrls({QUrl::fromLocalFile(path)});
        QGuiApplication::clipboard()->setMimeData(files);
        center.perform(K::openFromClipboard);
        expected.push_back(naming(path, tooLarge));
        answerAlerts();
        // As the picture of a project.
        const QString project = folder.filePath(QFileInfo(picture.name).completeBaseName() + QStringLiteral(".vorlix"));
        {
            DocumentModel document = ProjectDocument::emptyModel();
            Panel panel;
            panel.id = QUuid::createUuid();
            panel.imageID = QUuid::createUuid();
            panel.pixelSize = {64, 48};
            document.panels = {panel};
            ImageStore images;
            // The stored picture carries the file's own suffix. The panel claims only 64×48, so
            // the refusal has to come from the image data itself.
            images.add({picture.data, QFileInfo(picture.name).suffix()}, panel.imageID);
            ProjectPackage::write(document, images, project);
        }
        center.documents().openURLsOrFiles({project});
        expected.push_back(
            naming(project, QStringLiteral("L'immagine del pannello 1 è troppo grande. ") + picture.limit));
        answerAlerts();
        // The clipboard image-data route and the history-folder route below are tried only for the
        // .png pictures.
        if (png) {
            // As image data on the clipboard, which names no file.
            auto* data = new QMimeData;
            data->setData(QStringLiteral("image/png"), picture.data);
            QGuiApplication::clipboard()->setMimeData(data);
            center.perform(K::openFromClipboard);
            expected.push_back(
                {QStringLiteral("Impossibile aprire l'immagine perché è troppo grande."), picture.limit});
            answerAlerts();
            // As a shot in the history folder.
            const QString shot =
                write(QDir(historyDir.path()).filePath(AppConfig::name() + u' ' + picture.name), picture.data);
            std::optional<QUuid> listed;
            ASSERT_TRUE(waitUntil([&] {
                for (const HistoryEntry& entry : historyEntries())
                    if (entry.fileURL == shot)
                        listed = entry.id;
                return listed.has_value();
            })) << "the store sees the new file";
            center.perform(AppCommand::historyEntry(*listed));
            expected.push_back(naming(shot, tooLarge));
            answerAlerts();
        }
        // Every route's alert is compared at once, in order, against the alerts built above.
        EXPECT_EQ(alerts, expected);
        alerts.clear();
        EXPECT_TRUE(documents.empty());
        // A refusal alerts, and never beeps or opens a document.
        EXPECT_EQ(beeps, 0);
    }
}

TEST_F(CommandCenterTest, ALostHistoryFolderIsAnnouncedAndShotsGoToTheDefaultFolder)
{
    QDir(historyDir.path()).removeRecursively();
    // Once the folder is gone, the store already reports the default folder.
    EXPECT_EQ(center.history().directory(), AppConfig::defaultHistoryFolder());
    ASSERT_TRUE(waitUntil([&] { return !alerts.empty(); }));
    EXPECT_EQ(alerts[0].message, QStringLiteral("La cartella degli scatti non c'è più"));
    EXPECT_EQ(historyChanges, 1);
}

TEST_F(CommandCenterTest, CleanUpNeverTakesADamagedRetentionAsZeroDays)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QByteArray png = pngOf(cornerImage(8, 8));
    // Two shots, one day old and fifteen days old, compared against a fourteen-day retention.
    for (int daysAgo : {1, 15}) {
        HistoryEntry entry;
        entry.id = QUuid::createUuid();
        entry.date = now.addDays(-daysAgo);
        center.history().add(png, entry);
    }
    historyChanges = 0;
    // A stored 0 reads as the standard 14 days: only the shot of 15 days ago goes.
    store->set(setting::historyRetentionDays.key(), 0);
    center.cleanUpHistory(now);
    EXPECT_EQ(historyEntries().size(), 1u);
    EXPECT_EQ(historyChanges, 1);
    // The time recorded is the one passed to cleanUpHistory, not the clock.
    EXPECT_EQ(settings.get(setting::lastHistoryCleanup), now);

    // Nothing more to remove: only the time of the clean-up changes.
    const QDateTime later = now.addSecs(3600);
    center.cleanUpHistory(later);
    EXPECT_EQ(historyEntries().size(), 1u);
    EXPECT_EQ(historyChanges, 1);
    EXPECT_EQ(settings.get(setting::lastHistoryCleanup), later);
}

TEST_F(CommandCenterTest, LegacyShotsMoveOnceAndBrokenOnesStay)
{
    QTemporaryDir legacy;
    const QByteArray png = pngOf(cornerImage(8, 8));
    // Builds the legacy layout: one folder per shot holding entry.json and, when whole,
    // original.png.
    auto legacyShot = [&](const QString& name, const HistoryEntry& entry, bool withImage) {
        QDir(legacy.path()).mkpath(name);
        QFile json(legacy.filePath(name + QStringLiteral("/entry.json")));
        EXPECT_TRUE(json.open(QIODevice::WriteOnly));
        json.write(QByteArray::fromStdString(encodeHistoryEntry(entry)));
        if (withImage) {
            QFile image(legacy.filePath(name + QStringLiteral("/original.png")));
            EXPECT_TRUE(image.open(QIODevice::WriteOnly));
            image.write(png);
        }
    };
    const HistoryEntry moved = legacyEntry(QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5), Qt::UTC));
    const HistoryEntry already = legacyEntry(QDateTime(QDate(2023, 2, 2), QTime(3, 4, 5), Qt::UTC));
    const HistoryEntry broken = legacyEntry(QDateTime(QDate(2023, 3, 2), QTime(3, 4, 5), Qt::UTC));
    legacyShot(QStringLiteral("a"), moved, true);
    legacyShot(QStringLiteral("b"), already, true);
    legacyShot(QStringLiteral("c"), broken, false);
    // A shot moved earlier whose old folder could not be removed then.
    center.history().add(png, already);

    center.migrateLegacyHistory(legacy.path());
    std::vector<HistoryEntry> entries = historyEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, already.id);
    EXPECT_EQ(entries[1].id, moved.id);
    // Only the folder whose image is missing remains.
    EXPECT_EQ(QDir(legacy.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("c")});
    // The whole migration counts as a single history change.
    EXPECT_EQ(historyChanges, 1);

    // Once the broken shot is whole, the next launch moves it and the folder goes.
    QFile image(legacy.filePath(QStringLiteral("c/original.png")));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write(png);
    image.close();
    center.migrateLegacyHistory(legacy.path());
    EXPECT_EQ(historyEntries().size(), 3u);
    // With nothing left inside, the legacy folder itself is removed.
    EXPECT_FALSE(QDir(legacy.path()).exists());
}

TEST_F(CommandCenterTest, URLCommandsAreCheckedConfirmedAndRateLimited)
{
    center.performURL(QStringLiteral("vorlix://capture/nothing"));
    // An unknown capture path is refused with a beep.
    EXPECT_EQ(beeps, 1);

    // A capture of what the user does not choose waits for a confirmation.
    center.performURL(QStringLiteral("vorlix://screen"));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].buttons, (QStringList{QStringLiteral("Cattura"), QStringLiteral("Annulla")}));
    // Time passes, but nothing is captured before the confirmation is answered.
    settle();
    EXPECT_TRUE(documents.empty());
    // Button 0 is "Cattura", which starts the full-screen capture.
    completions[0](0);
    ASSERT_TRUE(waitUntil([&] { return documents.size() == 1; }));
    EXPECT_EQ(historyEntries().at(0).captureKind, CaptureKind::fullScreen);

    // Right after another one: refused.
    center.performURL(QStringLiteral("vorlix://settings"));
    EXPECT_EQ(beeps, 2);
    // Waits past the rate limit, so the same link is accepted this time.
    processEventsFor(1100ms);
    center.performURL(QStringLiteral("vorlix://settings"));
    EXPECT_EQ(host.settingsShown, 1);
}

// A link to a capture the session cannot make (a window under Wayland) gets the reason at
// once, not a question whose "Cattura" only then says it cannot.
TEST_F(CommandCenterTest, ALinkToACaptureTheSessionCannotMakeIsRefusedBeforeAsking)
{
    const QString why = QStringLiteral("Qui non si cattura una finestra.");
    // The source declares window capture impossible, with this reason.
    source.setCapabilities(ScreenCapabilities().without(ScreenCapability::windowCapture, why));
    center.performURL(QStringLiteral("vorlix://capture/active-window"));
    ASSERT_EQ(alerts.size(), 1u);
    // The alert carries the reason itself and offers only OK, with no question asked.
    EXPECT_EQ(alerts[0].message, why);
    EXPECT_EQ(alerts[0].buttons, QStringList{QStringLiteral("OK")});

    // What it can make is still asked.
    processEventsFor(1100ms);
    center.performURL(QStringLiteral("vorlix://capture/screen"));
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1].buttons, (QStringList{QStringLiteral("Cattura"), QStringLiteral("Annulla")}));
}

TEST_F(CommandCenterTest, APortalRefusalIsExplainedForThisDesktopWithNothingToOpen)
{
    // A session whose every picture the desktop gives when asked, and here refuses.
    FakeScreenSource portal;
    portal.addScreen(screen, QImage());
    // A source with no live grabs, whose desktop-picture request is refused.
    portal.setCapabilities(ScreenCapabilities().without(ScreenCapability::liveGrabs, QStringLiteral("nessuna")));
    portal.setDesktopPicture(ScreenGrabError{ScreenGrabError::Kind::refused, {}});
    CaptureService refused{portal, settings, hotkeyCenter, {}, [] { return QPoint(5, 5); }};
    // A host that shows its alerts as the program does.
    struct ShowingHost final : RecordingCommandHost {
        explicit ShowingHost(CaptureService& screen) : screen(screen) {}
        void showAlert(const CommandAlert& alert, std::function<void(int)> answered) override
        {
            presentAlert(alert, std::move(answered), screen);
        }
        CaptureService& screen;
    } shownHost{refused};
    CommandCenter shown{settings, refused, test::clipboard(), shownHost};
    shown.perform(K::captureArea);
    QPointer<QMessageBox> box;
    // Scans the visible top-level widgets for the box. The QPointer becomes null if the box is
    // deleted after the click.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QMessageBox*>(window); found && found->isVisible())
                box = found;
        return box != nullptr;
    }));
    const QString name = AppConfig::name();
    EXPECT_EQ(box->text(), name + " non ha il permesso di catturare lo schermo");
    EXPECT_EQ(box->informativeText(),
              "Il desktop ha rifiutato la richiesta. Riprova e, quando il desktop lo chiede, consenti a " + name +
                  " di catturare lo schermo. Se non lo chiede più, concedi il permesso per le schermate nelle "
                  "impostazioni delle applicazioni del desktop.");
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons().front()->text(), "OK");
    box->buttons().front()->click();
    EXPECT_TRUE(waitUntil([&] { return !box || !box->isVisible(); }));
}

TEST_F(CommandCenterTest, ToolbarLabelsToggleAndPostEachTime)
{
    int posts = 0;
    QObject::connect(&notifications, &NotificationCenter::posted,
                     [&](Notification posted) { posts += posted == setting::toolbarLabelsDidChange; });
    // Nothing sets the option first. The first toggle turns the labels off, so they start shown by
    // default.
    center.perform(K::toggleToolbarLabels);
    EXPECT_FALSE(settings.get(setting::toolbarShowsLabels));
    center.perform(K::toggleToolbarLabels);
    EXPECT_TRUE(settings.get(setting::toolbarShowsLabels));
    // Each toggle posts exactly one toolbarLabelsDidChange notification.
    EXPECT_EQ(posts, 2);
}

TEST_F(CommandCenterTest, AHotKeyHeldElsewhereIsReportedAndTheOthersWork)
{
    // A separate centre and grabber. keys keeps a reference to the grabber before its ownership
    // moves to hotkeys.
    auto grabber = std::make_unique<FakeHotkeyGrabber>();
    FakeHotkeyGrabber& keys = *grabber;
    HotkeyCenter hotkeys(std::move(grabber));
    const HotkeyConfiguration configuration = settings.get(setting::hotkeys);
    const KeyCombo taken = configuration.bindings.at(HotkeyAction::captureFullScreen);
    // Makes the full-screen combination unavailable to this grabber, as if another program held
    // it.
    keys.holdElsewhere(taken);

    const std::set<HotkeyAction> failed = center.applyHotkeys(hotkeys);
    EXPECT_EQ(failed, std::set<HotkeyAction>{HotkeyAction::captureFullScreen});
    // Every other binding is still registered: the one failure does not stop the rest.
    EXPECT_EQ(hotkeys.registrationCount(), configuration.bindings.size() - 1);

    answer(area());
    // Pressing a registered combination reports success and starts its action. Here that is an
    // area capture, which opens a document.
    EXPECT_TRUE(keys.press(configuration.bindings.at(HotkeyAction::captureArea)));
    ASSERT_TRUE(waitUntil([&] { return documents.size() == 1; }));
}

} // namespace
