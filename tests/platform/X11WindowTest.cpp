// Windows under a window manager and a compositing manager: the stacking order front to
// back without our own windows, a window's own pixels where another covers it, client-side
// shadows cut away, pictures that keep their format's promise whatever the window holds, the
// active window with its process, and the frame the manager gives a window before it is shown.

#include "ForeignWindow.h"
#include "ScreenSourceContract.h"
#include "X11Source.h"
#include "core/imaging/FormatPromise.h"
#include "platform/Compositing.h"
#include "platform/ScreenSource.h"
#include "platform/WindowFrame.h"
#include "support/desktop/DesktopTools.h"
#include "support/desktop/FixtureWindow.h"

#include <QFile>
#include <QRasterWindow>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <map>

using namespace vorlix;
using namespace vorlix::test;

namespace {

// Counts the pixels whose red, green and blue equal the colour's, whatever the alpha; a grab of a
// fully red 200 × 150 client gives 30000.
int pixelsOf(const QImage& image, QRgb color)
{
    // Converting first lets pictures of any format, premultiplied ones included, be read and
    // compared in the same way.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            count += (rgb.pixel(x, y) & 0xffffff) == (color & 0xffffff);
    return count;
}

// Each window shown later lies in front of the ones before, so the expected order is the reverse
// of the order of showing.
TEST(X11Window, StackingListIsFrontToBackWithoutOurWindows)
{
    ForeignClient other;
    const xcb_window_t bottom = other.show(QRect(50, 50, 200, 150), Qt::red, "bottom", 4000, true);
    // Our fixture window sits between bottom and middle in the stack, yet the default list must
    // skip it and show no gap.
    FixtureWindow ours(FixtureWindow::quadrants(QSize(120, 120)), QPoint(100, 100), QStringLiteral("ours"));
    ASSERT_TRUE(ours.showAndWait());
    const xcb_window_t middle = other.show(QRect(80, 80, 200, 150), Qt::green, "middle", 4001, true);
    const xcb_window_t top = other.show(QRect(110, 110, 200, 150), Qt::blue, "top", {}, true);

    std::vector<std::uint32_t> ids;
    for (const WindowInfo& window : x11Source()->windowsFrontToBack())
        ids.push_back(window.id);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{top, middle, bottom}));

    // With middle excluded, only top and bottom remain, so index 1 is bottom with the pid 4000 it
    // was shown with.
    const std::vector<WindowInfo> withoutMiddle = x11Source()->windowsFrontToBack({middle});
    ASSERT_EQ(withoutMiddle.size(), 2u);
    EXPECT_EQ(withoutMiddle[1].pid, 4000);
    EXPECT_EQ(withoutMiddle[1].title, "bottom");
    // The frame holds the window manager's decorations around the 200 × 150 client.
    EXPECT_GT(withoutMiddle[1].frame.height(), 150);
    // The frame's x is printed only on failure, to show how far the decorations reach left of the
    // client.
    EXPECT_TRUE(withoutMiddle[1].frame.contains(QRect(50, 50, 200, 150))) << withoutMiddle[1].frame.x();
    other.destroy(top);
    other.destroy(middle);
    other.destroy(bottom);
}

// The covered client must come back whole, 200 × 150 red pixels and no blue, although cover
// overlaps it on screen.
TEST(X11Window, WindowGrabShowsItsOwnPixelsWhereCoveredAndCutsShadows)
{
    ForeignClient other;
    const xcb_window_t covered = other.show(QRect(100, 100, 200, 150), Qt::red, "covered", {}, true);
    const xcb_window_t shadowed = other.show(QRect(500, 100, 200, 150), Qt::green, "shadowed", {}, true);
    // The four cardinals are left, right, top and bottom as _GTK_FRAME_EXTENTS orders them: 10 +
    // 20 come off the width and 5 + 15 off the height, giving 170 × 130.
    other.setCardinals(shadowed, "_GTK_FRAME_EXTENTS", {10, 20, 5, 15});
    const xcb_window_t cover = other.show(QRect(150, 130, 200, 150), Qt::blue, "cover", {}, true);
    const std::unique_ptr<ScreenSource> source = x11Source();

    const WindowGrab picture = source->grabWindow(covered);
    ASSERT_TRUE(std::holds_alternative<QImage>(picture));
    EXPECT_EQ(pixelsOf(std::get<QImage>(picture), qRgb(255, 0, 0)), 200 * 150);
    EXPECT_EQ(pixelsOf(std::get<QImage>(picture), qRgb(0, 0, 255)), 0);

    const WindowGrab cut = source->grabWindow(shadowed);
    ASSERT_TRUE(std::holds_alternative<QImage>(cut));
    EXPECT_EQ(std::get<QImage>(cut).size(), QSize(200 - 30, 150 - 20));
    // Every remaining pixel is green, so the cut took the shadow's margins from the right sides
    // and left none of them in.
    EXPECT_EQ(pixelsOf(std::get<QImage>(cut), qRgb(0, 255, 0)), 170 * 130);

    other.destroy(cover);
    // Grabbing a window that no longer exists yields the gone error rather than a picture or a
    // failure of another kind.
    EXPECT_EQ(source->grabWindow(cover), WindowGrab(WindowGrabError{WindowGrabError::Kind::gone}));
    other.destroy(covered);
    other.destroy(shadowed);
}

