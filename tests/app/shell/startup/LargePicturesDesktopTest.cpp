// Pictures as large as the limits allow in the running program: a 16384 × 16384 picture and
// a page of a long scrolling capture, 5120 × 40000. Brought in by a later start, in a
// project and pasted as image data, drawn on, hovered with every tool, zoomed across the
// whole range, cropped and the crop undone, and copied, the program keeps answering and
// takes little more memory than the decoded picture itself; the copy holds the picture's
// pixels exactly.
//
// How long the program leaves itself unanswering is what its interface thread tells of
// itself (InterfaceWatch, which the program starts for VORLIX_INTERFACE_LOG): the time
// the thread was busy, which other programs' load does not lengthen, is held to the goal
// of 200 ms; the time it was busy or waited (less its waits for a processor) is held to the
// goal with 200 ms to spare, as an X server as loaded as the machine answers late. The
// window manager's pings are timed too, for the figures.

#include "app/editor/tools/Tool.h"
#include "app/shell/startup/VorlixInUse.h"
#include "app/support/InterfaceWatch.h"

#include "support/LargePicture.h"
#include "support/desktop/InterfaceProbe.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

using namespace vorlix;
using namespace vorlix::test;

namespace {

using Clock = InterfaceWatch::Clock;

// An answer within 200 ms.
constexpr std::chrono::milliseconds goal{200};
constexpr std::chrono::milliseconds slowServerMargin{200};
// Above the decoded picture: its previews, a copy's bands and what the program holds idle.
constexpr double allowedAboveDecodedMiB = 150;

double decodedMiB(QSize size) { return double(size.width()) * size.height() * 4 / (1 << 20); }

// The longest of the program's answers to questions asked between two times.
struct Longest {
    std::chrono::microseconds held{0};
    std::chrono::microseconds busy{0};
};

// What the program's interface thread wrote of its answers to the log at `path`.
std::vector<InterfaceWatch::Answer> answers(const QString& path)
{
    QFile file(path);
    std::vector<InterfaceWatch::Answer> read;
    if (!file.open(QIODevice::ReadOnly))
        return read;
    while (!file.atEnd())
        if (std::optional<InterfaceWatch::Answer> answer = InterfaceWatch::parse(file.readLine()))
            read.push_back(*answer);
    return read;
}

void report(const std::string& what, const Longest& longest, const InterfaceProbe::Figures& figures, double idleMiB)
{
    std::printf("[figures] %s: interface thread held %lld ms, busy %lld ms; longest ping %lld ms of %d; "
                "peak %+.0f MiB over idle %.0f MiB\n",
                what.c_str(), static_cast<long long>(longest.held.count() / 1000),
                static_cast<long long>(longest.busy.count() / 1000),
                static_cast<long long>(figures.longestWait.count()), figures.answered, figures.peakMiB - idleMiB,
                idleMiB);
}

struct LargePictures : VorlixInUse {
    QString interfaceLog = home.filePath(QStringLiteral("interface.log"));

    // The program idle in the tray, its start-up work done, telling how its interface
    // thread answers.
    ChildProcess startIdle()
    {
        ChildProcess app = startProgram({"VORLIX_INTERFACE_LOG=" + interfaceLog.toStdString()});
        const TrayProbe tray;
        EXPECT_TRUE(waitUntil([&] { return tray.embeddedIconOf(app.pid()).has_value(); }, 10s)) << log().data();
        icon = tray.embeddedIconOf(app.pid()).value_or(0);
        processEventsFor(2500ms);
        return app;
    }

    // The longest answers to questions asked since `from`, once every question asked until
    // now has been answered.
    Longest longestSince(Clock::time_point from) const
    {
        const Clock::time_point until = Clock::now();
        Longest longest;
        EXPECT_TRUE(waitUntil(
            [&] {
                const std::vector<InterfaceWatch::Answer> read = answers(interfaceLog);
                return std::ranges::any_of(read, [&](const InterfaceWatch::Answer& a) { return a.asked > until; });
            },
            60s))
            << "the program stopped answering";
        for (const InterfaceWatch::Answer& answer : answers(interfaceLog))
            if (answer.asked >= from && answer.asked <= until) {
                longest.held = std::max(longest.held, answer.held);
                longest.busy = std::max(longest.busy, answer.busy);
            }
        return longest;
    }

