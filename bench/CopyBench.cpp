// "Copia immagine" of a 5120 × 16000 document, the size a long scrolling capture makes: the
// interface thread's share of the copy (goal: within one frame, 16 ms), and the longest gap
// between the ticks of a 4 ms timer standing for the interface's frames until the picture
// is on the clipboard (goal: under 50 ms); the time of an iteration is the whole copy,
// drawn and encoded band by band on the work pool.

#include "app/editor/document/ProjectDocument.h"
#include "app/support/DefaultsStore.h"
#include "app/support/NotificationCenter.h"
#include "app/support/Pasteboard.h"
#include "app/support/Settings.h"
#include "support/ImageFixtures.h"
#include "support/OutsidePictures.h"

#include "ScreenshotFixture.h"
#include "support/TestClipboard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace vorlix;
using namespace vorlix::test;

namespace CopyBench {
namespace {

struct TallDocument {
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    ProjectDocument document{settings};

    TallDocument()
    {
        const QImage image = bench::screenshotFixture(5120, 16000);
        document.addImage(test::admitted(pngOf(image)), "png", 2.0, "Aggiungi immagine", image);
    }
};

void BM_CopyTallDocumentInterfaceShare(benchmark::State& state)
{
    static TallDocument tall;
    double share = 0;
    double longest = 0;
    for (auto _ : state) {
        const std::int64_t before = test::clipboard().changeCount();
        QElapsedTimer sinceTick;
        QTimer frames;
        frames.setInterval(4);
        QObject::connect(&frames, &QTimer::timeout, [&] { longest = std::max(longest, double(sinceTick.restart())); });
        QElapsedTimer call;
        call.start();
        tall.document.copyImageToPasteboard(test::clipboard(), nullptr);
        share = std::max(share, double(call.nsecsElapsed()) / 1e6);
        sinceTick.start();
        frames.start();
        while (test::clipboard().changeCount() == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        frames.stop();
    }
    state.counters["interface_share_ms"] = share;
    state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_CopyTallDocumentInterfaceShare)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace CopyBench
