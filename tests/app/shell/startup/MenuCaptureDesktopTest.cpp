// Captures chosen in the tray menu, as a person chooses them, over an editor of the program
// and a window of another program that lie under where the menu opens: each shot shows the
// screen as it was before the menu opened, with nothing of the menus (the tray menu,
// "Altro", the fixed sizes) nor of the windows under them half painted again; and a
// capture by hot key while the quick preview shows holds nothing of the preview; and the
// preview lies in the screen's corner clear of the docks, on i3 too, which tells no work
// area. Run on each desktop of its CMakeLists: openbox without a compositing manager, and i3.

#include "app/shell/startup/VorlixInUse.h"

#include "support/ImageFixtures.h"
#include "support/desktop/ProgramDesktop.h"
#include "support/desktop/TiledWindows.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>

using namespace vorlix;
using namespace vorlix::test;

namespace {

QImage screenNow()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Of `shot`, the pixels of `place` on the screen, those within `region` that differ in colour
// from `before`, the whole screen before the menu opened.
struct Difference {
    qint64 differing = 0;
    qint64 compared = 0;
};

Difference differenceIn(const QImage& shot, QRect place, const QImage& before, const QRegion& region)
{
    Difference found;
    for (const QRect& part : region.intersected(place)) {
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x) {
                ++found.compared;
                found.differing += ((shot.pixel(x - place.x(), y - place.y()) ^ before.pixel(x, y)) & RGB_MASK) != 0;
            }
    }
    return found;
}

struct MenuCapture : VorlixInUse {
    // The program's editor, filling the screen but the tray, and a window of this test
    // program half under the tray menu.
    std::optional<QRect> editorClient;
    std::optional<QRect> fixtureClient;
    FixtureWindow fixture{noisyPicture({300, 260}, 90), QPoint(100, 100), QStringLiteral("Finestra d'altri")};
    QImage before; // the screen before any menu opened

    // Where a shot may show the menus: the editor's and the other window's insides, whose
    // pixels are the same whichever window has the focus.
    QRegion inside() const
    {
        return QRegion(editorClient.value_or(QRect())) + QRegion(fixtureClient.value_or(QRect()));
    }

    // Opens the tray menu and walks it with `keys`, the last one choosing; the places of the
    // menus shown before it chose. Nothing when the menu did not open.
    std::optional<QRegion> chooseInTrayMenu(pid_t pid, const QStringList& keys)
    {
        const QStringList shownBefore = visibleWindowsOf(pid);
        const std::optional<QString> menu = openTrayMenu(pid);
        if (!menu)
            return std::nullopt;
        for (qsizetype i = 0; i + 1 < keys.size(); ++i)
            sendKeysTo(*menu, keys[i]);
        processEventsFor(200ms); // a submenu opened by the last key maps
        QRegion menus;
        for (const QString& window : visibleWindowsOf(pid))
            if (!shownBefore.contains(window))
                menus += windowGeometry(window).value_or(QRect());
        sendKeysTo(*menu, keys.back());
        return menus;
    }

    // No pixel of `shot`, which shows `place`, differs from the screen before in `region`.
    void expectAsBefore(const QImage& shot, QRect place, const QRegion& region, const char* what) const
    {
        ASSERT_EQ(shot.size(), place.size()) << what << "\n" << log().data();
        const QRegion looked = region.intersected(inside());
        const Difference difference = differenceIn(shot, place, before, looked);
        EXPECT_GT(difference.compared, 2000) << what << ": too little of the menus over the windows";
        EXPECT_EQ(difference.differing, 0)
            << what << ": " << 100.0 * double(difference.differing) / double(std::max<qint64>(difference.compared, 1))
            << " % of " << difference.compared << " pixels differ from the screen before the menu opened";
    }

    // The other window in front with the keyboard, as when the screen was taken before,
    // however the desktop restacked its windows meanwhile; the pointer off the menus, moved
    // first, as i3's focus follows it: a busy i3 may hear of the pointer only after the
    // activation, and give the editor the focus again, so the other window is activated
    // until it keeps the focus.
    void setTheScene() const
    {
        movePointer(editorClient->left() + 40, editorClient->bottom() - 40);
        const QString other = QString::number(fixture.winId());
        for (int attempt = 0; attempt < 5; ++attempt) {
            runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), other});
            processEventsFor(300ms);
            if (windowWithKeyboard() == other)
                return;
        }
        ADD_FAILURE() << "the other window does not keep the focus";
    }
};

} // namespace

