// A window picked as a person picks it (vorlix://capture/window, a click) in the running
// program, on the window manager its test program names (fluxbox, icewm, openbox, i3 with
// the windows floating, xfwm4 with its compositing manager): the window taken is the one in
// front under the pointer as the screen stacks them, whatever order the window manager
// lists them in, as fluxbox lists them in the order they came. Another program's window
// raised over the program's editor is taken; the editor raised over another program's
// window is refused, and nothing is taken. A link's question that comes while the person
// picks lies above the picker and takes the keys: "Annulla" goes back to picking,
// "Cattura" ends the picking and takes the window that was in front.

#include "app/shell/commands/URLCommands.h"
#include "app/shell/startup/VorlixInUse.h"

#include "support/ImageFixtures.h"
#include "support/desktop/TiledWindows.h"

#include <QElapsedTimer>

#include <algorithm>
#include <optional>

using namespace vorlix;
using namespace vorlix::test;

namespace {

// Whether `shot` holds the whole of `picture` somewhere, as a window's shot holds its client
// area within the frame.
bool holds(const QImage& shot, const QImage& picture)
{
    for (int top = 0; top + picture.height() <= shot.height(); ++top)
        for (int left = 0; left + picture.width() <= shot.width(); ++left)
            if (shot.copy(left, top, picture.width(), picture.height()) == picture)
                return true;
    return false;
}

struct WindowPick : VorlixInUse {
    bool tiling = programDesktop.windowManager == WindowManager::i3;
    std::optional<QElapsedTimer> sinceLastLink;

    // Moves `window` to `corner`, floating on i3, and gives it `size` where one is given.
    void putAt(const QString& window, QPoint corner, std::optional<QSize> size = std::nullopt) const
    {
        if (tiling) {
            const QString resize =
                size ? QStringLiteral("resize set %1 px %2 px, ").arg(size->width()).arg(size->height()) : QString();
            EXPECT_TRUE(i3Command(QStringLiteral("[id=%1] floating enable, %2move position %3 px %4 px")
                                      .arg(window, resize)
                                      .arg(corner.x())
                                      .arg(corner.y())));
            return;
        }
        if (size)
            runTool(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), QStringLiteral("--sync"), window,
                                                QString::number(size->width()), QString::number(size->height())});
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QStringLiteral("--sync"), window,
                                            QString::number(corner.x()), QString::number(corner.y())});
    }

    static void raise(const QString& window)
    {
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    }

    // Opens the window mode by its link with the pointer at `point`, and clicks there.
    void pickAt(pid_t pid, QPoint point)
    {
        // The program takes one link per gate interval, counted from when it took the last:
        // the overlay showing proves it had by then, however long the later start took to
        // hand that link over. On a quiet machine the next pick comes sooner, and is refused.
        if (sinceLastLink)
            processEventsFor(
                std::max(0ms, URLCommands::Gate::interval - std::chrono::milliseconds(sinceLastLink->elapsed())));
        ASSERT_TRUE(movePointer(point.x(), point.y()));
        startLater({QStringLiteral("vorlix://capture/window")});
        ASSERT_TRUE(waitUntil([pid] { return overlayShown(pid); }, 10s)) << log().data();
        sinceLastLink.emplace().start();
        processEventsFor(300ms); // the overlay takes the pointer as it shows
        ASSERT_TRUE(click());
    }

    // A point in the middle of where both windows' client areas lie.
    static std::optional<QPoint> overBoth(const QString& a, const QString& b)
    {
        const std::optional<QRect> first = clientPlace(a);
        const std::optional<QRect> second = clientPlace(b);
        if (!first || !second || !first->intersects(*second))
            return std::nullopt;
        return first->intersected(*second).center();
    }
};

} // namespace

