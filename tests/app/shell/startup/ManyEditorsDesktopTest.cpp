// Many pictures handed over at once by a later start, on a desktop whose window manager
// answers late, as a busy one does: the program keeps answering the window manager's pings
// while it opens an editor for each, and once the window manager has caught up every
// editor's frame, title bar included, lies whole on the screen.

#include "app/shell/startup/VorlixInUse.h"

#include "support/desktop/InterfaceProbe.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

using namespace vorlix;
using namespace vorlix::test;

namespace {

// The goal is an answer within 200 ms; the bound leaves room for a loaded machine, where
// building and first painting one editor window alone may take a few hundred, while the
// fault it guards against stalled for seconds.
constexpr auto longestAllowedWait = std::chrono::milliseconds(1000);

} // namespace

TEST_F(VorlixInUse, ManyPicturesHandedOverWhileTheWindowManagerIsBusyLeaveTheProgramAnswering)
{
    ChildProcess app = startFirst();
    const std::optional<std::uint32_t> icon = TrayProbe().embeddedIconOf(app.pid());
    ASSERT_TRUE(icon.has_value());

    // As many as a later start hands over, of sizes from a strip to one wider than the screen.
    const QSize sizes[] = {{1000, 700}, {640, 360}, {300, 52}, {1400, 500}};
    QStringList pictures;
    for (int n = 0; n < 64; ++n) {
        const QString file = files.filePath(QStringLiteral("foto-%1.png").arg(n));
        ASSERT_TRUE(FixtureWindow::quadrants(sizes[n % std::size(sizes)]).save(file));
        pictures << file;
    }

    InterfaceProbe probe(app.pid(), *icon);
    probe.start();
    // The window manager busy for a while from the moment the pictures arrive: what the
    // program asks of it meanwhile is answered only then.
    processDesktop().holdWindowManager(true);
    startLater(pictures);
    processEventsFor(2s);
    processDesktop().holdWindowManager(false);

    QStringList editors;
    EXPECT_TRUE(waitUntil(
        [&] {
            editors = visibleWindows({QStringLiteral("--name"), editorTitlePattern});
            return editors.size() == pictures.size();
        },
        60s))
        << editors.size() << " editors\n"
        << log().data();
    const InterfaceProbe::Figures figures = probe.stop();
    std::printf("[figures] %d editors opened with the window manager held 2 s: longest wait for a ping %lld ms\n",
                int(editors.size()), static_cast<long long>(figures.longestWait.count()));
    EXPECT_GT(figures.answered, 0);
    EXPECT_LT(figures.longestWait, longestAllowedWait);

    // Once the window manager has put each where it was asked to go.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    std::vector<std::optional<QRect>> frames;
    const auto allFrames = [&] {
        std::vector<std::optional<QRect>> now;
        for (const QString& editor : editors)
            now.push_back(frameOnScreen(editor));
        return now;
    };
    waitUntil(
        [&] {
            const std::vector<std::optional<QRect>> before = frames;
            processEventsFor(300ms);
            frames = allFrames();
            return frames == before;
        },
        20s);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        ASSERT_TRUE(frames[i].has_value()) << editors[int(i)].toStdString();
        EXPECT_TRUE(area.contains(*frames[i]))
            << "the frame of " << editors[int(i)].toStdString() << " at " << frames[i]->x() << "," << frames[i]->y()
            << " " << frames[i]->width() << "×" << frames[i]->height();
    }
    EXPECT_TRUE(app.isRunning());
}