TEST_F(MenuCapture, ShotsChosenInTheTrayMenuHoldNothingOfTheMenus)
{
    writeSetting(QStringLiteral("afterCapture"), QStringLiteral("quickPreview"));
    writeSetting(QStringLiteral("captureDelay"), QStringLiteral("1"));
    const QString picture = files.filePath(QStringLiteral("progetto.png"));
    {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*ImageCoding::encode(noisyPicture({1200, 700}, 0), ImageType::png, 1, 0.9));
    }
    ChildProcess app = startFirst();
    const pid_t pid = app.pid();

    // The editor, as large as the screen leaves it.
    const QStringList withoutEditor = visibleWindowsOf(pid);
    startLater({picture});
    QString editor;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const QString& window : visibleWindowsOf(pid))
                if (!withoutEditor.contains(window) && windowGeometry(window).value_or(QRect()).height() > 200)
                    editor = window;
            return !editor.isEmpty();
        },
        10s))
        << log().data();
    const bool tiling = programDesktop.windowManager == WindowManager::i3;
    if (tiling) {
        ASSERT_TRUE(i3Command(QStringLiteral("[id=%1] border none").arg(editor)));
    } else {
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QStringLiteral("--sync"), editor,
                                            QStringLiteral("0"), QStringLiteral("30")});
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("windowsize"), QStringLiteral("--sync"), editor, QString::number(screen().width()),
                 QString::number(screen().height() - 60)});
    }

    // Where the menu opens, so that the other window lies half under it.
    std::optional<QRegion> menu = chooseInTrayMenu(pid, {QStringLiteral("Escape")});
    ASSERT_TRUE(menu && !menu->isEmpty()) << log().data();
    const QRect menuPlace = menu->boundingRect();
    fixture.setFlags(fixture.flags() | Qt::FramelessWindowHint);
    ASSERT_TRUE(fixture.showAndWait());
    const QString fixtureWindow = QString::number(fixture.winId());
    // Clear of the screen's edges and of a bar along them.
    const QPoint fixtureCorner(
        std::max(40, menuPlace.left() - 200),
        std::clamp(menuPlace.top() + menuPlace.height() / 4, 40, screen().height() - fixture.height() - 40));
    if (tiling)
        ASSERT_TRUE(i3Command(QStringLiteral("[id=%1] floating enable, border none, move position %2 px %3 px")
                                  .arg(fixtureWindow)
                                  .arg(fixtureCorner.x())
                                  .arg(fixtureCorner.y())));
    else
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QStringLiteral("--sync"), fixtureWindow,
                                            QString::number(fixtureCorner.x()), QString::number(fixtureCorner.y())});
    editorClient = clientPlace(editor);
    fixtureClient = clientPlace(fixtureWindow);
    ASSERT_TRUE(editorClient && fixtureClient);
    ASSERT_TRUE(fixtureClient->intersects(menuPlace)) << "the other window is not under the menu";
    setTheScene();
    processEventsFor(500ms);
    before = screenNow();

    // The hot key, twice: the quick preview the first shot shows is not in the second.
    // The key is grabbed a moment after the tray icon shows: pressed again until it works.
    QStringList known = shots();
    for (int attempt = 0; attempt < 3 && shots() == known; ++attempt) {
        ASSERT_TRUE(sendKeys(QStringLiteral("ctrl+shift+1")));
        waitUntil([&] { return shots() != known; }, 4s);
    }
    ASSERT_FALSE(newShot(known).isNull()) << log().data();
    known = shots();
    std::optional<QRect> preview;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QStringList found =
                visibleWindows({QStringLiteral("--all"), QStringLiteral("--pid"), QString::number(pid),
                                QStringLiteral("--name"), QStringLiteral("^Anteprima rapida$")});
            preview = found.isEmpty() ? std::nullopt : windowGeometry(found.front());
            return preview.has_value();
        },
        5s))
        << log().data();
    processEventsFor(300ms);
    ASSERT_TRUE(sendKeys(QStringLiteral("ctrl+shift+1")));
    expectAsBefore(newShot(known), screen(), QRegion(*preview), "the quick preview under the hot key");

    // Each capture of the menu and of "Altro": down to "Riapri l'ultimo scatto" first.
    const QStringList toAltro(6, QStringLiteral("Down"));
    const auto walk = [](QStringList keys, const QStringList& more) {
        keys << more;
        return keys;
    };

    setTheScene();
    known = shots();
    menu = chooseInTrayMenu(pid, {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(menu);
    ASSERT_TRUE(waitUntil([&] { return overlayShown(pid); }, 5s)) << log().data();
    processEventsFor(300ms);
    // Within the screen less its last column and row: the pointer is let go past the area.
    const QRect area = menu->boundingRect().adjusted(-10, -10, 10, 10).intersected(screen().adjusted(0, 0, -1, -1));
    ASSERT_TRUE(drag(area.topLeft(), area.bottomRight() + QPoint(1, 1)));
    expectAsBefore(newShot(known), area, *menu, "Cattura area");

    setTheScene();
    known = shots();
    menu = chooseInTrayMenu(
        pid, {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(menu);
    expectAsBefore(newShot(known), screen(), *menu, "Cattura schermo intero");

    setTheScene();
    known = shots();
    menu = chooseInTrayMenu(pid, walk(QStringList(5, QStringLiteral("Down")), {QStringLiteral("Return")}));
    ASSERT_TRUE(menu);
    ASSERT_TRUE(waitUntil([&] { return overlayShown(pid); }, 5s)) << log().data();
    processEventsFor(300ms);
    ASSERT_TRUE(sendKeys(QStringLiteral("f")));
    expectAsBefore(newShot(known), screen(), *menu, "Tutto in uno, schermo intero");

    // "Ripeti cattura area": the area of "Cattura area" again, grabbed at once.
    setTheScene();
    known = shots();
    menu = chooseInTrayMenu(pid, walk(toAltro, {QStringLiteral("Right"), QStringLiteral("Return")}));
    ASSERT_TRUE(menu);
    expectAsBefore(newShot(known), area, *menu, "Ripeti cattura area");

    // "Cattura area di misura fissa" ▸ "800 × 600 px", the frame centred on the pointer.
    setTheScene();
    known = shots();
    menu = chooseInTrayMenu(pid, walk(toAltro, {QStringLiteral("Right"), QStringLiteral("Down"),
                                                QStringLiteral("Right"), QStringLiteral("Return")}));
    ASSERT_TRUE(menu);
    ASSERT_TRUE(waitUntil([&] { return overlayShown(pid); }, 5s)) << log().data();
    const QPoint centre = menu->boundingRect().center();
    movePointer(centre.x(), centre.y());
    processEventsFor(300ms);
    ASSERT_TRUE(click());
    const QSize fixed(800, 600);
    const QRect frame(QPoint(std::clamp(centre.x() - fixed.width() / 2, 0, screen().width() - fixed.width()),
                             std::clamp(centre.y() - fixed.height() / 2, 0, screen().height() - fixed.height())),
                      fixed);
    expectAsBefore(newShot(known), frame, *menu, "Cattura area di misura fissa");

    // "Cattura finestra attiva": the other window, which has the focus.
    setTheScene();
    known = shots();
    menu = chooseInTrayMenu(pid, walk(toAltro, {QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Down"),
                                                QStringLiteral("Return")}));
    ASSERT_TRUE(menu);
    expectAsBefore(newShot(known), *fixtureClient, *menu, "Cattura finestra attiva");

    // "Cattura una finestra": the other window, clicked on.
    setTheScene();
    known = shots();
    menu = chooseInTrayMenu(pid, walk(toAltro, {QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Down"),
                                                QStringLiteral("Down"), QStringLiteral("Return")}));
    ASSERT_TRUE(menu);
    ASSERT_TRUE(waitUntil([&] { return overlayShown(pid); }, 5s)) << log().data();
    movePointer(fixtureClient->center().x(), fixtureClient->center().y());
    processEventsFor(300ms);
    ASSERT_TRUE(click());
    expectAsBefore(newShot(known), *fixtureClient, *menu, "Cattura una finestra");

    // "Cattura ritardata (1 s)": the whole screen a second later.
    setTheScene();
    known = shots();
    menu = chooseInTrayMenu(pid,
                            walk(toAltro, {QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Down"),
                                           QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")}));
    ASSERT_TRUE(menu);
    expectAsBefore(newShot(known), screen(), *menu, "Cattura ritardata");

    EXPECT_TRUE(app.isRunning());
}

// The quick preview lies whole on the screen, 16 pixels inside the corner that the docks
// leave (i3's bar along the bottom, the tray on openbox): i3 gives no work area, and adds to
// a floating window's place a title bar it then leaves off.
TEST_F(MenuCapture, TheQuickPreviewLiesInTheCornerClearOfTheDocks)
{
    writeSetting(QStringLiteral("afterCapture"), QStringLiteral("quickPreview"));
    ChildProcess app = startFirst();
    const pid_t pid = app.pid();
    const QStringList known = shots();
    for (int attempt = 0; attempt < 3 && shots() == known; ++attempt) {
        ASSERT_TRUE(sendKeys(QStringLiteral("ctrl+shift+1")));
        waitUntil([&] { return shots() != known; }, 4s);
    }
    ASSERT_FALSE(newShot(known).isNull()) << log().data();
    QString preview;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QStringList found =
                visibleWindows({QStringLiteral("--all"), QStringLiteral("--pid"), QString::number(pid),
                                QStringLiteral("--name"), QStringLiteral("^Anteprima rapida$")});
            preview = found.value(0);
            return !preview.isEmpty();
        },
        5s))
        << log().data();
    // As the window manager leaves it, once it has framed it and put it right.
    processEventsFor(1500ms);
    const std::optional<QRect> place = clientPlace(preview);
    ASSERT_TRUE(place);

    // The room the docks leave below the preview and to its right.
    int bottom = screen().bottom();
    int right = screen().right();
    for (const QString& dock : visibleWindows({QStringLiteral("--class"), QStringLiteral("^(i3bar|trayer)$")})) {
        const std::optional<QRect> kept = clientPlace(dock);
        ASSERT_TRUE(kept);
        EXPECT_FALSE(kept->intersects(*place)) << "over the dock at " << kept->x() << "," << kept->y();
        if (kept->left() <= place->right() && kept->right() >= place->left() && kept->top() > place->top())
            bottom = std::min(bottom, kept->top() - 1);
    }
    EXPECT_TRUE(screen().contains(*place))
        << "at " << place->x() << "," << place->y() << " " << place->width() << "×" << place->height();
    EXPECT_EQ(place->right(), right - 16);
    EXPECT_EQ(place->bottom(), bottom - 16);
    EXPECT_TRUE(app.isRunning());
}
