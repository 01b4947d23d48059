// The running program on a desktop with a system tray, driven from outside as a user
// drives it: a hot key until the selection overlay's first pixels show, a capture asked
// for by URL or hot key until its PNG is complete in the history folder, the tray menu
// opened with 5,000 shots in the history until it shows, and the memory it holds 10 s
// after a series of captures. Each benchmark starts the program once, with its settings,
// folders and socket in a temporary folder whose settings it writes first; the keys and
// clicks go through xdotool, whose own cost BM_XdotoolKeyAlone shows. Captures are of a
// photograph that fills the screen.
//
// For comparisons in one run: VORLIX_BENCH_EXECUTABLE names another build of the program
// to start instead of this one's; VORLIX_BENCH_OTHER_CAPTURE_COMMAND is another program's
// command line that writes a full-screen PNG to the path added as its last argument,
// timed by BM_OtherProgramFullScreenUntilPng, and VORLIX_BENCH_OTHER_OVERLAY_COMMAND one
// that shows a capture overlay. VORLIX_BENCH_SOAK_CAPTURES (e.g. 1000) runs
// the soak of that many captures, which is skipped otherwise. VORLIX_BENCH_PAUSE_SECONDS,
// VORLIX_BENCH_ROUNDS and VORLIX_BENCH_REST_SECONDS set the pauses, rounds and rests of the
// benchmarks that say so; bench/capture-side-by-side.sh runs those as the goals are measured.

#include "core/formats/HistoryStore.h"
#include "platform/ScreenSource.h"
#include "support/EventLoopWaits.h"
#include "support/LargePicture.h"
#include "support/desktop/ChildProcess.h"
#include "support/desktop/Desktop.h"
#include "support/desktop/DesktopTools.h"
#include "support/desktop/FixtureWindow.h"
#include "support/desktop/InterfaceProbe.h"
#include "support/desktop/ProgramDesktop.h"
#include "support/desktop/ProgramHome.h"
#include "support/desktop/TrayProbe.h"

#include "ScreenshotFixture.h"
#include "support/ProcessFigures.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

using namespace vorlix;
using namespace vorlix::test;
using vorlix::bench::minorPageFaults;
using vorlix::bench::residentMegabytes;

namespace {

constexpr auto generous = std::chrono::seconds(10);

double msSince(const QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e6; }

std::string programPath()
{
    const QByteArray chosen = qgetenv("VORLIX_BENCH_EXECUTABLE");
    return chosen.isEmpty() ? std::string(VORLIX_EXECUTABLE) : chosen.toStdString();
}

// The words of another program's command line in an environment variable; none, and
// the benchmark skipped, when it names none.
QStringList otherCommand(benchmark::State& state, const char* variable)
{
    const QStringList words = QString::fromLocal8Bit(qgetenv(variable)).split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        state.SkipWithError((std::string(variable) + " names no program").c_str());
    return words;
}

// A photograph over the whole screen, below what the program shows.
struct PhotoOnScreen {
    FixtureWindow window{bench::photoFixture(programDesktop.width, programDesktop.height), QPoint(0, 0),
                         QStringLiteral("photo")};
    PhotoOnScreen() { window.showAndWait(); }
};

// The program's home: settings written before it starts, its history folder, its log.
struct Home {
    QTemporaryDir dir;

