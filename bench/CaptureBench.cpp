// Captures through the capture service on a real X server, measured the way a person
// meets them: a full-screen capture until the shot holds its PNG bytes, in a row and after
// a pause, side by side with a grab written by Qt's PNG writer; an area capture from the
// request until the frozen overlay's first pixels are on the screen, asked for by a hot key
// and by a menu that has just closed over the program's window; and what the screen
// shows taken down before a confirmation covers it, which holds up the confirmation. Built
// once for a 5120 × 2880 desktop and once
// for 1920 × 1080; each program starts its own Xvfb.

#include "app/capture/CaptureService.h"
#include "app/capture/SelectionView.h"
#include "app/support/DefaultsStore.h"
#include "app/support/HeapTrimmer.h"
#include "app/support/Settings.h"
#include "platform/HotkeyCenter.h"
#include "platform/ScreenSource.h"
#include "platform/x11/X11HotkeyGrabber.h"
#include "platform/x11/X11ScreenSource.h"
#include "support/EventLoopWaits.h"
#include "support/TaskWaits.h"
#include "support/desktop/FixtureWindow.h"

#include "ScreenshotFixture.h"
#include "support/ProcessFigures.h"

#include <QApplication>
#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMenu>

#include <benchmark/benchmark.h>
#include <unistd.h>

using namespace vorlix;
using namespace vorlix::test;

namespace {

// A desktop of windows, text and pictures over the whole screen, which encodes as a real
// one does.
QImage desktopPicture()
{
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    return bench::screenshotFixture(size.width(), size.height());
}

// The service as the application holds it, over a desktop-like picture, on which the
// overlay's veil can be seen; its source keeps the memory of pictures let go of for
// `keepUnusedPicturesFor`, as long as the program's unless given.
struct Capturing {
    explicit Capturing(std::chrono::milliseconds keepUnusedPicturesFor = std::chrono::seconds(40))
        : source(makeX11ScreenSource(keepUnusedPicturesFor))
    {
        desktop.showAndWait();
        processEventsFor(std::chrono::milliseconds(500));
    }

    std::unique_ptr<ScreenSource> source;
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    HotkeyCenter hotkeyCenter{makeX11HotkeyGrabber()};
    CaptureService service{*source, settings, hotkeyCenter};
    FixtureWindow desktop{desktopPicture(), QPoint(0, 0), QStringLiteral("desktop")};

