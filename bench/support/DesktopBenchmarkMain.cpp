// Shared main of the benchmark programs that need a real X server: it starts a private
// desktop of the size the program asked for (Xvfb, through the test harness; with a system
// tray when asked, and a painted root, as a desktop in use has), makes the application on
// it through the xcb platform and runs the benchmarks. The desktop ends with the program.

#include "support/desktop/Desktop.h"
#include "support/desktop/ProgramDesktop.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>

int main(int argc, char** argv)
{
    std::unique_ptr<vorlix::test::Desktop> desktop;
    try {
        desktop = std::make_unique<vorlix::test::Desktop>(vorlix::test::DesktopOptions{
            .size = QSize(vorlix::test::programDesktop.width, vorlix::test::programDesktop.height),
            .depth = vorlix::test::programDesktop.depth,
            .tray = vorlix::test::programDesktop.tray,
            .wallpaper = true});
    } catch (const std::exception& e) {
        std::cerr << "No desktop for the benchmark: " << e.what() << '\n';
        return 1;
    }
    // The desktop tools (keys, pointer, windows) act on it.
    vorlix::test::setProcessDesktop(desktop.get());
    qputenv("DISPLAY", desktop->displayName().toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int result = 0;
    {
        QApplication app(argc, argv);
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            result = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    vorlix::test::setProcessDesktop(nullptr);
    return result;
}