    explicit Home(const QByteArray& settings)
    {
        QDir(dir.path()).mkpath(QStringLiteral("config/Vorlix"));
        QFile ini(dir.filePath(QStringLiteral("config/Vorlix/Vorlix.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[General]\nchecksForUpdates=false\n" + settings);
    }

    QString historyFolder() const { return dir.filePath(QStringLiteral("Downloads/Vorlix")); }

    std::vector<std::string> environment() const { return programEnvironment(dir.path()); }

    QProcessEnvironment processEnvironment() const { return withEntries(environment()); }
};

// The program, started and shown in the tray; its errors go to "vorlix.log" in its home.
struct Running {
    static std::vector<std::string> withMore(std::vector<std::string> entries, const std::vector<std::string>& extra)
    {
        entries.insert(entries.end(), extra.begin(), extra.end());
        return entries;
    }

    static ChildProcess start(const Home& home)
    {
        const int log = open(home.dir.filePath(QStringLiteral("vorlix.log")).toLocal8Bit().constData(),
                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ChildProcess process(programPath(), {}, {.environment = home.environment(), .standardError = log});
        close(log);
        return process;
    }

    ChildProcess process;
    std::optional<std::uint32_t> icon;

    // `extra` are more "NAME=value" entries of its environment.
    explicit Running(const Home& home, const std::vector<std::string>& extra = {})
        : process(programPath(), {}, {.environment = withMore(home.environment(), extra)})
    {
        const TrayProbe tray;
        waitUntil([&] { return (icon = tray.embeddedIconOf(process.pid())).has_value(); }, generous);
        // Let the first capture's buffers be prepared, as they are a moment after start.
        processEventsFor(std::chrono::milliseconds(1500));
    }

    // Whether its tray icon showed; else the benchmark is skipped, as nothing can be measured.
    bool iconShownElseSkip(benchmark::State& state) const
    {
        if (!icon)
            state.SkipWithError("the tray icon never showed");
        return icon.has_value();
    }
};

// The windows of one process that are mapped, found from the root down two levels (a
// window manager's frame holds a client one level down), with their rectangles.
class WindowWatch {
public:
    WindowWatch() : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        m_pidAtom = atom ? atom->atom : 0;
        free(atom);
    }
    ~WindowWatch() { xcb_disconnect(m_connection); }
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    std::set<std::uint32_t> shownWindowsOf(pid_t pid) const
    {
        std::set<std::uint32_t> found;
        std::vector<xcb_window_t> level = children(m_root);
        std::vector<xcb_window_t> candidates = level;
        for (xcb_window_t window : level)
            for (xcb_window_t child : children(window))
                candidates.push_back(child);
        std::vector<xcb_get_window_attributes_cookie_t> attributes;
        std::vector<xcb_get_property_cookie_t> pids;
        for (xcb_window_t window : candidates) {
            attributes.push_back(xcb_get_window_attributes(m_connection, window));
            pids.push_back(xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1));
        }
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(m_connection, attributes[i], nullptr);
            xcb_get_property_reply_t* p = xcb_get_property_reply(m_connection, pids[i], nullptr);
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            const bool ofPid =
                p && xcb_get_property_value_length(p) == 4 &&
                *static_cast<const std::uint32_t*>(xcb_get_property_value(p)) == static_cast<std::uint32_t>(pid);
            if (viewable && ofPid)
                found.insert(candidates[i]);
            free(a);
            free(p);
        }
        return found;
    }

    // The window's rectangle on the screen.
    QRect screenRect(std::uint32_t window) const
    {
        xcb_get_geometry_reply_t* g =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
        QRect rect = g && t ? QRect(t->dst_x, t->dst_y, g->width, g->height) : QRect();
        free(g);
        free(t);
        return rect;
    }

private:
    std::vector<xcb_window_t> children(xcb_window_t window) const
    {
        std::vector<xcb_window_t> result;
        if (xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr)) {
            const xcb_window_t* list = xcb_query_tree_children(tree);
            result.assign(list, list + xcb_query_tree_children_length(tree));
            free(tree);
        }
        return result;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = 0;
};

// Pixels of the screen, as the server shows them.
struct ScreenProbe {
    std::unique_ptr<ScreenSource> source = makePlatformScreenSource();

    QImage grab(const QRect& rect) const
    {
        ScreenGrab grab = source->grab(source->screens().front(), QRectF(rect));
        return std::holds_alternative<QImage>(grab) ? std::get<QImage>(grab) : QImage();
    }
    QRgb pixel(QPoint at) const
    {
        const QImage image = grab(QRect(at, QSize(1, 1)));
        return image.isNull() ? 0 : image.pixel(0, 0);
    }
};

// A white window at the top left, the pointer in the middle of the screen, and the screen
// watched at the window's middle (wherever the window manager put it), where an
// overlay's veil shows.
struct WhiteSpot {
    FixtureWindow window{whiteSquare(), QPoint(0, 0), QStringLiteral("white")};
    ScreenProbe probe;
    QPoint spot;
    QRgb unveiled = 0;

    static QImage whiteSquare()
    {
        QImage white(200, 200, QImage::Format_RGB32);
        white.fill(Qt::white);
        return white;
    }

    WhiteSpot()
    {
        window.showAndWait();
        movePointer(2560, 1440);
        spot = window.geometry().center();
        processEventsFor(std::chrono::milliseconds(300));
        unveiled = probe.pixel(spot);
    }
};

// A PNG file whose last chunk, IEND, is written.
bool completePng(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 20)
        return false;
    if (file.read(8) != QByteArray("\x89PNG\r\n\x1a\n", 8))
        return false;
    file.seek(file.size() - 12);
    return file.read(12) == QByteArray("\0\0\0\0IEND\xae\x42\x60\x82", 12);
}

