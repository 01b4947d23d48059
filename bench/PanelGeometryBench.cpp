// Point mapping through a panel with crop, four removed bands, a quarter turn and a mirror:
// the renderer and hit tests map many points per pass, and nothing is cached.

#include "core/model/PanelGeometry.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace vorlix;

namespace PanelGeometryBench {
namespace {

// Every mapping stage is active at once. Both row bands and both column bands lie inside the crop
// (x 100–4900, y 50–2750), so every strip changes the mapping.
Panel busyPanel()
{
    Panel p;
    p.pixelSize = {5120, 2880};
    p.pixelsPerPoint = 2;
    p.crop = Rect(100, 50, 4800, 2700);
    p.removedStrips = {{RemovedStrip::Axis::rows, 400, 600},
                       {RemovedStrip::Axis::rows, 1500, 1700},
                       {RemovedStrip::Axis::columns, 1000, 1200},
                       {RemovedStrip::Axis::columns, 3000, 3100}};
    p.orientation = {1, true};
    p.origin = {24, 24};
    p.scale = 0.75;
    return p;
}

// The 1000 points are spread over the whole 5120 x 2880 pixel area by stepping 37 and 91 modulo
// each size. Some fall outside the crop, such as i = 0 at (0.5, 0.25). Others fall inside a
// removed band, such as i = 5 at (185.5, 455.25), so those cases are timed too.
std::vector<Point> samplePoints()
{
    std::vector<Point> points;
    for (int i = 0; i < 1000; ++i)
        points.push_back({(i * 37) % 5120 + 0.5, (i * 91) % 2880 + 0.25});
    return points;
}

void BM_PanelCanvasPointsFromImage(benchmark::State& state)
{
    const Panel p = busyPanel();
    const std::vector<Point> points = samplePoints();
    for (auto _ : state)
        for (const Point& q : points)
            benchmark::DoNotOptimize(canvasPointFromImage(p, q));
    // Multiplying by the 1000 points makes the reported rate one of single point mappings, not of
    // passes.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_PanelCanvasPointsFromImage)->Unit(benchmark::kMicrosecond);

void BM_PanelImagePointsFromCanvas(benchmark::State& state)
{
    const Panel p = busyPanel();
    const std::vector<Point> points = samplePoints();
    for (auto _ : state)
        for (const Point& q : points)
            benchmark::DoNotOptimize(imagePointFromCanvas(p, q));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_PanelImagePointsFromCanvas)->Unit(benchmark::kMicrosecond);

void BM_PanelSegmentsAndSeams(benchmark::State& state)
{
    const Panel p = busyPanel();
    for (auto _ : state) {
        // Both results go to DoNotOptimize so that neither call is discarded. Segments and seams
        // for the same four strips are timed together as one pass.
        benchmark::DoNotOptimize(visibleSegments(p));
        benchmark::DoNotOptimize(stripSeams(p));
    }
}
BENCHMARK(BM_PanelSegmentsAndSeams);

} // namespace
} // namespace PanelGeometryBench
