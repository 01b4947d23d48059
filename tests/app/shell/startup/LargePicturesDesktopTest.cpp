// Pictures as large as the limits allow in the running program: a 16384 × 16384 picture and
// a page of a long scrolling capture, 5120 × 40000. Brought in by a later start, in a
// project and pasted as image data, drawn on, hovered with the tools that read the picture
// under the pointer and copied, the program keeps answering the window manager's pings
// and takes little more memory than the decoded picture itself; the copy holds the
// picture's pixels exactly.

#include "app/shell/startup/VorlixInUse.h"

#include "support/LargePicture.h"
#include "support/desktop/InterfaceProbe.h"

#include <cstdio>
#include <functional>
#include <string>

using namespace vorlix;
using namespace vorlix::test;

namespace {

// The goal is an answer within 200 ms; the bound leaves room for a loaded machine of two
// processors, while the faults it guards against stalled for seconds.
constexpr auto longestAllowedWait = std::chrono::milliseconds(1000);
// Above the decoded picture: its previews, a copy's bands and what the program holds idle.
constexpr double allowedAboveDecodedMiB = 150;

double decodedMiB(QSize size) { return double(size.width()) * size.height() * 4 / (1 << 20); }

void report(const std::string& what, const InterfaceProbe::Figures& figures, double idleMiB)
{
    std::printf("[figures] %s: longest wait %lld ms, %d pings, peak %+.0f MiB over idle %.0f MiB\n", what.c_str(),
                static_cast<long long>(figures.longestWait.count()), figures.answered, figures.peakMiB - idleMiB,
                idleMiB);
}

struct LargePictures : VorlixInUse {
    // The program idle in the tray, its start-up work done.
    ChildProcess startIdle()
    {
        ChildProcess app = startFirst();
        icon = TrayProbe().embeddedIconOf(app.pid()).value_or(0);
        processEventsFor(2500ms);
        return app;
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

    // Draws a rectangle over the editor's middle, then moves the pointer over it with each
    // tool that reads the picture or the shapes under it, a second each.
    static void drawAndHover(const QString& editor)
    {
        const std::optional<QRect> place = windowGeometry(editor);
        ASSERT_TRUE(place);
        const QPoint middle = place->center();
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), editor});
        ASSERT_TRUE(sendKeys(QStringLiteral("r")));
        ASSERT_TRUE(drag(middle - QPoint(60, 40), middle + QPoint(60, 40)));
        for (const char* tool : {"i", "m", "r", "v"}) {
            ASSERT_TRUE(sendKeys(QString::fromLatin1(tool)));
            for (int step = 0; step < 20; ++step) {
                movePointer(middle.x() - 150 + 15 * step, middle.y() - 100 + 10 * step);
                processEventsFor(50ms);
            }
        }
    }

    std::uint32_t icon = 0;
};

} // namespace

// Each picture opened by a later start, drawn on and hovered with each tool while it is
// decoded and once it shows, and copied, the drawing undone first so that the copy is the
// picture itself.
TEST_F(LargePictures, OpenedDrawnOnHoveredAndCopiedWhileTheProgramAnswers)
{
    for (const QSize size : {QSize(16384, 16384), QSize(5120, 40000)}) {
        const std::string what = std::to_string(size.width()) + " x " + std::to_string(size.height());
        SCOPED_TRACE(what);
        const QString path = writePicture(QStringLiteral("grande.png"), size);
        ChildProcess app = startIdle();
        const double idle = residentMiB(app.pid());
        // Each phase timed and measured on its own, so that the figures say where time goes.
        const auto phase = [&](const std::string& name, const std::function<void()>& act) {
            InterfaceProbe probe(app.pid(), icon);
            probe.start();
            act();
            EXPECT_TRUE(waitUntil([&] { return probe.answering(); }, 60s));
            const InterfaceProbe::Figures figures = probe.stop();
            report(what + " " + name, figures, idle);
            EXPECT_LT(figures.longestWait, longestAllowedWait) << name;
            EXPECT_LT(figures.peakMiB - idle, decodedMiB(size) + allowedAboveDecodedMiB) << name;
        };

        QString editor;
        phase("opened, drawn on and hovered while decoded", [&] {
            startLater({path});
            editor = editorWindow();
            ASSERT_FALSE(editor.isEmpty()) << log().data();
            drawAndHover(editor);
            EXPECT_TRUE(waitUntil([&] { return showsPicture(editor); }, 120s)) << "the picture never shows";
        });
        phase("drawn on and hovered", [&] { drawAndHover(editor); });
        QImage copied;
        phase("copied", [&] {
            ASSERT_TRUE(sendKeys(QStringLiteral("Escape")));
            ASSERT_TRUE(sendKeys(QStringLiteral("ctrl+z")));
            ASSERT_TRUE(sendKeys(QStringLiteral("ctrl+z")));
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

    {
        InterfaceProbe probe(app.pid(), icon);
        probe.start();
        startLater({project});
        const QString editor = editorWindow(QStringLiteral("^grande"));
        ASSERT_FALSE(editor.isEmpty()) << log().data();
        EXPECT_TRUE(waitUntil([&] { return showsPicture(editor); }, 120s)) << "the project's picture never shows";
        const InterfaceProbe::Figures figures = probe.stop();
        report("16384 x 16384 in a project", figures, idle);
        EXPECT_LT(figures.longestWait, longestAllowedWait);
        EXPECT_LT(figures.peakMiB - idle, decodedMiB(size) + allowedAboveDecodedMiB);
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowclose"), editor});
        ASSERT_TRUE(waitUntil([&] { return !editorShown(); }, 10s));
    }

    startLater({small});
    const QString editor = editorWindow();
    ASSERT_FALSE(editor.isEmpty()) << log().data();
    const ClipboardHolder clipboard(QStringLiteral("image/png"), picture);
    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), editor});
    processEventsFor(1s);
    const double before = residentMiB(app.pid());
    InterfaceProbe probe(app.pid(), icon);
    probe.start();
    ASSERT_TRUE(sendKeys(QStringLiteral("ctrl+v")));
    EXPECT_TRUE(waitUntil([&] { return showsPicture(editor); }, 120s)) << "the pasted picture never shows";
    const InterfaceProbe::Figures figures = probe.stop();
    report("16384 x 16384 pasted as image data", figures, before);
    EXPECT_LT(figures.longestWait, longestAllowedWait);
    EXPECT_TRUE(app.isRunning());
}
