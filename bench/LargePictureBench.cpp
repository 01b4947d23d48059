// A 16384 x 16384 picture and a 5120 x 40000 page (Arg 0 and 1) shown in a document's
// canvas of 1400 x 900 points: a zoom step, a crop and the undo of a crop. Each iteration
// times the interface thread from the step until what it asked for (a preview at the new
// magnification, the pictures of the changed document) is at hand and drawn: the time is the
// longest the thread was held, busy or waiting on something of its own (InterfaceWatch), and
// busy_ms the longest it ran. The goal is 200 ms at most for both, at any load.

#include "app/editor/canvas/CanvasView.h"
#include "app/editor/document/ProjectDocument.h"
#include "app/editor/tools/Tool.h"
#include "app/editor/window/EditorZoom.h"
#include "app/support/DefaultsStore.h"
#include "app/support/InterfaceWatch.h"
#include "app/support/NotificationCenter.h"
#include "app/support/Settings.h"
#include "support/LargePicture.h"
#include "support/OutsidePictures.h"
#include "support/TestClipboard.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

using namespace vorlix;
using namespace std::chrono_literals;

namespace LargePictureBench {
namespace {

using Clock = InterfaceWatch::Clock;

// What a step leaves to land: the previews it asked for.
constexpr auto settleTime = 400ms;

QSize pictureSize(int arg) { return arg == 0 ? QSize(16384, 16384) : QSize(5120, 40000); }

// The longest holds of the interface thread in a span of time.
class Holds {
public:
    struct Longest {
        double heldMs = 0;
        double busyMs = 0;
    };

    Longest since(Clock::time_point from)
    {
        const Clock::time_point until = Clock::now();
        while (!answeredAfter(until))
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        const std::lock_guard lock(m_mutex);
        Longest longest;
        for (const InterfaceWatch::Answer& answer : m_answers)
            if (answer.asked >= from && answer.asked <= until) {
                longest.heldMs = std::max(longest.heldMs, double(answer.held.count()) / 1000);
                longest.busyMs = std::max(longest.busyMs, double(answer.busy.count()) / 1000);
            }
        m_answers.clear();
        return longest;
    }

private:
    bool answeredAfter(Clock::time_point t)
    {
        const std::lock_guard lock(m_mutex);
        return !m_answers.empty() && m_answers.back().asked > t;
    }

    std::mutex m_mutex;
    std::vector<InterfaceWatch::Answer> m_answers;
    InterfaceWatch m_watch{[this](const InterfaceWatch::Answer& answer) {
        const std::lock_guard lock(m_mutex);
        m_answers.push_back(answer);
    }};
};

void processEventsFor(std::chrono::milliseconds span)
{
    const Clock::time_point until = Clock::now() + span;
    while (Clock::now() < until)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The picture in a document shown by its canvas, decoded.
struct Shown {
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    ProjectDocument document{settings};
    std::unique_ptr<CanvasView> view;

    explicit Shown(QSize size)
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("grande.png"));
        test::writeLargePicture(path, size);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        document.addImage(test::admitted(file.readAll()), QStringLiteral("png"), 1, QStringLiteral("Aggiungi"));
        document.resetHistory();
        view = std::make_unique<CanvasView>(document, settings, test::clipboard());
        view->resize(1400, 900);
        view->show();
        const QUuid id = document.model().panels.at(0).imageID;
        while (document.images().keptImage(id).isNull())
            processEventsFor(50ms);
        view->zoomToFit();
        processEventsFor(1s);
    }

    // Runs `step`, then lets what it asked for land: the holds meanwhile.
    Holds::Longest timed(Holds& holds, const std::function<void()>& step)
    {
        const Clock::time_point from = Clock::now();
        step();
        view->viewport()->repaint();
        processEventsFor(settleTime);
        return holds.since(from);
    }
};

// Made once for each size and never destroyed: widgets must not outlive the application.
Shown& shown(int arg)
{
    static Shown* made[2] = {};
    if (!made[arg])
        made[arg] = new Shown(pictureSize(arg));
    return *made[arg];
}

void report(benchmark::State& state, const Holds::Longest& longest, double& busiest)
{
    state.SetIterationTime(longest.heldMs / 1000);
    busiest = std::max(busiest, longest.busyMs);
}

// One step in or out at a time, through the whole range and back.
void BM_ZoomStepOnALargePicture(benchmark::State& state)
{
    Shown& shown = LargePictureBench::shown(int(state.range(0)));
    Holds holds;
    double busiest = 0;
    bool inwards = true;
    for (auto _ : state) {
        const double now = shown.view->magnification();
        double next = inwards ? EditorZoom::zoomedIn(now) : EditorZoom::zoomedOut(now);
        if (next == now) {
            inwards = !inwards;
            next = inwards ? EditorZoom::zoomedIn(now) : EditorZoom::zoomedOut(now);
        }
        report(state, shown.timed(holds, [&] { shown.view->setMagnification(next); }), busiest);
    }
    state.counters["busy_ms"] = busiest;
}
BENCHMARK(BM_ZoomStepOnALargePicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

// A crop of a quarter of the picture applied, then undone untimed.
void cropQuarter(Shown& shown)
{
    Canvas& canvas = shown.view->canvas();
    canvas.setTool(Tool::crop);
    const Size pixels = shown.document.model().panels.at(0).pixelSize;
    canvas.sessions().setCropRect(Rect(pixels.width / 4, pixels.height / 4, pixels.width / 2, pixels.height / 2));
    canvas.sessions().applyCrop();
}

void BM_CropOfALargePicture(benchmark::State& state)
{
    Shown& shown = LargePictureBench::shown(int(state.range(0)));
    Holds holds;
    double busiest = 0;
    for (auto _ : state) {
        report(state, shown.timed(holds, [&] { cropQuarter(shown); }), busiest);
        shown.view->canvas().undo();
        shown.view->canvas().setTool(Tool::select);
        processEventsFor(settleTime);
        holds.since(Clock::now());
    }
    state.counters["busy_ms"] = busiest;
}
BENCHMARK(BM_CropOfALargePicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_UndoOfACropOfALargePicture(benchmark::State& state)
{
    Shown& shown = LargePictureBench::shown(int(state.range(0)));
    Holds holds;
    double busiest = 0;
    for (auto _ : state) {
        cropQuarter(shown);
        shown.view->canvas().setTool(Tool::select);
        processEventsFor(settleTime);
        holds.since(Clock::now());
        report(state, shown.timed(holds, [&] { shown.view->canvas().undo(); }), busiest);
    }
    state.counters["busy_ms"] = busiest;
}
BENCHMARK(BM_UndoOfACropOfALargePicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
} // namespace LargePictureBench