// Windows of depth 24 whose fourth byte a client put as 0, and of depth 32 whose colour lies
// above its alpha, framed and unframed: every picture of them keeps its format's promise,
// and a depth-32 window's own pixels come back with their colour lowered to their alpha.
TEST(X11Window, EveryPictureKeepsItsFormatsPromise)
{
    ForeignClient other;
    const QImage overflowing = colourAboveAlpha(QSize(200, 150));
    const xcb_window_t put =
        other.showPicture(QRect(100, 100, 200, 150), pictureWithout0xFF(FixtureWindow::quadrants(QSize(200, 150))), 24,
                          ForeignClient::Managed::yes);
    const xcb_window_t framed =
        other.showPicture(QRect(400, 100, 200, 150), overflowing, 32, ForeignClient::Managed::yes);
    const xcb_window_t unframed =
        other.showPicture(QRect(700, 100, 200, 150), overflowing, 32, ForeignClient::Managed::no);
    const xcb_window_t plain = other.show(QRect(100, 400, 200, 150), Qt::blue, "plain", {}, true);
    FixtureWindow ours(FixtureWindow::quadrants(QSize(120, 90)), QPoint(700, 400), QStringLiteral("ours"));
    ASSERT_TRUE(ours.showAndWait());
    const std::unique_ptr<ScreenSource> source = x11Source();

    // Only the unframed depth-32 window and its area are named; the helper finds the other windows
    // and screen areas itself.
    const PicturesChecked checked =
        expectPicturesKeepTheirFormat(*source, {.windows = {unframed}, .areas = {QRect(700, 100, 200, 150)}});
    EXPECT_GE(checked.windows, 5) << "each window's own pixels, kept by the compositing manager";
    EXPECT_GE(checked.beneath, 3) << "the opaque windows, beneath nothing";

    const WindowGrab own = source->grabWindow(unframed);
    ASSERT_TRUE(std::holds_alternative<QImage>(own));
    // The expected own pixels are the same picture with FormatPromise::keep applied, which lowers
    // each colour channel to the pixel's alpha.
    QImage lowered = overflowing;
    FormatPromise::keep(lowered);
    // The grab is converted to premultiplied before comparing, so this checks the pixel values and
    // not the format the source chose.
    EXPECT_EQ(std::get<QImage>(own).convertToFormat(QImage::Format_ARGB32_Premultiplied), lowered);
    for (const xcb_window_t window : {put, framed, unframed, plain})
        other.destroy(window);
}

TEST(X11Window, ActiveWindowComesWithItsProcess)
{
    ForeignClient other;
    const xcb_window_t theirs = other.show(QRect(100, 100, 200, 150), Qt::red, "theirs", 4321, true);
    const std::unique_ptr<ScreenSource> source = x11Source();
    // xdotool's --sync waits until the window is active, so the source can be asked at once
    // without polling.
    ASSERT_EQ(runTool("xdotool", {"windowactivate", "--sync", QString::number(theirs)}).exitCode, 0);
    std::optional<WindowInfo> active = source->activeWindow();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->id, theirs);
    EXPECT_EQ(active->pid, 4321);
    EXPECT_FALSE(active->ours);

    FixtureWindow ours(FixtureWindow::quadrants(QSize(120, 120)), QPoint(400, 100), QStringLiteral("ours"));
    ASSERT_TRUE(ours.showAndWait());
    // Activating our own window is asynchronous, hence the wait; the answer must then flag it as
    // ours.
    ours.requestActivate();
    ASSERT_TRUE(waitUntil([&] {
        active = source->activeWindow();
        return active && active->id == ours.winId();
    }));
    EXPECT_TRUE(active->ours);
    other.destroy(theirs);
}

