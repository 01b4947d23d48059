// The canvas's two region tools as the user drives them, through the widget.
//
// Text recognition: a 600 x 200 point region of lines of text is dragged with the OCR tool
// and released; measured from the release until the clipboard holds the text, with the
// engine already warm. `releaseMs` is what the release itself keeps the interface thread
// busy (rendering the region); `longestStallMs` is the longest the event loop went
// unturned while the text was read, which stays small as long as the interface thread
// never waits for the engine. Goal: at most 300 ms to the clipboard.
//
// Cut-out: a 2000 x 2000 point region of a screenshot at one pixel per point, from the
// release of the drag to the end of the paint that first shows the preview. Goal: at most
// 250 ms.

#include "app/editor/canvas/CanvasView.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Settings.h"
#include "core/analysis/TextRecognition.h"
#include "core/model/DocumentEditor.h"

#include "CanvasBench.h"
#include "ScreenshotFixture.h"
#include "support/ImageMap.h"
#include "support/ModelBuilders.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>

using namespace vorlix;

namespace CanvasSessionsBench {
namespace {

DocumentModel onePanel(QSize size)
{
    Panel panel;
    panel.id = test::uuid(1);
    panel.imageID = test::uuid(2);
    panel.pixelSize = {double(size.width()), double(size.height())};
    panel.pixelsPerPoint = 1;
    DocumentModel document;
    document.panels = {panel};
    return document;
}

QImage textPicture()
{
    QImage image(800, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 30));
    const char* lines[] = {"Apri le Impostazioni e scegli Esporta come PNG.", "Salva il progetto prima di chiudere.",
                           "Il 25 aprile alle ore 18:30 in piazza.", "Qualità e velocità: tutto qui."};
    for (int i = 0; i < 4; ++i)
        painter.drawText(QPointF(110, 140 + i * 40), QString::fromUtf8(lines[i]));
    return image;
}

struct Fixture : bench::BenchCanvas {
    Fixture(QImage picture) : BenchCanvas(onePanel(picture.size()))
    {
        images.add(test::uuid(2), std::move(picture));
        view.resize(1200, 900);
        view.show();
        view.setMagnification(0.5);
        QApplication::processEvents();
    }

    void send(QEvent::Type type, Point at)
    {
        const QPointF position = view.toViewport(at);
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        time += 200;
        QMouseEvent event(type, position, view.viewport()->mapToGlobal(position),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        event.setTimestamp(time);
        QApplication::sendEvent(view.viewport(), &event);
    }
    void pressAndMove(Point from, Point to)
    {
        send(QEvent::MouseButtonPress, from);
        send(QEvent::MouseMove, to);
    }

    quint64 time = 0;
};

void BM_RecognizeRegionToClipboard(benchmark::State& state)
{
    static Fixture* f = new Fixture(textPicture());
    TextRecognition::recognizeNow(textPicture()); // warm: the engine is loaded and started
    f->view.canvas().setTool(Tool::ocr);
    const Point from{100, 100}, to{700, 300};
    QClipboard* clipboard = QGuiApplication::clipboard();
    double releaseMs = 0, longestStallMs = 0;
    for (auto _ : state) {
        clipboard->clear();
        f->pressAndMove(from, to);
        QElapsedTimer clock;
        clock.start();
        f->send(QEvent::MouseButtonRelease, to);
        releaseMs = std::max(releaseMs, clock.nsecsElapsed() / 1e6);
        qint64 last = clock.nsecsElapsed();
        while (clipboard->text().isEmpty() && clock.elapsed() < 10000) {
            QApplication::processEvents(QEventLoop::AllEvents, 1);
            const qint64 now = clock.nsecsElapsed();
            longestStallMs = std::max(longestStallMs, (now - last) / 1e6);
            last = now;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (clipboard->text().isEmpty())
            state.SkipWithError("no text reached the clipboard");
        f->view.canvas().sessions().closeTextResult();
        QApplication::processEvents();
    }
    state.counters["releaseMs"] = releaseMs;
    state.counters["longestStallMs"] = longestStallMs;
}
BENCHMARK(BM_RecognizeRegionToClipboard)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_CutOutFirstPreview(benchmark::State& state)
{
    static Fixture* f = new Fixture(bench::screenshotFixture(2400, 2400));
    f->view.canvas().setTool(Tool::cutOut);
    const Point from{200, 200}, to{2200, 2200};
    for (auto _ : state) {
        f->pressAndMove(from, to);
        QElapsedTimer clock;
        clock.start();
        f->send(QEvent::MouseButtonRelease, to);
        f->view.viewport()->repaint();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (!f->view.canvas().session<CutOutSession>())
            state.SkipWithError("no cut-out session started");
        f->view.canvas().sessions().cancelCutOut();
    }
}
BENCHMARK(BM_CutOutFirstPreview)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
} // namespace CanvasSessionsBench
