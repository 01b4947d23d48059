#include "app/capture/CaptureService.h"

#include "app/capture/ScrollCaptureControl.h"
#include "app/support/Beeper.h"
#include "app/support/CaptureSettings.h"
#include "app/support/Settings.h"
#include "core/analysis/ScrollStitcher.h"
#include "core/imaging/ImageCoding.h"
#include "platform/Compositing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QFuture>
#include <QMetaObject>
#include <QPromise>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <coroutine>
#include <cstdlib>
#include <set>
#include <utility>

using namespace Qt::StringLiterals;

namespace vorlix {

Q_LOGGING_CATEGORY(captureLog, "vorlix.capture", QtWarningMsg)

namespace {

// A capture that ends without a shot and without an error the person sees: why, for those
// who turn the category on (the desktop tests do).
void tellNoShot(const char* why) { qCInfo(captureLog, "No shot: %s", why); }

CaptureOutcome noShot(const char* why)
{
    tellNoShot(why);
    return std::optional<CapturedShot>{};
}

CaptureListOutcome noShots(const char* why)
{
    tellNoShot(why);
    return std::vector<CapturedShot>{};
}

// An application-modal alert or question of the program's, shown: Qt gives an overlay no
// click or key while it is open, and the overlay would cover it. It is lifted instead, for
// the person to answer first, and the capture does not begin.
bool liftedOpenQuestion()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowModality() == Qt::ApplicationModal) {
            widget->raise();
            widget->activateWindow();
            Beeper::beep();
            return true;
        }
    }
    return false;
}

CaptureOutcome outcomeOf(std::variant<CapturedShot, CaptureError> shot)
{
    if (auto* error = std::get_if<CaptureError>(&shot))
        return *error;
    return std::optional<CapturedShot>(std::move(std::get<CapturedShot>(shot)));
}

CaptureListOutcome listOutcomeOf(std::variant<CapturedShot, CaptureError> shot)
{
    if (auto* error = std::get_if<CaptureError>(&shot))
        return *error;
    return std::vector<CapturedShot>{std::move(std::get<CapturedShot>(shot))};
}

CaptureError errorOf(const ScreenGrabError& error)
{
    switch (error.kind) {
    case ScreenGrabError::Kind::displayNotFound:
        return CaptureError::displayNotFound();
    case ScreenGrabError::Kind::refused:
        return CaptureError::permissionDenied();
    case ScreenGrabError::Kind::grabFailed:
        break;
    }
    return CaptureError::platform(error.message());
}

// Takes the overlay's windows off the screen on every way out of a capture.
class OverlayCloser {
public:
    explicit OverlayCloser(SelectionOverlay& overlay) : m_overlay(overlay) {}
    ~OverlayCloser() { m_overlay.close(); }
    OverlayCloser(const OverlayCloser&) = delete;
    OverlayCloser& operator=(const OverlayCloser&) = delete;

private:
    SelectionOverlay& m_overlay;
};

// Awaits every screen's picture from the source at once. The coroutine resumes on a later
// turn of the event loop, never inside the source's handler.
struct ScreensAtOnce {
    ScreenSource& source;
    std::vector<ScreenInfo> screens;
    ScreensGrab result;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        source.grabScreensAtOnce(screens, [this, waiting](ScreensGrab answer) {
            result = std::move(answer);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiting] { waiting.resume(); }, Qt::QueuedConnection);
        });
    }
    ScreensGrab await_resume() { return std::move(result); }
};

} // namespace

CaptureError CaptureError::permissionDenied()
{
    return {Kind::permissionDenied, u"Manca il permesso di Registrazione schermo."_s};
}

CaptureError CaptureError::displayNotFound() { return {Kind::displayNotFound, u"Monitor non trovato."_s}; }

CaptureError CaptureError::windowCovered()
{
    return platform(u"Impossibile catturare questa finestra: un'altra finestra ne copre una parte e, senza un "
                    u"gestore di composizione, il server X non conserva i pixel delle parti coperte. Porta la "
                    u"finestra in primo piano e riprova."_s);
}

CaptureError CaptureError::encodingFailed()
{
    return {Kind::encodingFailed, u"Impossibile salvare l'immagine catturata."_s};
}