// Waits for files written or moved into a folder without waking meanwhile: a wait that
// looked every millisecond would take its share of the two cores it measures.
class FolderWatch {
public:
    explicit FolderWatch(const QString& folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        QDir().mkpath(folder); // the program makes its history folder as it writes the first shot
        if (m_fd >= 0 &&
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FolderWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Whether `found` held within `timeout`, asked again after each file event (and every
    // 100 ms, should the watch have been refused).
    bool waitUntil(const std::function<bool()>& found, std::chrono::milliseconds timeout)
    {
        QElapsedTimer clock;
        clock.start();
        while (!found()) {
            const qint64 left = timeout.count() - clock.elapsed();
            if (left <= 0)
                return false;
            pollfd events{m_fd, POLLIN, 0};
            ::poll(&events, m_fd >= 0 ? 1 : 0, int(std::min<qint64>(left, 100)));
            std::array<char, 4096> drained;
            while (m_fd >= 0 && ::read(m_fd, drained.data(), drained.size()) > 0) {}
        }
        return true;
    }

private:
    int m_fd;
};

// The complete PNGs of the history folder that `known` does not hold.
QStringList newShots(const QString& folder, const QSet<QString>& known)
{
    QStringList found;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files))
        if (!known.contains(name) && completePng(QDir(folder).filePath(name)))
            found << name;
    return found;
}

QSet<QString> shotsIn(const QString& folder)
{
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
    return QSet<QString>(names.begin(), names.end());
}

void BM_XdotoolKeyAlone(benchmark::State& state)
{
    for (auto _ : state)
        if (!sendKeys(QStringLiteral("shift")))
            state.SkipWithError("xdotool failed");
}
BENCHMARK(BM_XdotoolKeyAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ctrl+Shift+2 (the area hot key) until the overlay's veil darkens a white window, then
// Escape until the screen is as before.
void BM_HotkeyUntilOverlayPainted(benchmark::State& state)
{
    Home home("afterCapture=quickPreview\n");
    Running vorlix(home);
    if (!vorlix.iconShownElseSkip(state))
        return;
    const WhiteSpot white;
    const ScreenProbe& probe = white.probe;
    const QPoint spot = white.spot;
    const QRgb unveiled = white.unveiled;
    const WindowWatch watch;
    for (auto _ : state) {
        const std::set<std::uint32_t> before = watch.shownWindowsOf(vorlix.process.pid());
        QElapsedTimer clock;
        clock.start();
        const bool mapped = sendKeys(QStringLiteral("ctrl+shift+2")) &&
                            waitUntil([&] { return watch.shownWindowsOf(vorlix.process.pid()) != before; }, generous);
        if (!mapped) {
            state.SkipWithError("the overlay's window was never mapped");
            return;
        }
        state.counters["mappedMs"] = msSince(clock);
        if (!waitUntil([&] { return probe.pixel(spot) != unveiled; }, generous)) {
            state.SkipWithError("the overlay's window was mapped but its veil never reached the screen");
            sendKeys(QStringLiteral("Escape"));
            return;
        }
        state.SetIterationTime(msSince(clock) / 1000);
        sendKeys(QStringLiteral("Escape"));
        if (!waitUntil([&] { return probe.pixel(spot) == unveiled; }, generous)) {
            state.SkipWithError("Escape did not close the overlay");
            return;
        }
        processEventsFor(std::chrono::milliseconds(300));
    }
}

// Whether `shown` differs from `under` darkened by the veil alone, beyond rounding.
bool differsFromVeiled(const QImage& shown, const QImage& under)
{
    if (shown.size() != under.size())
        return false;
    const auto apart = [](int shownChannel, int underChannel) {
        return std::abs(shownChannel - underChannel * 3 / 4) > 3;
    };
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = under.pixel(x, y);
            if (apart(qRed(a), qRed(b)) || apart(qGreen(a), qGreen(b)) || apart(qBlue(a), qBlue(b)))
                return true;
        }
    }
    return false;
}

// The first Ctrl+Shift+2 after the program has idled in the tray for 5 s, as a person meets
// it: a new program each time, so nothing is warm but what it prepared itself. The time is
// until the veil shows. Then the pointer moves by a pixel: "loupeMs" is until the loupe the
// program paints under it shows, which its first frame had to precede.
void BM_FirstHotkeyAfterStartUntilOverlayPainted(benchmark::State& state)
{
    QImage white(200, 200, QImage::Format_RGB32);
    white.fill(Qt::white);
    FixtureWindow window(white, QPoint(0, 0), QStringLiteral("white"));
    window.showAndWait();
    const QPoint pointer(2560, 1440);
    movePointer(pointer.x(), pointer.y());
    const ScreenProbe probe;
    const QPoint spot = window.geometry().center();
    const QRect byPointer(pointer, QSize(140, 140));
    for (auto _ : state) {
        state.PauseTiming();
        Home home("afterCapture=quickPreview\n");
        Running vorlix(home);
        if (!vorlix.iconShownElseSkip(state))
            return;
        processEventsFor(std::chrono::milliseconds(3500));
        const QRgb unveiled = probe.pixel(spot);
        const QImage under = probe.grab(byPointer);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        if (!sendKeys(QStringLiteral("ctrl+shift+2")) ||
            !waitUntil([&] { return probe.pixel(spot) != unveiled; }, generous)) {
            state.SkipWithError("the overlay's veil never reached the screen");
            return;
        }
        state.SetIterationTime(msSince(clock) / 1000);
        movePointer(pointer.x() + 1, pointer.y());
        if (!waitUntil([&] { return differsFromVeiled(probe.grab(byPointer), under); }, generous)) {
            state.SkipWithError("the loupe never showed");
            return;
        }
        state.counters["loupeMs"] = msSince(clock);
        sendKeys(QStringLiteral("Escape"));
        waitUntil([&] { return probe.pixel(spot) == unveiled; }, generous);
        movePointer(pointer.x(), pointer.y());
    }
}

