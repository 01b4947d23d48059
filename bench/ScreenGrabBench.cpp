// Screen grabs against a real X server: one full-screen grab of a 5120 × 2880 desktop (the
// freeze before the selection overlay opens, the full-screen capture), in a row and after
// the heap was trimmed as the program trims it after a capture, the rectangle the scrolling
// capture grabs per frame, and the window list. "faults" and "serverFaults" are the page
// faults a grab cost this program and the X server. Runs on a private Xvfb desktop that it
// starts itself, of the depth its program asks for (24, or 16 and 30 in programs of their own).

#include "platform/ScreenSource.h"
#include "support/desktop/Desktop.h"

#include "support/ProcessFigures.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

using namespace vorlix;
using vorlix::bench::minorPageFaults;

namespace {

void grabOrSkip(benchmark::State& state, ScreenSource& source, const QRectF& points, bool trimBefore = false)
{
    const ScreenInfo screen = source.screens().front();
    const pid_t server = test::processDesktop().processIds().front();
    long faults = 0;
    long serverFaults = 0;
    for (auto _ : state) {
        if (trimBefore) {
            state.PauseTiming();
            malloc_trim(0);
            state.ResumeTiming();
        }
        const long faultsBefore = minorPageFaults(getpid());
        const long serverFaultsBefore = minorPageFaults(server);
        ScreenGrab grab = source.grab(screen, points);
        if (!std::holds_alternative<QImage>(grab)) {
            state.SkipWithError("the grab failed");
            return;
        }
        benchmark::DoNotOptimize(std::get<QImage>(grab).constBits());
        faults += minorPageFaults(getpid()) - faultsBefore;
        serverFaults += minorPageFaults(server) - serverFaultsBefore;
    }
    state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
    state.counters["serverFaults"] = benchmark::Counter(double(serverFaults), benchmark::Counter::kAvgIterations);
}

QRectF wholeScreen(const ScreenSource& source)
{
    return QRectF(QPointF(0, 0), QSizeF(source.screens().front().geometry.size()));
}

void BM_GrabFullScreen5K(benchmark::State& state)
{
    const std::unique_ptr<ScreenSource> source = makePlatformScreenSource();
    const QRectF whole = wholeScreen(*source);
    grabOrSkip(state, *source, whole);
    state.SetBytesProcessed(state.iterations() * qint64(whole.width()) * qint64(whole.height()) * 4);
}
BENCHMARK(BM_GrabFullScreen5K)->Unit(benchmark::kMillisecond)->UseRealTime();

// The heap trimmed before each grab, as after a pause: what the grab's buffers cost anew.
void BM_GrabFullScreen5KAfterHeapTrim(benchmark::State& state)
{
    const std::unique_ptr<ScreenSource> source = makePlatformScreenSource();
    grabOrSkip(state, *source, wholeScreen(*source), true);
}
BENCHMARK(BM_GrabFullScreen5KAfterHeapTrim)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GrabScrollingFrame1200x800(benchmark::State& state)
{
    const std::unique_ptr<ScreenSource> source = makePlatformScreenSource();
    grabOrSkip(state, *source, QRectF(400, 300, 1200, 800));
}
BENCHMARK(BM_GrabScrollingFrame1200x800)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScreensAndWindowList(benchmark::State& state)
{
    const std::unique_ptr<ScreenSource> source = makePlatformScreenSource();
    for (auto _ : state) {
        benchmark::DoNotOptimize(source->screens());
        benchmark::DoNotOptimize(source->windowsFrontToBack());
    }
}
BENCHMARK(BM_ScreensAndWindowList)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