TEST_F(WindowPick, TheWindowInFrontUnderThePointerIsTakenUnlessItIsTheProgramsOwn)
{
    ChildProcess app = startFirst();
    const pid_t pid = app.pid();

    // Another program's window older than the editor, and one newer.
    const QImage olderPicture = noisyPicture({320, 240}, 10);
    FixtureWindow older(olderPicture, QPoint(80, 80), QStringLiteral("Più vecchia"));
    ASSERT_TRUE(older.showAndWait());
    const QString olderId = QString::number(older.winId());
    putAt(olderId, {80, 80});
    const QString picture = files.filePath(QStringLiteral("immagine.png"));
    ASSERT_TRUE(noisyPicture({900, 600}, 0).save(picture));
    startLater({picture});
    ASSERT_TRUE(waitUntil(editorShown, 10s)) << log().data();
    const QString editor = visibleWindows({QStringLiteral("--name"), editorTitlePattern}).front();
    putAt(editor, {240, 180}, QSize(720, 460));
    FixtureWindow newer(noisyPicture({320, 240}, 90), QPoint(820, 460), QStringLiteral("Più nuova"));
    ASSERT_TRUE(newer.showAndWait());
    const QString newerId = QString::number(newer.winId());
    putAt(newerId, {820, 460});

    // The older window raised over the editor: taken where it covers the editor.
    raise(olderId);
    ASSERT_TRUE(liesOver(olderId, editor));
    const std::optional<QPoint> overEditor = overBoth(olderId, editor);
    ASSERT_TRUE(overEditor) << "the older window does not lie over the editor";
    QStringList known = shots();
    pickAt(pid, *overEditor);
    const QImage shot = newShot(known);
    ASSERT_FALSE(shot.isNull()) << "nothing taken\n" << log().data();
    EXPECT_TRUE(holds(shot, olderPicture)) << "the shot is not of the window in front";
    // The shot opens in an editor of its own, closed again.
    QString shotEditor;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const QString& window : visibleWindows({QStringLiteral("--name"), editorTitlePattern}))
                if (window != editor)
                    shotEditor = window;
            return !shotEditor.isEmpty();
        },
        10s));
    raise(shotEditor);
    ASSERT_TRUE(sendKeys(QStringLiteral("ctrl+w")));
    ASSERT_TRUE(waitUntil([&] { return !visibleWindowsOf(pid).contains(shotEditor); }, 5s));

    // The editor raised over the newer window: refused where it covers that window.
    raise(editor);
    ASSERT_TRUE(liesOver(editor, newerId));
    const std::optional<QPoint> overNewer = overBoth(editor, newerId);
    ASSERT_TRUE(overNewer) << "the editor does not lie over the newer window";
    known = shots();
    pickAt(pid, *overNewer);
    processEventsFor(1500ms);
    EXPECT_EQ(shots(), known) << "a window behind the editor was taken";
    EXPECT_TRUE(overlayShown(pid)) << "the click on the editor ended the capture";
    ASSERT_TRUE(sendKeys(QStringLiteral("Escape")));
    EXPECT_TRUE(waitUntil([pid] { return !overlayShown(pid); }, 5s));
    EXPECT_TRUE(app.isRunning());
}

TEST_F(WindowPick, ALinksQuestionWhilePickingLiesAboveThePickerAndIsAnswered)
{
    ChildProcess app = startFirst();
    const pid_t pid = app.pid();
    const QImage picture = noisyPicture({320, 240}, 40);
    FixtureWindow front(picture, QPoint(120, 100), QStringLiteral("Davanti"));
    ASSERT_TRUE(front.showAndWait());
    const QString frontId = QString::number(front.winId());
    putAt(frontId, {120, 100});
    raise(frontId);

    // The question each time: the program's window that shows beyond the picker, once it
    // has the keyboard.
    const auto question = [&](const QStringList& before) {
        QString found;
        waitUntil(
            [&] {
                for (const QString& window : visibleWindowsOf(pid))
                    if (!before.contains(window) && windowGeometry(window) != screen())
                        found = window;
                return !found.isEmpty() && windowWithKeyboard() == found;
            },
            10s);
        return found;
    };
    const auto askWhilePicking = [&] {
        const QStringList before = visibleWindowsOf(pid);
        processEventsFor(URLCommands::Gate::interval);
        startLater({QStringLiteral("vorlix://capture/active-window")});
        return question(before);
    };

    startLater({QStringLiteral("vorlix://capture/window")});
    ASSERT_TRUE(waitUntil([pid] { return overlayShown(pid); }, 10s)) << log().data();
    QString picker;
    for (const QString& window : visibleWindowsOf(pid))
        if (windowGeometry(window) == screen())
            picker = window;
    QString asked = askWhilePicking();
    ASSERT_FALSE(asked.isEmpty()) << "no question with the keyboard\n" << log().data();
    EXPECT_TRUE(liesOver(asked, picker)) << "the question lies under the picker";
    // What the screen shows there is the question, painted.
    const std::optional<QRect> place = clientPlace(asked);
    ASSERT_TRUE(place);
    processEventsFor(300ms);
    EXPECT_EQ(screenPixels(*place).convertToFormat(QImage::Format_RGB32),
              windowPixels(asked.toUInt()).convertToFormat(QImage::Format_RGB32))
        << "the question does not show on the screen";

    // "Annulla", clicked in the box's bottom-right corner: the question goes, the picker stays.
    ASSERT_TRUE(movePointer(place->right() - 50, place->bottom() - 20));
    processEventsFor(200ms);
    ASSERT_TRUE(click());
    EXPECT_TRUE(waitUntil([&] { return !visibleWindowsOf(pid).contains(asked); }, 5s)) << "the question stayed";
    processEventsFor(500ms);
    EXPECT_TRUE(overlayShown(pid)) << "the picker went with the question";

    // "Cattura": the picker ends, and the window in front before it is taken.
    const QStringList known = shots();
    asked = askWhilePicking();
    ASSERT_FALSE(asked.isEmpty()) << "no question the second time\n" << log().data();
    ASSERT_TRUE(sendKeys(QStringLiteral("Return")));
    const QImage shot = newShot(known);
    ASSERT_FALSE(shot.isNull()) << "nothing taken\n" << log().data();
    EXPECT_TRUE(holds(shot, picture)) << "the shot is not of the window in front";
    EXPECT_TRUE(waitUntil([pid] { return !overlayShown(pid); }, 5s)) << "the picker stayed";
    EXPECT_TRUE(app.isRunning());
}