// Another program's capture overlay (VORLIX_BENCH_OTHER_OVERLAY_COMMAND), started afresh
// each time: from its start until its window darkens a white window's middle.
void BM_OtherProgramOverlayUntilPainted(benchmark::State& state)
{
    QStringList command = otherCommand(state, "VORLIX_BENCH_OTHER_OVERLAY_COMMAND");
    if (command.isEmpty())
        return;
    const WhiteSpot white;
    const ScreenProbe& probe = white.probe;
    const QPoint spot = white.spot;
    const QRgb unveiled = white.unveiled;
    const QTemporaryDir home;
    std::vector<std::string> arguments;
    for (const QString& word : command.mid(1))
        arguments.push_back(word.toStdString());
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        ChildProcess overlay(command.front().toStdString(), arguments,
                             {.environment = programEnvironment(home.path())});
        if (!waitUntil([&] { return probe.pixel(spot) != unveiled; }, generous)) {
            state.SkipWithError("the other program's overlay never changed the screen");
            return;
        }
        state.SetIterationTime(msSince(clock) / 1000);
        overlay.stop();
        waitUntil([&] { return probe.pixel(spot) == unveiled; }, generous);
        processEventsFor(std::chrono::milliseconds(300));
    }
}

// The argument's number of shots (5,000 for the goal, none to compare) in the history
// folder, as the program writes them; from pressing the right button on the tray icon
// until the menu's window shows and is painted. The counter "mappedMs" is the
// time until it is mapped.
void BM_TrayMenuWithShotsFirstPaint(benchmark::State& state)
{
    Home home("afterCapture=quickPreview\nhistoryRetentionDays=3650\n");
    {
        QImage picture(16, 10, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        const HistoryStore store(home.historyFolder(), QStringLiteral("Vorlix"));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < state.range(0); ++i) {
            HistoryEntry entry;
            entry.id = QUuid::createUuid();
            entry.date = now.addSecs(-60 * (i + 1));
            entry.captureKind = i % 2 ? CaptureKind::area : CaptureKind::fullScreen;
            entry.pixelWidth = 16;
            entry.pixelHeight = 10;
            entry.sourceAppName = QStringLiteral("Terminale");
            entry.sourceWindowTitle = QStringLiteral("Finestra %1").arg(i);
            store.add(png, entry);
        }
    }
    QElapsedTimer startClock;
    startClock.start();
    Running vorlix(home);
    if (!vorlix.iconShownElseSkip(state))
        return;
    const WindowWatch watch;
    const ScreenProbe probe;
    const QRect icon = watch.screenRect(*vorlix.icon);
    for (auto _ : state) {
        const std::set<std::uint32_t> before = watch.shownWindowsOf(vorlix.process.pid());
        movePointer(icon.center().x(), icon.center().y());
        const QImage screen = probe.grab(QRect(QPoint(0, 0), QSize(programDesktop.width, programDesktop.height)));
        std::optional<std::uint32_t> menu;
        // The menu opens on the press. xdotool's click holds the button for 100 ms before it
        // lets go and returns, so it runs beside the watch instead of before it.
        QElapsedTimer clock;
        clock.start();
        QProcess clicking;
        clicking.setProcessEnvironment(home.processEnvironment());
        clicking.start(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("3")});
        const bool mapped = waitUntil(
            [&] {
                for (std::uint32_t window : watch.shownWindowsOf(vorlix.process.pid()))
                    if (!before.contains(window))
                        menu = window;
                return menu.has_value();
            },
            generous);
        const double mappedMs = msSince(clock);
        QRect rect = mapped ? watch.screenRect(*menu) : QRect();
        rect &= screen.rect();
        if (!mapped || rect.isEmpty() ||
            !waitUntil([&] { return probe.grab(rect).convertToFormat(screen.format()) != screen.copy(rect); },
                       generous)) {
            state.SkipWithError("the tray menu never showed");
            return;
        }
        state.SetIterationTime(msSince(clock) / 1000);
        state.counters["mappedMs"] = mappedMs;
        clicking.waitForFinished(5000);
        sendKeys(QStringLiteral("Escape"));
        waitUntil([&] { return !watch.shownWindowsOf(vorlix.process.pid()).contains(*menu); }, generous);
        processEventsFor(std::chrono::milliseconds(300));
    }
}

