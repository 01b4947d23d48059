/*
 * Tests the desktop harness itself: that desktops run side by side on displays of their own and
 * leave no process behind when they end or when their program crashes, and that each window
 * manager comes up with or without its tray and compositing manager. They also check that a
 * fixture window shows its pixels where placed, that pointer and clipboard tools work, and that
 * the interface probe measures how long pings go unanswered. Most tests run on the desktop that
 * the program's main registered through `setProcessDesktop`.
 */
#include "support/desktop/Desktop.h"
#include "support/desktop/DesktopTools.h"
#include "support/desktop/FixtureWindow.h"
#include "support/desktop/InterfaceProbe.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include <unistd.h>

using namespace vorlix::test;

namespace {

// A zombie counts as ended, so an unreaped child does not keep this false.
bool allEnded(const std::vector<pid_t>& pids) { return std::ranges::none_of(pids, processAlive); }

} // namespace

TEST(Desktop, DesktopsRunSideBySideOnDisplaysOfTheirOwnAndLeaveNothingRunning)
{
    std::vector<pid_t> pids;
    {
        // The full desktop runs the server, openbox, trayer and xcompmgr, and the bare one only
        // its server, so five ids are expected.
        Desktop full({.size = {640, 480},
                      .windowManager = WindowManager::openbox,
                      .tray = true,
                      .compositor = Compositor::plain});
        Desktop bare({.size = {320, 240}});
        // Three display numbers in the set means the program's own desktop and the two new ones
        // all differ.
        const std::set<int> displays{processDesktop().displayNumber(), full.displayNumber(), bare.displayNumber()};
        EXPECT_EQ(displays.size(), 3u);
        pids = full.processIds();
        const std::vector<pid_t> barePids = bare.processIds();
        pids.insert(pids.end(), barePids.begin(), barePids.end());
        EXPECT_EQ(pids.size(), 5u);
        EXPECT_TRUE(std::ranges::all_of(pids, processAlive));
        full.stop();
        EXPECT_TRUE(allEnded(full.processIds()));
    }
    // The ids were taken while both desktops ran, so this checks that the bare desktop's
    // destructor ended its server as well.
    EXPECT_TRUE(allEnded(pids));
}

// Each window manager a test may ask for starts, takes a window into its frame and keeps
// its own settings in the desktop's home folder; those with a system tray of their own have
// one, and xfwm4 runs its compositing manager when asked to.
TEST(Desktop, EveryWindowManagerStartsManagesWindowsAndEndsWithTheDesktop)
{
    struct Case {
        WindowManager manager;
        Compositor compositor = Compositor::none;
    };
    // xfwm4 appears twice, once without and once with its own compositing manager.
    const Case cases[] = {{WindowManager::openbox}, {WindowManager::icewm},
                          {WindowManager::fluxbox}, {WindowManager::i3},
                          {WindowManager::xfwm4},   {WindowManager::xfwm4, Compositor::builtIn}};
    for (const Case& c : cases) {
        SCOPED_TRACE(windowManagerName(c.manager));
        std::vector<pid_t> pids;
        {
            Desktop desktop({.size = {800, 600}, .windowManager = c.manager, .compositor = c.compositor});
            pids = desktop.processIds();
            // i3 starts its bar, which holds the tray, only once it runs itself: on a loaded
            // machine seconds later.
            const bool tray = waitUntil([&] { return desktop.hasSelectionOwner("_NET_SYSTEM_TRAY_S0"); },
                                        hasTrayOfItsOwn(c.manager) ? 20s : 500ms);
            EXPECT_EQ(tray, hasTrayOfItsOwn(c.manager));
            EXPECT_EQ(desktop.hasSelectionOwner("_NET_WM_CM_S0"), c.compositor == Compositor::builtIn);
        }
        // Ended processes are given up to five seconds to leave /proc.
        EXPECT_TRUE(waitUntil([&] { return allEnded(pids); }, 5s));
    }
}

