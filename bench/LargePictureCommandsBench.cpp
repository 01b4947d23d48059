// What a person does with a picture as large as the limits allow once its editor shows it
// (the picture decoded): "Esporta come guida" as a PDF and as a Markdown folder, «Metti
// sul leggio» (of the picture as it is and drawn over) and «Salva progetto», on a
// 16384 × 16384 document and a 5120 × 40000 one.
// An iteration is the whole command, until its file is written or its pin has the
// picture. Counters, in processor time of the interface thread, which load does not move:
// interface_ms, all it took meanwhile, and longest_busy_ms, its longest stretch of work
// between two waits of its event loop (goal: under 200 ms); peak_mib, the most memory the
// process took above what it held before (goal: 150 MiB above the decoded picture, which
// it holds already).

#include "app/editor/document/ProjectDocument.h"
#include "app/editor/window/EditorCommands.h"
#include "app/editor/window/EditorWindow.h"
#include "app/editor/window/GuideExportDialog.h"
#include "app/support/DefaultsStore.h"
#include "app/support/NotificationCenter.h"
#include "app/support/Settings.h"
#include "support/LargePicture.h"
#include "support/OutsidePictures.h"
#include "support/RecordingEditorHost.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

using namespace vorlix;
using namespace vorlix::test;

namespace LargePictureCommandsBench {
namespace {

// An editor of the large picture of `size`, decoded as a shown editor has it.
struct LargeEditor {
    QTemporaryDir folder;
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    RecordingEditorHost host{settings};
    std::unique_ptr<EditorWindow> window;

    explicit LargeEditor(QSize size)
    {
        const QString path = folder.filePath(QStringLiteral("grande.png"));
        writeLargePicture(path, size);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        auto document = std::make_unique<ProjectDocument>(settings);
        document->addImage(admitted(file.readAll()), QStringLiteral("png"), 1.0, QStringLiteral("Aggiungi immagine"));
        document->images().image(document->model().panels.front().imageID);
        document->resetHistory();
        window = std::make_unique<EditorWindow>(std::move(document), settings, host);
    }

    ProjectDocument& document() { return window->document(); }

    // One at a time, as each holds its picture's decode; the last is left to the end of the
    // program, as its window cannot go once the application has.
    static LargeEditor& of(QSize size)
    {
        static LargeEditor* editor = nullptr;
        if (!editor ||
            editor->document().model().panels.front().pixelSize != Size{double(size.width()), double(size.height())}) {
            delete editor;
            editor = new LargeEditor(size);
        }
        return *editor;
    }
};

std::chrono::nanoseconds threadTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

double statusMiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024;
    return 0;
}

// Runs `command`, turning the event loop until `done` holds, and fills the counters.
void measure(benchmark::State& state, const std::function<void()>& command, const std::function<bool()>& done)
{
    double interface = 0;
    double longest = 0;
    double peak = 0;
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak back to the present
        const double before = statusMiB("VmRSS:");
        // Each stretch of the loop's work, from its waking to its next wait, in processor time.
        std::chrono::nanoseconds woke = threadTime();
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        const QMetaObject::Connection awake =
            QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [&] { woke = threadTime(); });
        const QMetaObject::Connection blocking =
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&] {
                longest = std::max(longest, std::chrono::duration<double, std::milli>(threadTime() - woke).count());
            });
        const std::chrono::nanoseconds start = threadTime();
        command();
        // What ends on another thread posts nothing here: the loop wakes to look.
        QTimer looking;
        looking.start(5);
        while (!done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        looking.stop();
        QObject::disconnect(awake);
        QObject::disconnect(blocking);
        interface = std::max(interface, std::chrono::duration<double, std::milli>(threadTime() - start).count());
        peak = std::max(peak, statusMiB("VmHWM:") - before);
    }
    state.counters["interface_ms"] = interface;
    state.counters["longest_busy_ms"] = longest;
    state.counters["peak_mib"] = peak;
}

QSize sizeOf(const benchmark::State& state) { return {int(state.range(0)), int(state.range(1))}; }

void guide(benchmark::State& state, GuideExportDialog::Format format)
{
    LargeEditor& editor = LargeEditor::of(sizeOf(state));
    const QString path = editor.folder.filePath(QStringLiteral("guida"));
    bool written = false;
    measure(
        state,
        [&] {
            written = false;
            GuideExportDialog::exportGuide(editor.document(), path, format, editor.window.get(),
                                           [&](bool) { written = true; });
        },
        [&] { return written; });
}

void BM_GuidePdf(benchmark::State& state) { guide(state, GuideExportDialog::Format::pdf); }
void BM_GuideMarkdown(benchmark::State& state) { guide(state, GuideExportDialog::Format::markdown); }

void BM_Pin(benchmark::State& state)
{
    LargeEditor& editor = LargeEditor::of(sizeOf(state));
    measure(
        state, [&] { editor.window->commands().trigger(EditorCommand::pinImage); },
        [&] { return editor.host.pinned.back().picture.isFinished(); });
    editor.host.pinned.clear();
}

// The pin of the picture with a line drawn over it: shown reduced, its copy drawn whole
// when asked for. Last on each picture, as the line stays.
void BM_PinDrawnOver(benchmark::State& state)
{
    LargeEditor& editor = LargeEditor::of(sizeOf(state));
    editor.document().change(QStringLiteral("Linea"), [](DocumentModel& model) {
        model.panels[0].annotations.push_back(
            Annotation::make(QUuid::createUuid(), AnnotationKind::line, {{10, 10}, {900, 700}}));
    });
    BM_Pin(state);
}

void BM_Save(benchmark::State& state)
{
    LargeEditor& editor = LargeEditor::of(sizeOf(state));
    const QString path = editor.folder.filePath(QStringLiteral("progetto.vorlix"));
    bool saved = false;
    measure(
        state,
        [&] {
            saved = false;
            editor.document().saveAs(path, [&](std::optional<QString>) { saved = true; });
        },
        [&] { return saved; });
}

// Every command on one picture, then on the other: each editor is made once.
const bool registered = [] {
    for (const auto& [width, height] : {std::pair{16384, 16384}, std::pair{5120, 40000}})
        for (const auto& [name, command] :
             {std::pair{"BM_GuidePdf", &BM_GuidePdf}, std::pair{"BM_GuideMarkdown", &BM_GuideMarkdown},
              std::pair{"BM_Pin", &BM_Pin}, std::pair{"BM_Save", &BM_Save},
              std::pair{"BM_PinDrawnOver", &BM_PinDrawnOver}})
            benchmark::RegisterBenchmark(name, command)
                ->Args({width, height})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
    return true;
}();

} // namespace
} // namespace LargePictureCommandsBench