// The overlay and tray menu figures are taken on the large desktop only; the program is
// built once for both desktops, so they are registered by the size it runs on.
[[maybe_unused]] const bool largeDesktopBenchmarksRegistered = [] {
    if (programDesktop.width <= 1920)
        return false;
    benchmark::RegisterBenchmark("BM_HotkeyUntilOverlayPainted", BM_HotkeyUntilOverlayPainted)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark("BM_FirstHotkeyAfterStartUntilOverlayPainted",
                                 BM_FirstHotkeyAfterStartUntilOverlayPainted)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark("BM_OtherProgramOverlayUntilPainted", BM_OtherProgramOverlayUntilPainted)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark("BM_TrayMenuWithShotsFirstPaint", BM_TrayMenuWithShotsFirstPaint)
        ->Arg(0)
        ->Arg(5000)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    return true;
}();

// Ctrl+Shift+1 (full screen) with the quick preview after a capture: until the shot's
// PNG is complete in the history folder; "bytes" is its size.
void BM_FullScreenHotkeyUntilHistoryPng(benchmark::State& state)
{
    const PhotoOnScreen photo;
    Home home("afterCapture=quickPreview\n");
    Running vorlix(home);
    if (!vorlix.iconShownElseSkip(state))
        return;
    for (auto _ : state) {
        const QSet<QString> known = shotsIn(home.historyFolder());
        QElapsedTimer clock;
        clock.start();
        QStringList shots;
        if (!sendKeys(QStringLiteral("ctrl+shift+1")) ||
            !waitUntil([&] { return !(shots = newShots(home.historyFolder(), known)).isEmpty(); }, generous)) {
            state.SkipWithError("no shot in the history folder");
            return;
        }
        state.SetIterationTime(msSince(clock) / 1000);
        state.counters["bytes"] = double(QFileInfo(QDir(home.historyFolder()).filePath(shots.front())).size());
        processEventsFor(std::chrono::milliseconds(500));
    }
}
BENCHMARK(BM_FullScreenHotkeyUntilHistoryPng)->Unit(benchmark::kMillisecond)->UseManualTime();

// Another program's full-screen capture (VORLIX_BENCH_OTHER_CAPTURE_COMMAND, the PNG's
// path added) until its PNG is complete; "bytes" is its size.
void BM_OtherProgramFullScreenUntilPng(benchmark::State& state)
{
    QStringList command = otherCommand(state, "VORLIX_BENCH_OTHER_CAPTURE_COMMAND");
    if (command.isEmpty())
        return;
    const PhotoOnScreen photo;
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("shot.png"));
    const QString program = command.takeFirst();
    for (auto _ : state) {
        QFile::remove(path);
        QElapsedTimer clock;
        clock.start();
        QProcess capture;
        capture.start(program, command + QStringList{path});
        if (!waitUntil([&] { return completePng(path); }, generous)) {
            state.SkipWithError("no PNG was written");
            return;
        }
        state.SetIterationTime(msSince(clock) / 1000);
        state.counters["bytes"] = double(QFileInfo(path).size());
        capture.waitForFinished(5000);
        processEventsFor(std::chrono::milliseconds(500));
    }
}
BENCHMARK(BM_OtherProgramFullScreenUntilPng)->Unit(benchmark::kMillisecond)->UseManualTime();

// Seconds from an environment variable, or `fallback` when it names none.
std::chrono::milliseconds secondsFrom(const char* variable, int fallback)
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue(variable, &ok);
    return std::chrono::seconds(ok && seconds >= 0 ? seconds : fallback);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One capture's time, the page faults it cost the program and the X server, and the
// size of its file.
struct CaptureCost {
    double ms = 0;
    double faults = 0;
    double serverFaults = 0;
    double bytes = 0;
};

// The figures of one kind of capture over the rounds.
struct CaptureCosts {
    std::vector<double> ms;
    std::vector<double> faults;
    std::vector<double> serverFaults;
    std::vector<double> bytes;

    void add(const CaptureCost& cost)
    {
        ms.push_back(cost.ms);
        faults.push_back(cost.faults);
        serverFaults.push_back(cost.serverFaults);
        bytes.push_back(cost.bytes);
    }
};

// Ctrl+Shift+1 until the shot's PNG is complete in the history folder; nothing when it
// never came.
std::optional<CaptureCost> hotkeyCapture(const Home& home, pid_t program)
{
    const pid_t server = processDesktop().processIds().front();
    const QSet<QString> known = shotsIn(home.historyFolder());
    FolderWatch watch(home.historyFolder());
    const long faults = minorPageFaults(program);
    const long serverFaults = minorPageFaults(server);
    QElapsedTimer clock;
    clock.start();
    QStringList shots;
    if (!sendKeys(QStringLiteral("ctrl+shift+1")) ||
        !watch.waitUntil([&] { return !(shots = newShots(home.historyFolder(), known)).isEmpty(); }, generous))
        return std::nullopt;
    const double ms = msSince(clock);
    return CaptureCost{ms, double(minorPageFaults(program) - faults), double(minorPageFaults(server) - serverFaults),
                       double(QFileInfo(QDir(home.historyFolder()).filePath(shots.front())).size())};
}