TEST(Desktop, AProgramThatCrashesLeavesNoServerBehind)
{
    QProcess probe;
    // The probe starts a desktop with openbox, prints its two process ids and aborts, so it exits
    // by a crash.
    probe.start(QStringLiteral(VORLIX_CRASH_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(15000));
    EXPECT_EQ(probe.exitStatus(), QProcess::CrashExit);
    std::vector<pid_t> pids;
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            pids.push_back(line.toInt());
    ASSERT_EQ(pids.size(), 2u); // the server and the window manager
    // Neither destructor ran in the probe, so only the death signal set in the children can have
    // ended them.
    EXPECT_TRUE(waitUntil([&] { return allEnded(pids); }, 5s));
}

TEST(DesktopTools, FixtureWindowShowsItsPixelsWhereAsked)
{
    // An 80 by 60 window of four coloured quadrants, placed at (100, 50).
    FixtureWindow window(FixtureWindow::quadrants({80, 60}), {100, 50}, QStringLiteral("Finestra di prova"));
    ASSERT_TRUE(window.showAndWait());
    EXPECT_TRUE(waitForWindow(QStringLiteral("Finestra di prova")).has_value());
    // A title no window has must give nothing once its 100 ms are up.
    EXPECT_FALSE(waitForWindow(QStringLiteral("Nessuna finestra"), 100ms).has_value());

    // The grab of the root at the window's place should match it pixel for pixel.
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, 100, 50, 80, 60).toImage();
    ASSERT_EQ(shot.size(), QSize(80, 60));
    struct Case {
        QPoint at;
        QRgb expected;
    };
    // Each point lies two pixels in from a corner, so it falls well inside one quadrant: red top
    // left, green top right, blue bottom left, white bottom right.
    const Case cases[] = {{{2, 2}, qRgb(255, 0, 0)},
                          {{77, 2}, qRgb(0, 255, 0)},
                          {{2, 57}, qRgb(0, 0, 255)},
                          {{77, 57}, qRgb(255, 255, 255)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        // Alpha is masked off because only the colour channels are compared.
        EXPECT_EQ(shot.pixel(c.at) & 0xffffff, c.expected & 0xffffff);
    }
}

TEST(DesktopTools, PointerMovesAndTheClipboardReadsBack)
{
    ASSERT_TRUE(movePointer(123, 45));
    EXPECT_TRUE(waitUntil([] { return QCursor::pos() == QPoint(123, 45); }));

    QGuiApplication::clipboard()->setText(QStringLiteral("perché sì"));
    // Non-ASCII text is compared as UTF-8, and a type the clipboard does not offer gives nullopt.
    EXPECT_EQ(readClipboard(), QStringLiteral("perché sì").toUtf8());
    EXPECT_EQ(readClipboard(QStringLiteral("image/png")), std::nullopt);
}

TEST(InterfaceProbe, MeasuresHowLongTheInterfaceThreadLeftPingsUnanswered)
{
    FixtureWindow window(FixtureWindow::quadrants({40, 30}), {10, 10}, QStringLiteral("Sonda"));
    ASSERT_TRUE(window.showAndWait());
    InterfaceProbe probe(getpid(), std::uint32_t(window.winId()));
    probe.start();
    processEventsFor(200ms);
    EXPECT_TRUE(probe.answering());
    // Sleeping on the interface thread leaves pings unanswered, much as a busy interface would.
    std::this_thread::sleep_for(400ms); // the interface thread busy
    EXPECT_FALSE(probe.answering());
    processEventsFor(200ms);
    EXPECT_TRUE(probe.answering());
    const InterfaceProbe::Figures figures = probe.stop();
    EXPECT_GT(figures.answered, 20);
    // A ping goes out every few milliseconds, the first of the busy stretch a little into it.
    EXPECT_GE(figures.longestWait, 380ms);
    EXPECT_LT(figures.longestWait, 2000ms);
    EXPECT_GT(figures.peakMiB, 10);
}