TEST(X11Window, OwnerNamesApplicationIdsAndActivationRequests)
{
    ForeignClient other;
    const xcb_window_t classed = other.show(QRect(100, 100, 200, 150), Qt::red, "classed", 4000, true);
    // The second string is the class part of WM_CLASS, and that is the owner name expected for
    // this window.
    other.setClass(classed, "editor", "Editor");
    const xcb_window_t named = other.show(QRect(100, 300, 200, 150), Qt::blue, "named", 4001, true);
    other.setClass(named, "viewer", "Viewer");
    other.setText(named, "_GTK_APPLICATION_ID", "org.example.Viewer");
    // No class: the owner is named by its process, here the one that runs this test.
    const auto parent = std::uint32_t(getppid());
    const xcb_window_t plain = other.show(QRect(300, 100, 200, 150), Qt::green, "plain", parent, true);
    const std::unique_ptr<ScreenSource> source = x11Source();

    // The kernel's comm file holds the process name with a trailing newline, which trimmed()
    // removes before it is compared.
    QFile command(QStringLiteral("/proc/%1/comm").arg(parent));
    ASSERT_TRUE(command.open(QIODevice::ReadOnly));
    const QString parentName = QString::fromLocal8Bit(command.readAll().trimmed());
    std::map<std::uint32_t, QString> owners;
    std::map<std::uint32_t, QString> applications;
    for (const WindowInfo& window : source->windowsFrontToBack()) {
        owners[window.id] = window.ownerName;
        applications[window.id] = window.applicationID;
    }
    EXPECT_EQ(owners[classed], "Editor");
    // A window without a class takes its owner name from the process of its pid, here the parent
    // of this test.
    EXPECT_EQ(owners[plain], parentName);
    EXPECT_EQ(owners[named], "Viewer");
    // The desktop file's id where the window gives one, else the class; nothing else.
    EXPECT_EQ(applications[named], "org.example.Viewer");
    EXPECT_EQ(applications[classed], "Editor");
    EXPECT_EQ(applications[plain], "");

    // Activation goes through the window manager and takes effect later, so each request is polled
    // for until the active window matches.
    for (const xcb_window_t window : {classed, plain}) {
        source->activateWindow(window);
        EXPECT_TRUE(waitUntil([&] {
            const std::optional<WindowInfo> active = source->activeWindow();
            return active && active->id == window;
        })) << window;
    }
    other.destroy(classed);
    other.destroy(named);
    other.destroy(plain);
}

} // namespace

TEST(X11Window, TheFrameIsKnownBeforeTheWindowShowsAndIsTheOneItGets)
{
    QRasterWindow window;
    window.setTitle(QStringLiteral("Cornice"));
    window.setGeometry(200, 150, 300, 200);
    // Asked, and answered a moment later without anyone waiting.
    std::optional<QMargins> told = windowFrameExtents(window);
    EXPECT_FALSE(told.has_value()) << "nobody waited for the window manager";
    // The assignment inside the lambda leaves the last answer in told, so the checks below use
    // what the window manager sent.
    ASSERT_TRUE(waitUntil([&] { return (told = windowFrameExtents(window)).has_value(); }))
        << "openbox answers _NET_REQUEST_FRAME_EXTENTS";
    // A larger top than bottom margin shows that the window manager puts a title bar above the
    // client.
    EXPECT_GT(told->top(), told->bottom()) << "a title bar";

    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isExposed(); }));
    // The margins Qt reports after mapping must equal those told before the window was shown, so a
    // window can be placed with its frame in advance.
    EXPECT_TRUE(waitUntil([&] { return window.frameMargins() == *told; }))
        << window.frameMargins().top() << " once shown, against " << told->top();
    EXPECT_EQ(windowFrameExtents(window), told) << "and read from the window itself";
}

// With a compositing manager running, the check finds it, unlike on the bare server.
TEST(X11Window, CompositingManagerIsSeenWhenItRuns) { EXPECT_TRUE(vorlix::isCompositingManagerRunning()); }