// Another program's capture (VORLIX_BENCH_OTHER_CAPTURE_COMMAND, the PNG's path added)
// until its PNG is complete; nothing when none came.
std::optional<double> otherProgramCaptureMs(const QStringList& command, const QString& path)
{
    QFile::remove(path);
    FolderWatch watch(QFileInfo(path).path());
    QElapsedTimer clock;
    clock.start();
    QProcess capture;
    capture.start(command.front(), command.mid(1) + QStringList{path});
    if (!watch.waitUntil([&] { return completePng(path); }, generous))
        return std::nullopt;
    const double ms = msSince(clock);
    capture.waitForFinished(5000);
    return ms;
}

// The press people make most, the first after a pause, beside the press in a row:
// Ctrl+Shift+1 until the shot's PNG is complete in the history folder,
// VORLIX_BENCH_PAUSE_SECONDS (8 unless given: past the 5 s after which the program used to
// give back its screen memory) after the last capture, then three times more in a row.
// With VORLIX_BENCH_OTHER_CAPTURE_COMMAND, another program's capture takes its turn halfway
// through each pause. VORLIX_BENCH_ROUNDS rounds (1 unless given); the counters are medians
// over them: "coldMs", "warmMs" (of the captures in a row) and "otherMs", their ratios, and
// the page faults of the program and of the X server during a capture ("coldFaults",
// "serverColdFaults", ...); "firstColdMs" is the first press, after the start, and "bytes"
// the size of the last shot's file. The time is that of the presses after a pause.
void BM_FullScreenHotkeyAfterPauseAndInARow(benchmark::State& state)
{
    const std::chrono::milliseconds pause = secondsFrom("VORLIX_BENCH_PAUSE_SECONDS", 8);
    const int rounds = std::max(1, qEnvironmentVariableIntValue("VORLIX_BENCH_ROUNDS"));
    const QStringList other =
        QString::fromLocal8Bit(qgetenv("VORLIX_BENCH_OTHER_CAPTURE_COMMAND")).split(u' ', Qt::SkipEmptyParts);
    const PhotoOnScreen photo;
    Home home("afterCapture=quickPreview\n");
    Running vorlix(home);
    if (!vorlix.iconShownElseSkip(state))
        return;
    const QTemporaryDir otherFolder;
    const QString otherPath = otherFolder.filePath(QStringLiteral("shot.png"));
    CaptureCosts cold;
    CaptureCosts warm;
    std::vector<double> others;
    for (auto _ : state) {
        double coldTotal = 0;
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer paused;
            paused.start();
            if (!other.isEmpty()) {
                processEventsFor(pause / 2);
                const std::optional<double> ms = otherProgramCaptureMs(other, otherPath);
                if (!ms) {
                    state.SkipWithError("the other program wrote no PNG");
                    return;
                }
                others.push_back(*ms);
            }
            processEventsFor(
                std::max(pause - std::chrono::milliseconds(paused.elapsed()), std::chrono::milliseconds(0)));
            const std::optional<CaptureCost> first = hotkeyCapture(home, vorlix.process.pid());
            if (!first) {
                state.SkipWithError("no shot in the history folder");
                return;
            }
            cold.add(*first);
            coldTotal += first->ms;
            for (int inARow = 0; inARow < 3; ++inARow) {
                processEventsFor(std::chrono::milliseconds(500));
                const std::optional<CaptureCost> next = hotkeyCapture(home, vorlix.process.pid());
                if (!next) {
                    state.SkipWithError("no shot in the history folder");
                    return;
                }
                warm.add(*next);
            }
        }
        state.SetIterationTime(coldTotal / rounds / 1000);
    }
    const double coldMs = median(cold.ms);
    const double warmMs = median(warm.ms);
    state.counters["pauseS"] = double(pause.count()) / 1000;
    state.counters["firstColdMs"] = cold.ms.front();
    state.counters["coldMs"] = coldMs;
    state.counters["warmMs"] = warmMs;
    state.counters["coldPerWarm"] = warmMs > 0 ? coldMs / warmMs : 0;
    state.counters["coldFaults"] = median(cold.faults);
    state.counters["warmFaults"] = median(warm.faults);
    state.counters["serverColdFaults"] = median(cold.serverFaults);
    state.counters["serverWarmFaults"] = median(warm.serverFaults);
    state.counters["bytes"] = warm.bytes.empty() ? 0 : warm.bytes.back();
    if (!others.empty()) {
        state.counters["otherMs"] = median(others);
        state.counters["coldPerOther"] = coldMs / median(others);
        state.counters["warmPerOther"] = warmMs / median(others);
    }
}
BENCHMARK(BM_FullScreenHotkeyAfterPauseAndInARow)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

