// The program's start on a desktop with a system tray: from the start of the process
// until its icon shows in the tray, and the memory it holds idle 5 s after it started.
// Runs on a private Xvfb desktop that it starts itself; the program's settings, folders
// and socket live in a temporary folder.
//
// For comparisons in one run: VORLIX_BENCH_EXECUTABLE names another build of the program
// to start instead of this one's, and VORLIX_BENCH_OTHER_TRAY_PROGRAM another tray
// program's command line, measured the same way by the "other" benchmarks.

#include "support/EventLoopWaits.h"
#include "support/desktop/ChildProcess.h"
#include "support/desktop/ProgramHome.h"
#include "support/desktop/TrayProbe.h"

#include "support/ProcessFigures.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace vorlix::test;
using vorlix::bench::residentMegabytes;

namespace {

std::vector<std::string> environment(const QTemporaryDir& home) { return programEnvironment(home.path()); }

// The program and its arguments; empty for the other program when none is named.
std::vector<std::string> commandLine(bool other)
{
    if (!other) {
        const QByteArray chosen = qgetenv("VORLIX_BENCH_EXECUTABLE");
        return {chosen.isEmpty() ? std::string(VORLIX_EXECUTABLE) : chosen.toStdString()};
    }
    std::vector<std::string> words;
    for (const QString& word :
         QString::fromLocal8Bit(qgetenv("VORLIX_BENCH_OTHER_TRAY_PROGRAM")).split(u' ', Qt::SkipEmptyParts))
        words.push_back(word.toStdString());
    return words;
}

ChildProcess started(const std::vector<std::string>& command, const QTemporaryDir& home)
{
    return ChildProcess(command.front(), {command.begin() + 1, command.end()}, {.environment = environment(home)});
}

void BM_StartUntilTrayIconShown(benchmark::State& state, bool other)
{
    const std::vector<std::string> command = commandLine(other);
    if (command.empty()) {
        state.SkipWithError("VORLIX_BENCH_OTHER_TRAY_PROGRAM names no program");
        return;
    }
    const QTemporaryDir home;
    const TrayProbe tray;
    for (auto _ : state) {
        ChildProcess program = started(command, home);
        if (!waitUntil([&] { return tray.embeddedIconOf(program.pid()).has_value(); }, std::chrono::seconds(10))) {
            state.SkipWithError("the tray icon never showed");
            return;
        }
        state.PauseTiming();
        program.stop();
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_StartUntilTrayIconShown, vorlix, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_StartUntilTrayIconShown, other, true)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResidentMemoryIdle5sAfterStart(benchmark::State& state, bool other)
{
    const std::vector<std::string> command = commandLine(other);
    if (command.empty()) {
        state.SkipWithError("VORLIX_BENCH_OTHER_TRAY_PROGRAM names no program");
        return;
    }
    const QTemporaryDir home;
    const TrayProbe tray;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        ChildProcess program = started(command, home);
        if (!waitUntil([&] { return tray.embeddedIconOf(program.pid()).has_value(); }, std::chrono::seconds(10))) {
            state.SkipWithError("the tray icon never showed");
            return;
        }
        processEventsFor(std::chrono::milliseconds(5000 - clock.elapsed()));
        state.counters["residentMB"] = residentMegabytes(program.pid());
        program.stop();
    }
}
BENCHMARK_CAPTURE(BM_ResidentMemoryIdle5sAfterStart, vorlix, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_ResidentMemoryIdle5sAfterStart, other, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