// Holds the busy flag for as long as it lives, so that every way out of a capture clears it
// and lets go of what the capture kept of the screen.
class CaptureService::BusyGuard {
public:
    explicit BusyGuard(CaptureService& service) : m_service(service) { m_service.m_isCapturing = true; }
    ~BusyGuard()
    {
        m_service.m_isCapturing = false;
        m_service.m_leftBehind.clear();
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    CaptureService& m_service;
};

// Tells the service, while it lives, that the person chooses on the overlay of `selection`.
class CaptureService::SelectionUnderWay {
public:
    SelectionUnderWay(CaptureService& service, OpenSelection selection) : m_service(service)
    {
        m_service.m_selection = std::move(selection);
    }
    ~SelectionUnderWay() { m_service.m_selection.reset(); }
    SelectionUnderWay(const SelectionUnderWay&) = delete;
    SelectionUnderWay& operator=(const SelectionUnderWay&) = delete;

private:
    CaptureService& m_service;
};

CaptureService::CaptureService(ScreenSource& source, Settings& settings, HotkeyCenter& hotkeys, OverlayFactory overlays,
                               PointerPosition pointer)
    : m_source(source),
      m_settings(settings),
      m_hotkeys(hotkeys),
      m_windows(settings),
      m_overlays(std::move(overlays)),
      m_pointer(std::move(pointer)),
      m_passing(source)
{
    m_encoder.setMaxThreadCount(1);
    if (!m_pointer) {
        m_pointerPlace = std::make_unique<PointerPlace>();
        m_pointer = [place = m_pointerPlace.get()] { return place->position(); };
    }
    if (!m_overlays)
        m_overlays = [this](SelectionOverlaySetup setup) {
            return makeSelectionOverlay(std::move(setup), m_settings, &m_windows);
        };
}

CaptureService::~CaptureService() { m_encoder.waitForDone(); }

QCoro::Task<CaptureOutcome> CaptureService::captureArea()
{
    CaptureListOutcome shots = co_await captureWithOverlay(SelectionMode::area());
    if (auto* error = std::get_if<CaptureError>(&shots))
        co_return *error;
    std::vector<CapturedShot>& list = std::get<std::vector<CapturedShot>>(shots);
    if (list.empty())
        co_return noShot("nothing was chosen");
    co_return std::optional<CapturedShot>(std::move(list.front()));
}

QCoro::Task<CaptureOutcome> CaptureService::captureFullScreen()
{
    if (m_isCapturing)
        co_return noShot("another capture is under way");
    BusyGuard busy(*this);
    co_await clearPassingWindows();
    const std::optional<SourceApplication> source = applicationOf(m_source.activeWindow());
    const std::vector<ScreenInfo> screens = m_source.screens();
    const ScreenInfo* under = screenUnderPointer(m_pointer(), screens);
    if (!under)
        co_return CaptureError::displayNotFound();
    const ScreenInfo screen = *under;
    std::variant<QImage, CaptureError> image =
        co_await screenPicture(screen, QRectF(QPointF(0, 0), QSizeF(screen.geometry.size())));
    if (auto* error = std::get_if<CaptureError>(&image))
        co_return *error;
    const QImage& shot = std::get<QImage>(image);
    co_return outcomeOf(co_await encodedShot(shot, shot.devicePixelRatio(), CaptureKind::fullScreen, source));
}

QCoro::Task<CaptureOutcome> CaptureService::captureRepeatArea()
{
    std::optional<ScreenInfo> remembered;
    if (m_lastArea) {
        const std::vector<ScreenInfo> screens = m_source.screens();
        const auto found = std::find_if(screens.begin(), screens.end(),
                                        [&](const ScreenInfo& screen) { return screen.id == m_lastArea->screenId; });
        if (found != screens.end())
            remembered = *found;
    }
    if (!remembered)
        co_return co_await captureArea();

    if (m_isCapturing)
        co_return noShot("another capture is under way");
    BusyGuard busy(*this);
    co_await clearPassingWindows();
    const std::optional<SourceApplication> source = applicationOf(m_source.activeWindow());
    std::variant<QImage, CaptureError> image = co_await screenPicture(*remembered, m_lastArea->rect.toQt());
    if (auto* error = std::get_if<CaptureError>(&image))
        co_return *error;
    const QImage& shot = std::get<QImage>(image);
    co_return outcomeOf(co_await encodedShot(shot, shot.devicePixelRatio(), CaptureKind::repeatArea, source));
}

namespace {

CaptureService::WaitOverride::Wait& currentWait()
{
    static CaptureService::WaitOverride::Wait wait;
    return wait;
}

} // namespace

CaptureService::WaitOverride::WaitOverride(Wait wait) : m_previous(std::exchange(currentWait(), std::move(wait))) {}

CaptureService::WaitOverride::~WaitOverride() { currentWait() = std::move(m_previous); }

QCoro::Task<void> CaptureService::waitBeforeCapture(std::chrono::milliseconds delay)
{
    if (const WaitOverride::Wait& wait = currentWait())
        delay = wait(delay);
    if (delay > std::chrono::milliseconds::zero())
        co_await QCoro::sleepFor(delay);
}

QCoro::Task<CaptureOutcome> CaptureService::captureDelayed(std::chrono::milliseconds delay)
{
    co_await waitBeforeCapture(delay);
    CaptureOutcome outcome = co_await captureFullScreen();
    if (auto* shot = std::get_if<std::optional<CapturedShot>>(&outcome); shot && *shot)
        (*shot)->kind = CaptureKind::delayed;
    co_return outcome;
}

QCoro::Task<CaptureOutcome> CaptureService::captureActiveWindow()
{
    return captureFrontWindowOf(m_source.activeWindow());
}

QCoro::Task<CaptureOutcome> CaptureService::captureFrontWindowOf(std::optional<WindowInfo> active)
{
    if (m_isCapturing)
        co_return noShot("another capture is under way");
    BusyGuard busy(*this);
    co_await clearPassingWindows();
    if (std::optional<CaptureError> refused = refusal(ScreenCapability::windowCapture))
        co_return *refused;
    if (!active || active->ours) {
        Beeper::beep();
        co_return noShot(active ? "the active window is the program's own" : "no window is active");
    }
    // The program's front window among those a user could pick: the active one itself may
    // be too small or too transparent to be one of them. A window that names no process
    // is known to belong to its program only itself.
    const auto ofTheProgram = [&](const WindowInfo& window) {
        return active->pid ? window.pid == active->pid : window.id == active->id;
    };
    const std::vector<WindowInfo> shown = m_source.windowsFrontToBack();
    const auto target = std::find_if(shown.begin(), shown.end(), ofTheProgram);
    if (target == shown.end()) {
        Beeper::beep();
        co_return noShot("the active program shows no window to capture");
    }
    // No overlay has covered the screen: where nothing lies over the window, the screen
    // shows it as it is.
    std::variant<std::optional<QImage>, CaptureError> image = windowPicture(*target, {}, WindowLeftOver::live);
    if (auto* error = std::get_if<CaptureError>(&image))
        co_return *error;
    const std::optional<QImage>& picture = std::get<std::optional<QImage>>(image);
    if (!picture)
        co_return noShot("the window is gone");
    co_return outcomeOf(
        co_await encodedShot(*picture, picture->devicePixelRatio(), CaptureKind::window, applicationOf(*target)));
}

QCoro::Task<CaptureListOutcome> CaptureService::captureWithOverlay(SelectionMode mode)
{
    if (m_isCapturing)
        co_return noShots("another capture is under way");
    if (liftedOpenQuestion())
        co_return noShots("a question of the program is open");
    BusyGuard busy(*this);
    co_await clearPassingWindows();
    const std::optional<WindowInfo> front = m_source.activeWindow();
    const std::optional<SourceApplication> source = applicationOf(front);
    const bool windowMode = mode.kind == SelectionMode::Kind::window;
    const ScreenCapabilities capabilities = m_source.capabilities();
    if (windowMode)
        if (std::optional<CaptureError> refused = refusal(ScreenCapability::windowCapture))
            co_return *refused;

    const std::vector<ScreenInfo> screens = m_source.screens();
    // Without a screen no overlay window could ever answer.
    if (screens.empty())
        co_return noShots("no screen");

    // A live overlay lets the screen show through see-through windows, which takes a
    // compositing manager and a screen whose windows may have alpha; without them every
    // overlay shows a frozen picture, also in the window mode, whose shots never come from it.
    const bool liveOverlayShows = capabilities.has(ScreenCapability::liveGrabs) && translucentWindowsShow();
    FrozenPictures frozen;
    if (!liveOverlayShows || (m_settings.get(setting::freezeScreen) && !windowMode)) {
        std::variant<FrozenPictures, CaptureError> pictures = co_await freezeScreens(screens);
        if (auto* error = std::get_if<CaptureError>(&pictures))
            co_return *error;
        frozen = std::move(std::get<FrozenPictures>(pictures));
    }
    // The windows under the overlay paint again only once it has left, and a passing window
    // that shows at once (the quick preview) may find the overlay's pixels there.
    const auto overlayLeft = qScopeGuard([this, screens, shownUnder = frozen] {
        for (const ScreenInfo& screen : screens)
            if (const auto picture = shownUnder.find(screen.id); picture != shownUnder.end())
                m_passing.uncovered(screen, picture->second);
    });
    // Read after the screens were frozen, so that what lay over a window is what the frozen
    // pictures show; the program's own windows are there to hide what lies behind them.
    std::vector<WindowInfo> offered;
    if (capabilities.has(ScreenCapability::windowCapture) && (windowMode || mode.kind == SelectionMode::Kind::allInOne))
        offered = m_source.windowsFrontToBack({}, OwnWindows::listed);
    // A picked window's shot comes from its own pixels, never from the screen.
    std::optional<ScreensShown> before = windowMode ? std::nullopt : shownUnderLiveOverlay(frozen);

    const std::unique_ptr<SelectionOverlay> overlay =
        m_overlays({screens, frozen, mode, offered, capabilities.has(ScreenCapability::windowCapture)});
    OverlayCloser closer(*overlay);
    // From now on the screen shows what the person chooses from.
    m_leftBehind.clear();
    std::optional<SelectionResult> result;
    {
        const SelectionUnderWay choosing(*this, {overlay.get(), front, screens, frozen, before});
        result = co_await overlay->run();
    }
    if (!result) {
        if (front)
            m_source.activateWindow(front->id);
        co_return noShots("the selection was cancelled");
    }
    if (const auto* area = std::get_if<AreaChosen>(&*result))
        co_return co_await chosenArea(area->selection, *overlay, std::move(frozen), std::move(before), source);
    if (const auto* windows = std::get_if<WindowsChosen>(&*result)) {
        if (std::optional<CaptureError> refused = refusal(ScreenCapability::windowCapture))
            co_return *refused;
        co_return co_await chosenWindows(windows->windows, std::move(offered), std::move(frozen));
    }
    const ScreenInfo screen = std::get<FullScreenChosen>(*result).screen;
    if (!frozen.contains(screen.id))
        co_await overlayLeaves(*overlay, screen.geometry, std::move(before));
    std::variant<QImage, CaptureError> image =
        picture(screen, QRectF(QPointF(0, 0), QSizeF(screen.geometry.size())), frozen);
    if (auto* error = std::get_if<CaptureError>(&image))
        co_return *error;
    overlay->close();
    const QImage& shot = std::get<QImage>(image);
    co_return listOutcomeOf(co_await encodedShot(shot, shot.devicePixelRatio(), CaptureKind::fullScreen, source));
}

QCoro::Task<CaptureOutcome> CaptureService::captureScrolling()
{
    if (m_isCapturing)
        co_return noShot("another capture is under way");
    if (liftedOpenQuestion())
        co_return noShot("a question of the program is open");
    BusyGuard busy(*this);
    co_await clearPassingWindows();
    if (std::optional<CaptureError> refused = refusal(ScreenCapability::scrolling))
        co_return *refused;
    const std::optional<WindowInfo> front = m_source.activeWindow();
    const std::optional<SourceApplication> source = applicationOf(front);
    const std::vector<ScreenInfo> screens = m_source.screens();
    if (screens.empty())
        co_return noShot("no screen");

    // The page is chosen on the live screen; only where a see-through overlay shows black
    // (no compositing manager, or a screen without alpha) does the overlay show a picture of it.
    FrozenPictures frozen;
    if (!translucentWindowsShow()) {
        std::variant<FrozenPictures, CaptureError> pictures = co_await freezeScreens(screens);
        if (auto* error = std::get_if<CaptureError>(&pictures))
            co_return *error;
        frozen = std::move(std::get<FrozenPictures>(pictures));
    }
    std::optional<Selection> selection;
    {
        const std::unique_ptr<SelectionOverlay> overlay = m_overlays({screens, frozen, SelectionMode::area(), {}});
        OverlayCloser closer(*overlay);
        m_leftBehind.clear();
        const SelectionUnderWay choosing(*this, {overlay.get(), front, screens, std::move(frozen), std::nullopt});
        const std::optional<SelectionResult> result = co_await overlay->run();
        if (const AreaChosen* area = result ? std::get_if<AreaChosen>(&*result) : nullptr)
            selection = area->selection;
    }
    // The page's program gets the focus back, so that it can be scrolled (with the keys too).
    if (front)
        m_source.activateWindow(front->id);
    if (!selection)
        co_return noShot("the selection was cancelled");
    co_return co_await collectScrolling(*selection, source);
}

bool CaptureService::finishScrolling()
{
    if (!m_scrolling || m_scrolling->isFinished())
        return false;
    m_scrolling->finish();
    return true;
}

QCoro::Task<CaptureOutcome> CaptureService::collectScrolling(Selection selection,
                                                             std::optional<SourceApplication> source)
{
    const ScreenInfo& screen = selection.screen;
    const QRectF points = selection.rect.toQt();
    ScrollCaptureControl control(selection.rect, screen, m_hotkeys);
    m_scrolling = &control;
    const auto collected = qScopeGuard([this] { m_scrolling = nullptr; });

    std::optional<ScrollStitcher> stitcher(std::in_place);
    // A compositing manager keeps each window's pixels apart from the screen's: a frame taken
    // from the page's window itself holds neither the overlay nor the control, however slowly
    // they fade, nor their shadows.
    const bool compositing = isCompositingManagerRunning();
    const std::set<std::uint32_t> controlWindows{std::uint32_t(control.frameWindow().winId()),
                                                 std::uint32_t(control.panel().winId())};
    // The control shows after the first frame: a compositing manager that fades windows
    // would fade it and its shadow in as slowly as the overlay out.
    bool controlShown = false;
    // The pause after each frame, cut short by "Fatto" so that the shot follows at once. A
    // timer of the capture's own: a queued wake-up that outlived the pause it ended would
    // come back to a waiter already gone.
    QTimer framePause;
    framePause.setSingleShot(true);
    QObject::connect(&control, &ScrollCaptureControl::finished, &framePause, [&framePause] { framePause.start(0); });
    while (!control.isFinished()) {
        std::optional<QImage> beneath;
        if (compositing)
            beneath = m_source.grabBeneath(screen, points, controlWindows);
        std::variant<QImage, CaptureError> frame = CaptureError::displayNotFound();
        if (beneath) {
            frame = std::move(*beneath);
        } else {
            // From the screen, which every window reaches: the overlay's windows must be gone
            // from the area before the first frame; the frame lies outside the area, and the
            // panel leaves the screen while a frame is taken when there was no room outside.
            if (!controlShown)
                co_await QCoro::sleepFor(overlayRemovalPause);
            const bool panelMoves = controlShown && control.panelCoversArea();
            if (panelMoves) {
                control.panel().hide();
                // The page's program repaints what the panel covered: more than the overlay's
                // pause, as this happens again and again while the page scrolls.
                co_await QCoro::sleepFor(2 * overlayRemovalPause);
            }
            frame = liveGrab(screen, points);
            if (panelMoves)
                control.panel().show();
        }
        if (const QImage* image = std::get_if<QImage>(&frame)) {
            stitcher->add(*image);
            control.update(stitcher->height(), screen.devicePixelRatio);
            if (stitcher->isFull())
                control.finish();
        }
        frame = QImage(); // no frame is kept beyond its turn
        if (control.isFinished())
            break;
        if (!controlShown) {
            control.show();
            controlShown = true;
        }
        control.raise();
        framePause.start(scrollFramePause);
        co_await framePause;
    }
    control.hide();
    if (control.isCancelled())
        co_return noShot("the scrolling capture was cancelled");
    std::optional<QImage> image = stitcher->makeImage();
    stitcher.reset(); // the rows are in the image now
    if (!image)
        co_return noShot("the scrolled page gave no picture");
    co_return outcomeOf(
        co_await encodedShot(std::move(*image), screen.devicePixelRatio, CaptureKind::scrolling, std::move(source)));
}

QCoro::Task<CaptureListOutcome> CaptureService::chosenArea(Selection selection, SelectionOverlay& overlay,
                                                           FrozenPictures frozen, std::optional<ScreensShown> before,
                                                           std::optional<SourceApplication> source)
{
    const ScreenInfo& screen = selection.screen;
    const QRectF points = selection.rect.toQt();
    QImage image;
    if (frozen.contains(screen.id)) {
        std::variant<QImage, CaptureError> cut = picture(screen, points, frozen);
        if (auto* error = std::get_if<CaptureError>(&cut))
            co_return *error;
        image = std::get<QImage>(std::move(cut));
    } else {
        // An X11 grab shows whatever is on the screen: the overlay goes first.
        co_await overlayLeaves(overlay, globalArea(selection.rect, screen), std::move(before));
        std::variant<QImage, CaptureError> live = liveGrab(screen, points);
        if (auto* error = std::get_if<CaptureError>(&live))
            co_return *error;
        image = std::get<QImage>(std::move(live));
    }
    m_lastArea = CaptureArea{screen.id, selection.rect};
    overlay.close();
    co_return listOutcomeOf(
        co_await encodedShot(image, image.devicePixelRatio(), CaptureKind::area, std::move(source)));
}

QCoro::Task<CaptureListOutcome> CaptureService::chosenWindows(std::vector<std::uint32_t> windows,
                                                              std::vector<WindowInfo> offered, FrozenPictures frozen)
{
    std::vector<CapturedShot> shots;
    for (const std::uint32_t id : windows) {
        // Only a window the overlay offered was pointed at, and its list tells what lay over it.
        const auto described =
            std::find_if(offered.begin(), offered.end(), [id](const WindowInfo& w) { return w.id == id; });
        if (described == offered.end() || described->ours)
            continue;
        // The overlay has just left the screen, which shows its pixels until the windows under
        // it have painted again: a window's pixels come from its own, else from the frozen
        // pictures, never from the screen now.
        std::variant<std::optional<QImage>, CaptureError> image =
            windowPicture(*described, frozen, WindowLeftOver::frozenOnly);
        if (auto* error = std::get_if<CaptureError>(&image))
            co_return *error;
        const std::optional<QImage>& picture = std::get<std::optional<QImage>>(image);
        if (!picture)
            continue; // closed since it was picked
        std::variant<CapturedShot, CaptureError> shot =
            co_await encodedShot(*picture, picture->devicePixelRatio(), CaptureKind::window, applicationOf(*described));
        if (auto* error = std::get_if<CaptureError>(&shot))
            co_return *error;
        shots.push_back(std::get<CapturedShot>(std::move(shot)));
    }
    co_return shots;
}

QCoro::Task<void> CaptureService::clearPassingWindows() { m_leftBehind = co_await m_passing.leave(); }

ScreenGrab CaptureService::grabShown(const ScreenInfo& screen, const QRectF& points)
{
    ScreenGrab grab = m_source.grab(screen, points);
    if (QImage* picture = std::get_if<QImage>(&grab); picture && !m_leftBehind.empty()) {
        // The picture's place: the pixels of `points`, cut at the screen's edges.
        const QPoint corner = pixelRect(points, screen.devicePixelRatio).topLeft();
        restoreShownBefore(*picture, screen,
                           QRect(QPoint(std::max(0, corner.x()), std::max(0, corner.y())), picture->size()),
                           m_leftBehind);
    }
    return grab;
}

QCoro::Task<std::variant<CapturedShot, CaptureError>> CaptureService::encodedShot(
    QImage image, double pixelsPerPoint, CaptureKind kind, std::optional<SourceApplication> source)
{
    auto promise = std::make_shared<QPromise<std::variant<CapturedShot, CaptureError>>>();
    QFuture<std::variant<CapturedShot, CaptureError>> encoded = promise->future();
    promise->start();
    m_encoder.start([promise, image, pixelsPerPoint, kind, source] {
        promise->addResult(finishedShot(image, pixelsPerPoint, kind, source));
        promise->finish();
    });
    co_return co_await encoded;
}

std::optional<ScreensShown> CaptureService::screensShown()
{
    if (!m_source.capabilities().has(ScreenCapability::liveGrabs))
        return std::nullopt;
    ScreensShown shown;
    for (const ScreenInfo& screen : m_source.screens()) {
        ScreenGrab grab = grabShown(screen, QRectF(QPointF(0, 0), QSizeF(screen.geometry.size())));
        if (const QImage* picture = std::get_if<QImage>(&grab))
            shown.push_back({screen, ScreenFingerprint(*picture)});
    }
    if (shown.empty())
        return std::nullopt;
    return shown;
}

std::optional<ScreensShown> CaptureService::shownUnderLiveOverlay(const FrozenPictures& frozen)
{
    // A live overlay shows only over a compositing manager, which may fade it out slowly.
    if (!frozen.empty() || !m_source.capabilities().has(ScreenCapability::liveGrabs) || !translucentWindowsShow())
        return std::nullopt;
    return screensShown();
}

QCoro::Task<void> CaptureService::overlayLeaves(SelectionOverlay& overlay, QRect place,
                                                std::optional<ScreensShown> before)
{
    overlay.close();
    if (before)
        co_await untilShownAgain(place, std::move(*before));
    else
        co_await QCoro::sleepFor(overlayRemovalPause); // the server repaints what it covered
}

QCoro::Task<void> CaptureService::untilUncovered(QRect frame, ScreensShown before)
{
    return untilShownAgain(frame.adjusted(-shadowReach, -shadowReach, shadowReach, shadowReach), std::move(before));
}

QCoro::Task<void> CaptureService::untilShownAgain(QRect area, ScreensShown before)
{
    QElapsedTimer waited;
    waited.start();
    const std::vector<ScreenInfo> screens = m_source.screens();
    const ScreenInfo* screen = screenOf(area, screens);
    const auto shown = std::find_if(before.begin(), before.end(),
                                    [&](const ScreenShown& earlier) { return screen && earlier.screen == *screen; });
    if (shown == before.end()) {
        // The screens changed meanwhile: nothing tells what was there.
        co_await QCoro::sleepFor(leaveTimeout);
        co_return;
    }
    // Whole tiles of the fingerprint, looked at in points of the screen that give exactly
    // those pixels.
    const double scale = screen->devicePixelRatio;
    const QRect place =
        shown->fingerprint.tilesAround(pixelRect(QRectF(area.translated(-screen->geometry.topLeft())), scale));
    if (place.isEmpty())
        co_return; // the window was off its screen
    const QRectF points(place.x() / scale, place.y() / scale, place.width() / scale, place.height() / scale);
    qint64 repainted = 0;
    bool windowSeen = false;
    std::optional<qint64> stillSince; // since when the place has shown what it showed before
    while (waited.elapsed() < leaveTimeout.count()) {
        ScreenGrab grab = m_source.grab(shown->screen, points);
        const QImage* now = std::get_if<QImage>(&grab);
        if (!now)
            co_return; // the screen is gone, and the window with it
        if (shown->fingerprint.shows(*now, place)) {
            // A window that left before the compositing manager painted it at all (it was
            // fading in) may still be painted in the manager's next frames, once: only a
            // place that has held still that long shows no window.
            if (!stillSince)
                stillSince = waited.elapsed();
            if (windowSeen || waited.elapsed() - *stillSince >= unpaintedWindowPause.count())
                co_return;
        } else {
            windowSeen = true;
            stillSince.reset();
        }
        // A compositing manager that lost count of the window paints its place again only
        // when asked to.
        if (waited.elapsed() - repainted >= leaveRepaintInterval.count()) {
            m_source.repaint(shown->screen, points);
            repainted = waited.elapsed();
        }
        co_await QCoro::sleepFor(leavePollInterval);
    }
}

QCoro::Task<std::variant<CaptureService::FrozenPictures, CaptureError>> CaptureService::freezeScreens(
    std::vector<ScreenInfo> screens)
{
    if (!m_source.capabilities().has(ScreenCapability::liveGrabs)) {
        // Named: GCC 12 destroys a temporary awaiter of a co_await twice.
        ScreensAtOnce asked{m_source, std::move(screens), {}};
        ScreensGrab pictures = co_await asked;
        if (auto* error = std::get_if<ScreenGrabError>(&pictures))
            co_return errorOf(*error);
        co_return std::get<ScreenPictures>(std::move(pictures));
    }
    // At once, without a turn of the event loop before the overlay shows.
    FrozenPictures frozen;
    for (const ScreenInfo& screen : screens) {
        ScreenGrab grab = grabShown(screen, QRectF(QPointF(0, 0), QSizeF(screen.geometry.size())));
        if (auto* image = std::get_if<QImage>(&grab); image && !image->isNull())
            frozen.emplace(screen.id, std::move(*image));
    }
    co_return frozen;
}

std::variant<QImage, CaptureError> CaptureService::liveGrab(const ScreenInfo& screen, const QRectF& points)
{
    if (std::optional<CaptureError> refused = refusal(ScreenCapability::liveGrabs))
        return *refused;
    ScreenGrab grab = grabShown(screen, points);
    if (auto* error = std::get_if<ScreenGrabError>(&grab))
        return errorOf(*error);
    return std::get<QImage>(std::move(grab));
}

std::variant<QImage, CaptureError> CaptureService::picture(const ScreenInfo& screen, const QRectF& points,
                                                           const FrozenPictures& frozen)
{
    const auto still = frozen.find(screen.id);
    if (still != frozen.end()) {
        const QImage& whole = still->second;
        const double scale = frozenScale(whole, screen);
        const QRect pixels = integralPixelRect(Rect::fromQt(points), scale).intersected(whole.rect());
        if (!pixels.isEmpty()) {
            QImage cut = pixels == whole.rect() ? whole : whole.copy(pixels);
            if (cut.devicePixelRatio() != scale)
                cut.setDevicePixelRatio(scale);
            return cut;
        }
    }
    return liveGrab(screen, points);
}

QCoro::Task<std::variant<QImage, CaptureError>> CaptureService::screenPicture(ScreenInfo screen, QRectF points)
{
    if (m_source.capabilities().has(ScreenCapability::liveGrabs))
        co_return liveGrab(screen, points);
    std::variant<FrozenPictures, CaptureError> pictures = co_await freezeScreens(m_source.screens());
    if (auto* error = std::get_if<CaptureError>(&pictures))
        co_return *error;
    co_return picture(screen, points, std::get<FrozenPictures>(pictures));
}

std::variant<std::optional<QImage>, CaptureError> CaptureService::windowPicture(const WindowInfo& window,
                                                                                const FrozenPictures& frozen,
                                                                                WindowLeftOver leftOver)
{
    WindowGrab grab = m_source.grabWindow(window.id);
    if (QImage* own = std::get_if<QImage>(&grab))
        return std::optional<QImage>(std::move(*own));
    switch (std::get<WindowGrabError>(grab).kind) {
    case WindowGrabError::Kind::gone:
        return std::optional<QImage>();
    case WindowGrabError::Kind::notKept:
        break;
    }
    // Only the screen showed the window: all of it, where nothing lay over it.
    if (window.obscured)
        return CaptureError::windowCovered();
    const std::vector<ScreenInfo> screens = m_source.screens();
    const ScreenInfo* screen = screenOf(window.frame, screens);
    const QRect shown = screen ? window.frame.intersected(screen->geometry) : QRect();
    if (shown.isEmpty())
        return std::optional<QImage>();
    const QRectF points(QRectF(shown.translated(-screen->geometry.topLeft())));
    if (frozen.contains(screen->id)) {
        std::variant<QImage, CaptureError> cut = picture(*screen, points, frozen);
        if (auto* error = std::get_if<CaptureError>(&cut))
            return *error;
        return std::optional<QImage>(std::get<QImage>(std::move(cut)));
    }
    switch (leftOver) {
    case WindowLeftOver::frozenOnly:
        return CaptureError::windowCovered();
    case WindowLeftOver::live:
        break;
    }
    std::variant<QImage, CaptureError> live = liveGrab(*screen, points);
    if (auto* error = std::get_if<CaptureError>(&live))
        return *error;
    return std::optional<QImage>(std::get<QImage>(std::move(live)));
}

std::optional<WindowInfo> CaptureService::windowInFront() const
{
    return m_selection ? m_selection->front : m_source.activeWindow();
}

QCoro::Task<void> CaptureService::endSelection()
{
    if (!m_selection)
        co_return;
    const OpenSelection ended = *m_selection;
    ScreensShown underIt = ended.underIt.value_or(ScreensShown{});
    for (const ScreenInfo& screen : ended.screens)
        if (const auto frozen = ended.frozen.find(screen.id); frozen != ended.frozen.end())
            underIt.push_back({screen, ScreenFingerprint(frozen->second)});
    ended.overlay->close();
    // The capture ends on the overlay's answer, at once or on a later turn of the event loop.
    QElapsedTimer waited;
    waited.start();
    while (m_isCapturing && waited.elapsed() < leaveTimeout.count())
        co_await QCoro::sleepFor(leavePollInterval);
    for (const ScreenShown& shown : underIt)
        co_await untilShownAgain(shown.screen.geometry, underIt);
}

std::optional<CaptureError> CaptureService::refusal(ScreenCapability capability) const
{
    const ScreenCapabilities capabilities = m_source.capabilities();
    if (capabilities.has(capability))
        return std::nullopt;
    return CaptureError::platform(capabilities.whyNot(capability));
}

std::optional<SourceApplication> applicationOf(const std::optional<WindowInfo>& window)
{
    if (!window || window->ours)
        return std::nullopt;
    return SourceApplication{window->pid, window->ownerName, window->id, window->applicationID};
}

std::variant<CapturedShot, CaptureError> finishedShot(const QImage& image, double pixelsPerPoint, CaptureKind kind,
                                                      std::optional<SourceApplication> source)
{
    std::optional<QByteArray> png = ImageCoding::encode(image, ImageType::png, pixelsPerPoint, 0.9);
    if (!png || png->isEmpty())
        return CaptureError::encodingFailed();
    return CapturedShot{image, std::move(*png), pixelsPerPoint, kind, std::move(source)};
}

QRect integralPixelRect(const Rect& points, double scale)
{
    const Rect pixels =
        Rect(points.minX() * scale, points.minY() * scale, points.width() * scale, points.height() * scale).integral();
    return QRect(saturatingInt(pixels.origin.x), saturatingInt(pixels.origin.y), saturatingInt(pixels.size.width),
                 saturatingInt(pixels.size.height));
}

const ScreenInfo* screenUnderPointer(QPoint point, const std::vector<ScreenInfo>& screens)
{
    // QRect::contains holds the left and top edges and leaves x + width, y + height out.
    const auto under = std::find_if(screens.begin(), screens.end(),
                                    [point](const ScreenInfo& screen) { return screen.geometry.contains(point); });
    if (under != screens.end())
        return &*under;
    return screens.empty() ? nullptr : &screens.front();
}

} // namespace vorlix