// Full-screen captures by hot key, each until its PNG is in the history folder.
bool captureByHotkey(const Home& home, int count)
{
    for (int i = 0; i < count; ++i) {
        const QSet<QString> known = shotsIn(home.historyFolder());
        if (!sendKeys(QStringLiteral("ctrl+shift+1")) ||
            !waitUntil([&] { return !newShots(home.historyFolder(), known).isEmpty(); }, generous))
            return false;
        processEventsFor(std::chrono::milliseconds(150));
    }
    return true;
}

// The rest after captures before their memory is read: VORLIX_BENCH_REST_SECONDS, 10
// unless given.
std::chrono::milliseconds restAfterCaptures() { return secondsFrom("VORLIX_BENCH_REST_SECONDS", 10); }

// `count` full-screen captures, then the rest: the program's resident memory then;
// nothing, and the benchmark skipped, when a capture never reached the history folder.
std::optional<double> residentMegabytesAfter(benchmark::State& state, const Home& home, const Running& vorlix,
                                             int count)
{
    if (!captureByHotkey(home, count)) {
        state.SkipWithError("a capture never reached the history folder");
        return std::nullopt;
    }
    processEventsFor(restAfterCaptures());
    return residentMegabytes(vorlix.process.pid());
}

// The argument's number of full-screen captures with the quick preview: the resident
// memory idle before them ("idleMB", 5 s after the icon showed) and after the rest that
// follows the last ("afterMB", "restS" seconds later).
void BM_ResidentMemoryAfterCaptures(benchmark::State& state)
{
    const PhotoOnScreen photo;
    for (auto _ : state) {
        Home home("afterCapture=quickPreview\n");
        Running vorlix(home);
        if (!vorlix.iconShownElseSkip(state))
            return;
        processEventsFor(std::chrono::milliseconds(3500));
        const double idle = residentMegabytes(vorlix.process.pid());
        const std::optional<double> after = residentMegabytesAfter(state, home, vorlix, int(state.range(0)));
        if (!after)
            return;
        state.counters["idleMB"] = idle;
        state.counters["afterMB"] = *after;
        state.counters["overIdleMB"] = *after - idle;
        state.counters["restS"] = double(restAfterCaptures().count()) / 1000;
    }
}
BENCHMARK(BM_ResidentMemoryAfterCaptures)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// VORLIX_BENCH_SOAK_CAPTURES full-screen captures with the quick preview: the resident
// memory after a rest that follows the first 100 ("after100MB") and the last ("afterAllMB").
void BM_SoakCaptures(benchmark::State& state)
{
    const int captures = qEnvironmentVariableIntValue("VORLIX_BENCH_SOAK_CAPTURES");
    if (captures < 100) {
        state.SkipWithError("set VORLIX_BENCH_SOAK_CAPTURES to 100 or more to soak");
        return;
    }
    const PhotoOnScreen photo;
    for (auto _ : state) {
        Home home("afterCapture=quickPreview\n");
        Running vorlix(home);
        if (!vorlix.iconShownElseSkip(state))
            return;
        const std::optional<double> after100 = residentMegabytesAfter(state, home, vorlix, 100);
        const std::optional<double> afterAll =
            after100 ? residentMegabytesAfter(state, home, vorlix, captures - 100) : std::nullopt;
        if (!afterAll)
            return;
        state.counters["after100MB"] = *after100;
        state.counters["afterAllMB"] = *afterAll;
        state.counters["growthMB"] = *afterAll - *after100;
    }
}
BENCHMARK(BM_SoakCaptures)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// "vorlix://capture/screen" handed over by a second start: from pressing Return on the
// confirmation ("Cattura" is its default button) until the PNG is complete in the history
// folder. The counter "untilConfirmationMs" is the time from the second start to the
// confirmation shown.
void BM_URLCaptureScreenUntilHistoryPng(benchmark::State& state)
{
    Home home("afterCapture=quickPreview\n");
    Running vorlix(home);
    if (!vorlix.iconShownElseSkip(state))
        return;
    const WindowWatch watch;
    double confirmationTotal = 0;
    int confirmations = 0;
    for (auto _ : state) {
        // URL commands are admitted at most once a second.
        processEventsFor(std::chrono::milliseconds(1100));
        const QSet<QString> known = shotsIn(home.historyFolder());
        const std::set<std::uint32_t> before = watch.shownWindowsOf(vorlix.process.pid());
        QElapsedTimer toConfirmation;
        toConfirmation.start();
        QProcess second;
        second.setProcessEnvironment(home.processEnvironment());
        second.start(QStringLiteral(VORLIX_EXECUTABLE), {QStringLiteral("vorlix://capture/screen")});
        const bool confirmation = waitUntil(
            [&] {
                for (std::uint32_t window : watch.shownWindowsOf(vorlix.process.pid()))
                    if (!before.contains(window))
                        return true;
                return false;
            },
            generous);
        second.waitForFinished(5000);
        if (!confirmation) {
            state.SkipWithError("the confirmation never showed");
            return;
        }
        confirmationTotal += msSince(toConfirmation);
        ++confirmations;
        // Give the dialog the keyboard focus the window manager hands it.
        processEventsFor(std::chrono::milliseconds(300));
        QElapsedTimer clock;
        clock.start();
        if (!sendKeys(QStringLiteral("Return")) ||
            !waitUntil([&] { return !newShots(home.historyFolder(), known).isEmpty(); }, generous)) {
            state.SkipWithError("no shot in the history folder");
            return;
        }
        state.SetIterationTime(msSince(clock) / 1000);
        processEventsFor(std::chrono::milliseconds(300));
    }
    if (confirmations > 0)
        state.counters["untilConfirmationMs"] = confirmationTotal / confirmations;
}
BENCHMARK(BM_URLCaptureScreenUntilHistoryPng)->Unit(benchmark::kMillisecond)->UseManualTime();

