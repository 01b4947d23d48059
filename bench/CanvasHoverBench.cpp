// The colour under the pointer on a 16384 x 16384 document (one panel at one pixel per
// point, with blur, pixelate, spotlight, lens and about 40 other annotations), shown at
// 100 % in a 1600 x 1000 viewport: a pointer move right after a change of the document,
// which is the move that finds nothing of the document's pixels kept. Timed from the move
// until the canvas has handled it; the change and the repaint it causes are not timed.

#include "app/editor/canvas/CanvasView.h"
#include "core/model/DocumentEditor.h"

#include "BenchAnnotations.h"
#include "CanvasBench.h"
#include "ScreenshotFixture.h"
#include "support/ModelBuilders.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>

using namespace vorlix;

namespace CanvasHoverBench {
namespace {

constexpr int side = 16384;
// Where the view is centred; the pointer moves around it.
const Point centre{8000, 8000};
// The arrow that each change nudges.
constexpr int nudgedArrow = 4;

DocumentModel hoverDocument()
{
    Panel panel;
    panel.id = test::uuid(1);
    panel.imageID = test::uuid(2);
    panel.pixelSize = {side, side};
    panel.pixelsPerPoint = 1;
    std::vector<Annotation>& a = panel.annotations;
    int n = 0;
    a.push_back(bench::annotation(n++, AnnotationKind::blur, {{7600, 7700}, {8600, 8200}}));
    a.push_back(bench::annotation(n++, AnnotationKind::pixelate, {{9000, 7300}, {9800, 7700}}));
    a.push_back(bench::annotation(n++, AnnotationKind::spotlight, {{2000, 2000}, {14000, 14000}}));
    a.push_back(bench::annotation(n++, AnnotationKind::lens, {{12000, 3000}, {12120, 3000}, {12500, 3500}}));
    for (int i = 0; i < 36; ++i) {
        const double x = 600 + (i % 6) * 2600;
        const double y = 600 + (i / 6) * 2600;
        a.push_back(bench::sampleAnnotation(n++, bench::canvasMix[std::size_t(i) % bench::canvasMix.size()], x, y));
    }
    DocumentModel document;
    document.panels = {panel};
    return document;
}

// A screenshot of 4096 x 4096 pixels repeated four times each way.
QImage hoverPicture()
{
    const QImage tile = bench::screenshotFixture(side / 4, side / 4);
    QImage picture(side, side, QImage::Format_RGB32);
    QPainter painter(&picture);
    for (int y = 0; y < side; y += tile.height())
        for (int x = 0; x < side; x += tile.width())
            painter.drawImage(x, y, tile);
    return picture;
}

struct Fixture : bench::BenchCanvas {
    Fixture() : BenchCanvas(hoverDocument())
    {
        images.add(test::uuid(2), hoverPicture());
        showWithViewport({1600, 1000});
        view.centreOn(centre);
        QApplication::processEvents();
    }
};

// Made once and never destroyed: widgets must not outlive the application.
Fixture& fixture()
{
    static Fixture* f = new Fixture;
    return *f;
}

void sendHover(CanvasView& view, Point at)
{
    const QPointF position = view.toViewport(at);
    QMouseEvent event(QEvent::MouseMove, position, view.viewport()->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
}

// An arrow moved by a point (one undo step), the canvas's repaint of it, then one pointer
// move: over the picture, over the blur, over the pixelated area, beside an annotation.
void BM_HoverRightAfterAChange(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::array<Point, 4> places = {centre + Point{-600, -400}, centre + Point{100, -50},
                                         centre + Point{1300, -500}, centre + Point{-500, 450}};
    int step = 0;
    for (auto _ : state) {
        ++step;
        f.editor.perform(QStringLiteral("Sposta"), [&](DocumentModel& d) {
            for (Point& p : d.panels[0].annotations[nudgedArrow].points)
                p.x += step % 2 ? 1 : -1;
        });
        QApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        sendHover(f.view, places[std::size_t(step) % places.size()]);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (!f.view.canvas().state().hoveredColor)
        state.SkipWithError("no colour under the pointer");
}
BENCHMARK(BM_HoverRightAfterAChange)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
} // namespace CanvasHoverBench