    QRgb probe() const
    {
        ScreenGrab grab = source->grab(source->screens().front(), QRectF(10, 10, 1, 1));
        return std::holds_alternative<QImage>(grab) ? std::get<QImage>(grab).pixel(0, 0) : 0;
    }
};

void labelWithScreen(benchmark::State& state, const ScreenSource& source)
{
    const QSize size = source.screens().front().geometry.size();
    state.SetLabel(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
}

// Full-screen captures until the shot holds its PNG bytes, each while the last is still held
// (as the quick preview holds it). In a row the memory the last capture used is still
// there; "AfterPause" gives it back before each capture, as after a pause longer than the
// program keeps it: the source's pictures and the heap's free memory, trimmed as the
// program trims it. "faults" are the page faults of a capture.
void captureFullScreenWithPng(benchmark::State& state, bool afterPause)
{
    using namespace std::chrono_literals;
    // The heap as the program sets it up (threads this program started before keep heaps
    // of their own; the service's encoder starts after).
    HeapTrimmer::useOneHeap();
    Capturing capturing(afterPause ? 0ms : 40s);
    std::optional<CapturedShot> last;
    long faults = 0;
    for (auto _ : state) {
        if (afterPause) {
            state.PauseTiming();
            last.reset();
            processEventsFor(200ms);
            HeapTrimmer::trim();
            state.ResumeTiming();
        }
        const long faultsBefore = bench::minorPageFaults(getpid());
        std::optional<CaptureOutcome> outcome = start(capturing.service.captureFullScreen()).wait();
        auto* shot = outcome ? std::get_if<std::optional<CapturedShot>>(&*outcome) : nullptr;
        if (!shot || !*shot || (*shot)->pngData.isEmpty()) {
            state.SkipWithError("no shot");
            return;
        }
        faults += bench::minorPageFaults(getpid()) - faultsBefore;
        state.counters["bytes"] = double((*shot)->pngData.size());
        last = std::move(**shot);
    }
    state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
    labelWithScreen(state, *capturing.source);
}

void BM_CaptureFullScreenWithPng(benchmark::State& state) { captureFullScreenWithPng(state, false); }
BENCHMARK(BM_CaptureFullScreenWithPng)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CaptureFullScreenWithPngAfterPause(benchmark::State& state) { captureFullScreenWithPng(state, true); }
BENCHMARK(BM_CaptureFullScreenWithPngAfterPause)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same screen grabbed and written by Qt's own PNG writer, for comparison.
void BM_GrabWithQtPngWriter(benchmark::State& state)
{
    Capturing capturing;
    ScreenSource* source = capturing.source.get();
    const ScreenInfo screen = source->screens().front();
    for (auto _ : state) {
        ScreenGrab grab = source->grabScreen(screen);
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "png").write(std::get<QImage>(grab));
        state.counters["bytes"] = double(data.size());
    }
    labelWithScreen(state, *source);
}
BENCHMARK(BM_GrabWithQtPngWriter)->Unit(benchmark::kMillisecond)->UseRealTime();

SelectionView* keyView() { return dynamic_cast<SelectionView*>(QWidget::keyboardGrabber()); }

// An area capture from the request until the frozen overlay's first pixels are on the
// screen: asked for by a hot key, or chosen in `menu`, which closes over the program's own
// window as the capture starts, as the tray menu does over an editor, so that the menu's
// place is painted again before the screen is frozen.
void captureAreaUntilTheOverlayShows(benchmark::State& state, QMenu* menu)
{
    Capturing capturing;
    const QRgb unveiled = capturing.probe();
    for (auto _ : state) {
        if (menu) {
            state.PauseTiming();
            menu->popup(QPoint(200, 100));
            waitUntil([&] { return menu->isVisible(); });
            processEventsFor(std::chrono::milliseconds(100)); // shown and painted
            state.ResumeTiming();
            // As a chosen item does: the menu closes, the command runs on the next turn.
            menu->hide();
        }
        Running running = start(capturing.service.captureArea());
        if (!waitUntil([&] { return capturing.probe() != unveiled; })) {
            state.SkipWithError("the overlay never showed");
            return;
        }
        state.PauseTiming();
        waitUntil([] { return keyView() != nullptr; });
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(keyView(), &escape);
        running.wait();
        waitUntil([&] { return capturing.probe() == unveiled; });
        state.ResumeTiming();
    }
    labelWithScreen(state, *capturing.source);
}

void BM_CaptureAreaUntilTheOverlayShows(benchmark::State& state) { captureAreaUntilTheOverlayShows(state, nullptr); }
BENCHMARK(BM_CaptureAreaUntilTheOverlayShows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CaptureAreaFromAMenuUntilTheOverlayShows(benchmark::State& state)
{
    QMenu menu;
    for (int item = 0; item < 16; ++item)
        menu.addAction(QStringLiteral("Cattura area %1").arg(item));
    captureAreaUntilTheOverlayShows(state, &menu);
}
BENCHMARK(BM_CaptureAreaFromAMenuUntilTheOverlayShows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScreensShownBeforeAConfirmation(benchmark::State& state)
{
    Capturing capturing;
    for (auto _ : state) {
        const std::optional<ScreensShown> shown = capturing.service.screensShown();
        if (!shown || shown->empty()) {
            state.SkipWithError("no screen taken down");
            return;
        }
    }
    labelWithScreen(state, *capturing.source);
}
BENCHMARK(BM_ScreensShownBeforeAConfirmation)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