// A 16384 x 16384 picture and a 5120 x 40000 page (Arg 0 and 1), and beside them a shot
// of the whole desktop the program runs on (Arg 2), handed to the running program by a
// later start, until its editor shows and two seconds after: the time is the longest the
// program left the window manager's pings unanswered (InterfaceProbe); held_ms and busy_ms
// the longest its interface thread told it was held and busy (InterfaceWatch through
// VORLIX_INTERFACE_LOG; 0 for a build without it); peak_mb its resident peak above idle.
// The goal is 200 ms at most, whatever the picture's size. The editor's window opens
// about as large as the desktop for the large pictures and for the desktop's shot alike,
// so the shot tells what the window's first showing costs on that desktop.
void BM_BringInALargePicture(benchmark::State& state)
{
    static QTemporaryDir pictures;
    const std::array sizes{QSize(16384, 16384), QSize(5120, 40000), QSize(programDesktop.width, programDesktop.height)};
    const QSize size = sizes.at(state.range(0));
    const QString picture = pictures.filePath(QStringLiteral("grande-%1.png").arg(state.range(0)));
    if (!QFile::exists(picture) && !writeLargePicture(picture, size)) {
        state.SkipWithError("the picture could not be written");
        return;
    }
    double held = 0;
    double busy = 0;
    double peak = 0;
    for (auto _ : state) {
        Home home("");
        const QString log = home.dir.filePath(QStringLiteral("interface.log"));
        Running vorlix(home, {"VORLIX_INTERFACE_LOG=" + log.toStdString()});
        if (!vorlix.iconShownElseSkip(state))
            return;
        const WindowWatch watch;
        const std::set<std::uint32_t> before = watch.shownWindowsOf(vorlix.process.pid());
        const double idle = residentMiB(vorlix.process.pid());
        InterfaceProbe probe(vorlix.process.pid(), *vorlix.icon);
        probe.start();
        const long long from =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        QProcess second;
        second.setProcessEnvironment(home.processEnvironment());
        second.start(QStringLiteral(VORLIX_EXECUTABLE), {picture});
        second.waitForFinished(10000);
        const bool shown = waitUntil(
            [&] {
                for (std::uint32_t window : watch.shownWindowsOf(vorlix.process.pid()))
                    if (!before.contains(window))
                        return true;
                return false;
            },
            std::chrono::seconds(60));
        processEventsFor(std::chrono::seconds(2));
        waitUntil([&] { return probe.answering(); }, std::chrono::seconds(60));
        const InterfaceProbe::Figures figures = probe.stop();
        if (!shown) {
            state.SkipWithError("the editor never showed");
            return;
        }
        std::ifstream answers(log.toStdString());
        long long asked = 0;
        long long answered = 0;
        long long heldUs = 0;
        long long busyUs = 0;
        while (answers >> asked >> answered >> heldUs >> busyUs)
            if (asked >= from) {
                held = std::max(held, double(heldUs) / 1000);
                busy = std::max(busy, double(busyUs) / 1000);
            }
        peak = std::max(peak, figures.peakMiB - idle);
        state.SetIterationTime(double(figures.longestWait.count()) / 1000);
    }
    state.counters["held_ms"] = held;
    state.counters["busy_ms"] = busy;
    state.counters["peak_mb"] = peak;
}
BENCHMARK(BM_BringInALargePicture)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace
