// The questions the canvas asks of every shape under the pointer and in view: the topmost
// of 500 shapes of every kind hit by the pointer, and their bounds and handles.

#include "core/model/EnumerationTable.h"
#include "core/shapes/CanvasShape.h"
#include "support/Lcg.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

using namespace vorlix;

namespace CanvasShapeBench {
namespace {

constexpr int shapeCount = 500;
constexpr double hitTolerance = 6;

using bench::Lcg;

// Every kind in turn over a 1600 x 1000 canvas, each with three points near each other
// (ends and a bend, corners, a callout's box and tail, a lens and its view).
std::vector<CanvasShape> scatteredShapes()
{
    Lcg rng;
    const auto kinds = allEnumerators<AnnotationKind>();
    std::vector<CanvasShape> shapes;
    for (int i = 0; i < shapeCount; ++i) {
        const AnnotationKind kind = kinds[static_cast<std::size_t>(i) % kinds.size()];
        const Point p{rng.next(0, 1500), rng.next(0, 900)};
        std::vector<Point> points{
            p, {p.x + rng.next(10, 50), p.y + rng.next(10, 50)}, {p.x + rng.next(0, 50), p.y + rng.next(0, 50)}};
        const QString text = isTextual(kind) ? QStringLiteral("Nota") : QString();
        shapes.push_back(CanvasShape{kind, std::move(points), text, Style::defaults(kind)});
    }
    return shapes;
}

std::vector<Point> queryPoints()
{
    Lcg rng{42};
    std::vector<Point> points;
    for (int i = 0; i < 256; ++i)
        points.push_back({rng.next(0, 1600), rng.next(0, 1000)});
    return points;
}

// The topmost of the 500 shapes within the hit tolerance of the pointer.
void BM_ShapeHitTestTopmostOf500(benchmark::State& state)
{
    const std::vector<CanvasShape> shapes = scatteredShapes();
    const std::vector<Point> queries = queryPoints();
    std::size_t q = 0;
    std::int64_t hits = 0;
    for (auto _ : state) {
        const Point p = queries[q++ % queries.size()];
        int found = -1;
        for (int i = shapeCount - 1; i >= 0; --i) {
            if (shapes[static_cast<std::size_t>(i)].hitTest(p, hitTolerance)) {
                found = i;
                break;
            }
        }
        hits += found >= 0;
        benchmark::DoNotOptimize(found);
    }
    state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ShapeHitTestTopmostOf500)->Unit(benchmark::kMicrosecond);

// The bounds of all 500 shapes, as the renderer measures them to skip what is out of view.
void BM_ShapeBoundsOf500(benchmark::State& state)
{
    const std::vector<CanvasShape> shapes = scatteredShapes();
    for (auto _ : state) {
        Rect all = Rect::null();
        for (const CanvasShape& shape : shapes)
            all = all.united(shape.bounds());
        benchmark::DoNotOptimize(all);
    }
}
BENCHMARK(BM_ShapeBoundsOf500)->Unit(benchmark::kMicrosecond);

// The handles of all 500 shapes, as the canvas finds the one under the pointer.
void BM_ShapeHandlesOf500(benchmark::State& state)
{
    const std::vector<CanvasShape> shapes = scatteredShapes();
    for (auto _ : state) {
        std::size_t count = 0;
        for (const CanvasShape& shape : shapes)
            count += shape.handles().size();
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_ShapeHandlesOf500)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace CanvasShapeBench