    // Runs `act` as a phase of its own, so that the figures say where time goes: the
    // program answers within the goal throughout, and takes no more memory than the
    // decoded picture and its allowance.
    void phase(const ChildProcess& app, const std::string& name, double idleMiB, double decoded,
               const std::function<void()>& act)
    {
        InterfaceProbe probe(app.pid(), icon);
        probe.start();
        const Clock::time_point from = Clock::now();
        act();
        EXPECT_TRUE(waitUntil([&] { return probe.answering(); }, 60s));
        const Longest longest = longestSince(from);
        const InterfaceProbe::Figures figures = probe.stop();
        report(name, longest, figures, idleMiB);
        EXPECT_LT(longest.busy, goal) << name;
        EXPECT_LT(longest.held, goal + slowServerMargin) << name;
        EXPECT_LT(figures.peakMiB - idleMiB, decoded + allowedAboveDecodedMiB) << name;
    }

    QString writePicture(const QString& name, QSize size) const
    {
        const QString path = files.filePath(name);
        EXPECT_TRUE(writeLargePicture(path, size));
        return path;
    }

    // The editor window whose title matches, once it shows.
    static QString editorWindow(const QString& titlePattern = editorTitlePattern)
    {
        QString editor;
        waitUntil(
            [&] {
                editor = visibleWindows({QStringLiteral("--name"), titlePattern}).value(0);
                return !editor.isEmpty();
            },
            20s);
        return editor;
    }

    // Whether the editor's middle shows the picture, whose marks tint it blue, rather than
    // the place kept for it while it is decoded.
    static bool showsPicture(const QString& editor)
    {
        const std::optional<QRect> place = windowGeometry(editor);
        if (!place)
            return false;
        const QRect middle = QRect(0, 0, 400, 400).translated(place->center() - QPoint(200, 200)).intersected(screen());
        const QImage shown = screenPixels(middle);
        int tinted = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb pixel = shown.pixel(x, y);
                tinted += qBlue(pixel) - qRed(pixel) > 12;
            }
        return tinted > 3000;
    }

    // The whole picture copied, as another program reads it; null when none came.
    static QImage copiedPicture()
    {
        QImage copied;
        waitUntil(
            [&] {
                const ToolResult result =
                    runTool(QStringLiteral("xclip"),
                            {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"),
                             QStringLiteral("-t"), QStringLiteral("image/png")},
                            120s);
                copied = result.exitCode == 0 ? ImageCoding::decode(result.output) : QImage();
                return !copied.isNull();
            },
            120s);
        return copied;
    }

    // Draws a rectangle over the editor's middle, then moves the pointer over it with every
    // tool, each chosen by its key.
    static void drawAndHover(const QString& editor)
    {
        const std::optional<QRect> place = windowGeometry(editor);
        ASSERT_TRUE(place);
        const QPoint middle = place->center();
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), editor});
        ASSERT_TRUE(sendKeys(QStringLiteral("r")));
        ASSERT_TRUE(drag(middle - QPoint(60, 40), middle + QPoint(60, 40)));
        for (const ToolRow& tool : tools::rows) {
            SCOPED_TRACE(tool.name);
            ASSERT_TRUE(sendKeys(QString(QChar(tool.key))));
            for (int step = 0; step < 8; ++step) {
                movePointer(middle.x() - 150 + 40 * step, middle.y() - 100 + 25 * step);
                processEventsFor(50ms);
            }
            // Out of the session a tool may have begun (a crop, a cut-out).
            ASSERT_TRUE(sendKeys(QStringLiteral("Escape")));
        }
    }

    // The whole range of magnifications, step by step, in and out, then back to fitting.
    static void zoomAcrossTheRange()
    {
        for (const char* keys : {"ctrl+9", "ctrl+0", "ctrl+9"}) {
            ASSERT_TRUE(sendKeys(QString::fromLatin1(keys)));
            processEventsFor(100ms);
        }
        // From the smallest fit (5 %) to the largest (800 %), at 1.25 a step.
        constexpr int steps = 24;
        for (const char* keys : {"ctrl+plus", "ctrl+minus"})
            for (int step = 0; step < steps; ++step) {
                ASSERT_TRUE(sendKeys(QString::fromLatin1(keys)));
                processEventsFor(100ms);
            }
        ASSERT_TRUE(sendKeys(QStringLiteral("ctrl+9")));
    }

    // The two rectangles drawn undone, then a crop of the middle of the picture at full
    // size, the picture it leaves copied as another program reads it, and the crop undone;
    // the size of the picture the crop left.
    static QSize croppedAndUndone(const QString& editor)
    {
        const std::optional<QRect> place = windowGeometry(editor);
        if (!place)
            return {};
        const QPoint middle = place->center();
        for (const char* keys : {"Escape", "ctrl+z", "ctrl+z"})
            EXPECT_TRUE(sendKeys(QString::fromLatin1(keys)));
        // At full size the picture fills the view: the crop is drawn within it.
        EXPECT_TRUE(sendKeys(QStringLiteral("ctrl+0")));
        EXPECT_TRUE(sendKeys(QStringLiteral("c")));
        processEventsFor(300ms);
        EXPECT_TRUE(drag(middle - QPoint(80, 60), middle + QPoint(80, 60)));
        EXPECT_TRUE(sendKeys(QStringLiteral("Return")));
        EXPECT_TRUE(sendKeys(QStringLiteral("Escape")));
        EXPECT_TRUE(sendKeys(QStringLiteral("ctrl+shift+c")));
        const QSize cropped = copiedPicture().size();
        EXPECT_TRUE(sendKeys(QStringLiteral("ctrl+z")));
        EXPECT_TRUE(waitUntil([&] { return showsPicture(editor); }, 60s)) << "the picture never shows again";
        return cropped;
    }

    std::uint32_t icon = 0;
};

} // namespace

// Each picture opened by a later start, drawn on and hovered with every tool while it is
// decoded and once it shows, zoomed across the whole range, its drawing undone, cropped and
// the crop undone, and copied: the copy is the picture itself.
TEST_F(LargePictures, OpenedDrawnOnHoveredZoomedCroppedAndCopiedWhileTheProgramAnswers)
{
    for (const QSize size : {QSize(16384, 16384), QSize(5120, 40000)}) {
        const std::string what = std::to_string(size.width()) + " x " + std::to_string(size.height());
        SCOPED_TRACE(what);
        const QString path = writePicture(QStringLiteral("grande.png"), size);
        ChildProcess app = startIdle();
        const double idle = residentMiB(app.pid());
        const auto measured = [&](const std::string& name, const std::function<void()>& act) {
            phase(app, what + " " + name, idle, decodedMiB(size), act);
        };

        QString editor;
        measured("opened, drawn on and hovered while decoded", [&] {
            startLater({path});
            editor = editorWindow();
            ASSERT_FALSE(editor.isEmpty()) << log().data();
            drawAndHover(editor);
            EXPECT_TRUE(waitUntil([&] { return showsPicture(editor); }, 120s)) << "the picture never shows";
        });
        measured("drawn on and hovered", [&] { drawAndHover(editor); });
        measured("zoomed in and out", [&] { zoomAcrossTheRange(); });
        QSize cropped;
        measured("drawing undone, cropped and the crop undone", [&] { cropped = croppedAndUndone(editor); });
        EXPECT_FALSE(cropped.isEmpty());
        EXPECT_LT(qint64(cropped.width()) * cropped.height(), qint64(size.width()) * size.height() / 4);
        QImage copied;
        measured("copied", [&] {
            ASSERT_TRUE(sendKeys(QStringLiteral("ctrl+c")));
            copied = copiedPicture();
        });

        ASSERT_EQ(copied.size(), size);
        EXPECT_EQ(pixelsOtherThanTheLargePicture(copied.convertToFormat(QImage::Format_RGB32)), 0);
        EXPECT_TRUE(app.isRunning());
    }
}

// The 16384 × 16384 picture in a project handed over by a later start, and pasted as image
// data into an editor: each shows while the program answers.
TEST_F(LargePictures, BroughtInInAProjectAndPastedWhileTheProgramAnswers)
{
    const QSize size(16384, 16384);
    const QString path = writePicture(QStringLiteral("grande.png"), size);
    const QByteArray picture = contents(path);
    const QString project = writeProject(QStringLiteral("grande.vorlix"), picture, size);
    const QString small = files.filePath(QStringLiteral("piccola.png"));
    {
        QFile file(small);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(quadrantsPng());
    }
    ChildProcess app = startIdle();
    const double idle = residentMiB(app.pid());

    phase(app, "16384 x 16384 in a project", idle, decodedMiB(size), [&] {
        startLater({project});
        const QString editor = editorWindow(QStringLiteral("^grande"));
        ASSERT_FALSE(editor.isEmpty()) << log().data();
        EXPECT_TRUE(waitUntil([&] { return showsPicture(editor); }, 120s)) << "the project's picture never shows";
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowclose"), editor});
        ASSERT_TRUE(waitUntil([&] { return !editorShown(); }, 10s));
    });

    startLater({small});
    const QString editor = editorWindow();
    ASSERT_FALSE(editor.isEmpty()) << log().data();
    const ClipboardHolder clipboard(QStringLiteral("image/png"), picture);
    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), editor});
    processEventsFor(1s);
    phase(app, "16384 x 16384 pasted as image data", residentMiB(app.pid()), decodedMiB(size), [&] {
        ASSERT_TRUE(sendKeys(QStringLiteral("ctrl+v")));
        EXPECT_TRUE(waitUntil([&] { return showsPicture(editor); }, 120s)) << "the pasted picture never shows";
    });
    EXPECT_TRUE(app.isRunning());
}
