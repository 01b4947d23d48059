// The program as a person uses it, started as a child process on a desktop with a window
// manager and a system tray: the area hot key, a drag over a window and the shot in the
// history folder, followed by the quick preview or the editor as the settings say;
// later starts handing over files: images good or broken, projects, and files that are
// neither, which are refused and never run, and many that are missing, told in one alert;
// a project opened tidying what a cut-off save left; pinning the editor's picture; editors
// opened one after another, each centred in its frame with its whole picture in view;
// every window carrying the program's icon, and About showing it.
// Each test has its own settings, folders and socket in a temporary folder.

#include "app/shell/startup/VorlixInUse.h"

#include "app/support/Icons.h"
#include "core/formats/ProjectPackageReader.h"
#include "support/FaultyFileSystem.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>

#include <set>

using namespace vorlix;
using namespace vorlix::test;

namespace {

// Where the screen shows pixels of `colour` (within a small tolerance), as one rectangle.
QRect shownInColour(const QImage& screen, QColor colour)
{
    QRect found;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QColor c = screen.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 16 && std::abs(c.green() - colour.green()) < 16 &&
                std::abs(c.blue() - colour.blue()) < 16)
                found |= QRect(x, y, 1, 1);
        }
    return found;
}

// The sizes of the icon a window carries (_NET_WM_ICON), as xprop lists them.
std::set<int> iconSides(const QString& window)
{
    const QString told = QString::fromLatin1(
        runTool(QStringLiteral("xprop"), {QStringLiteral("-len"), QStringLiteral("4000000"), QStringLiteral("-id"),
                                          window, QStringLiteral("_NET_WM_ICON")})
            .output);
    std::set<int> sides;
    QRegularExpressionMatchIterator icons =
        QRegularExpression(QStringLiteral("Icon \\((\\d+) x (\\d+)\\)")).globalMatch(told);
    while (icons.hasNext()) {
        const QRegularExpressionMatch icon = icons.next();
        if (icon.captured(1) == icon.captured(2))
            sides.insert(icon.captured(1).toInt());
    }
    return sides;
}

} // namespace

TEST_F(VorlixInUse, TheAreaHotKeyTakesTheDraggedPartOfAWindowAndShowsTheQuickPreview)
{
    writeSetting(QStringLiteral("afterCapture"), QStringLiteral("quickPreview"));
    Fixture fixture;
    ASSERT_TRUE(fixture.window.showAndWait());
    ChildProcess app = startFirst();

    // Across all four quadrants, so that a shifted or mirrored shot shows.
    const QRect area(150, 100, 120, 90);
    const QString shot = captureFixturePart(app.pid(), fixture, area);
    ASSERT_FALSE(shot.isEmpty());
    const QByteArray png = contents(shot);
    expectShotOf(png, fixture, area);

    // The panel first: it hides by itself after a few seconds.
    QString panel;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QStringList found =
                visibleWindows({QStringLiteral("--all"), QStringLiteral("--pid"), QString::number(app.pid()),
                                QStringLiteral("--name"), QStringLiteral("^Anteprima rapida$")});
            panel = found.value(0);
            return !panel.isEmpty();
        },
        10s))
        << log().data();
    const std::optional<QRect> placed = windowGeometry(panel);
    ASSERT_TRUE(placed.has_value());
    // At the bottom-right, inside the screen, with a small inset (a tray panel may take an edge).
    EXPECT_TRUE(screen().contains(*placed));
    EXPECT_LT(screen().right() - placed->right(), 64) << placed->x() << "," << placed->y();
    EXPECT_LT(screen().bottom() - placed->bottom(), 64) << placed->x() << "," << placed->y();
    std::optional<QByteArray> copied;
    EXPECT_TRUE(waitUntil([&] { return (copied = readClipboard(QStringLiteral("image/png"))).has_value(); }, 10s));
    if (copied) {
        EXPECT_EQ(ImageCoding::decode(*copied).convertToFormat(QImage::Format_RGB32),
                  ImageCoding::decode(png).convertToFormat(QImage::Format_RGB32));
    }

    EXPECT_FALSE(editorShown());
    EXPECT_TRUE(app.isRunning());
}

TEST_F(VorlixInUse, TheTextHotKeyReadsTheDraggedTextIntoTheClipboardAndShowsIt)
{
    QImage page(520, 120, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        QFont font = painter.font();
        font.setPixelSize(44);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(page.rect(), Qt::AlignCenter, QStringLiteral("Cattura 2026"));
    }
    const QPoint topLeft(200, 150);
    FixtureWindow window(page, topLeft, QStringLiteral("Testo"));
    window.setFlags(window.flags() | Qt::X11BypassWindowManagerHint);
    ASSERT_TRUE(window.showAndWait());
    ChildProcess app = startFirst();

    // Ctrl+Alt+Super+O, the text hot key.
    ASSERT_TRUE(openOverlayWithHotkey(app.pid(), QStringLiteral("ctrl+alt+super+o"))) << log().data();
    ASSERT_TRUE(drag(topLeft + QPoint(10, 10), topLeft + QPoint(510, 110)));
    std::optional<QByteArray> text;
    EXPECT_TRUE(waitUntil(
        [&] {
            text = readClipboard();
            return text && text->contains("Cattura");
        },
        20s))
        << (text ? text->constData() : "nothing on the clipboard") << "\n"
        << log().data();
    EXPECT_TRUE(text && text->contains("2026"));
    EXPECT_TRUE(waitUntil(
        [&] {
            return !visibleWindows({QStringLiteral("--name"), QStringLiteral("^Riconosci testo/QR$")}).isEmpty();
        },
        10s));
    EXPECT_TRUE(shots().isEmpty()) << "reading text keeps no shot";
    EXPECT_TRUE(app.isRunning());
}

TEST_F(VorlixInUse, ByDefaultTheShotOfTheAreaHotKeyOpensInAnEditor)
{
    Fixture fixture;
    ASSERT_TRUE(fixture.window.showAndWait());
    ChildProcess app = startFirst();

    const QRect area(120, 30, 160, 100); // across the red and the green quadrant
    const QString shot = captureFixturePart(app.pid(), fixture, area);
    ASSERT_FALSE(shot.isEmpty());
    expectShotOf(contents(shot), fixture, area);
    EXPECT_TRUE(waitUntil(editorShown, 10s)) << log().data();
    EXPECT_TRUE(visibleWindows({QStringLiteral("--name"), QStringLiteral("^Anteprima rapida$")}).isEmpty());
    EXPECT_TRUE(app.isRunning());
}

TEST_F(VorlixInUse, ALaterStartOpensAnImageInAnEditorAndABrokenOneInAnAlert)
{
    ChildProcess app = startFirst();
    const QStringList before = visibleWindowsOf(app.pid());

    const QString good = files.filePath(QStringLiteral("piccola.png"));
    ASSERT_TRUE(FixtureWindow::quadrants({64, 48}).save(good));
    startLater({good});
    ASSERT_TRUE(waitUntil(editorShown, 10s)) << log().data();
    const QStringList withEditor = visibleWindowsOf(app.pid());

    const QString broken = files.filePath(QStringLiteral("rotta.png"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG\r\n\x1a\n not really an image");
    }
    startLater({broken});
    QStringList alerts;
    EXPECT_TRUE(waitUntil(
        [&] {
            alerts.clear();
            for (const QString& window : visibleWindowsOf(app.pid()))
                if (!withEditor.contains(window) && !before.contains(window))
                    alerts << window;
            return !alerts.isEmpty();
        },
        10s))
        << log().data();
    EXPECT_EQ(visibleWindows({QStringLiteral("--name"), editorTitlePattern}).size(), 1) << "no editor for it";
    EXPECT_TRUE(app.isRunning());

    // The alert goes with its button, and the program carries on.
    ASSERT_EQ(alerts.size(), 1);
    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), alerts.front()});
    ASSERT_TRUE(sendKeys(QStringLiteral("Return")));
    EXPECT_TRUE(waitUntil([&] { return !visibleWindowsOf(app.pid()).contains(alerts.front()); }, 10s));
    EXPECT_TRUE(app.isRunning());
    // Looked for as everywhere else: a search racing the alert's window as it goes may
    // miss the windows beside it.
    EXPECT_TRUE(waitUntil(editorShown, 10s)) << log().data();
}

TEST_F(VorlixInUse, TheEditorsPinCommandFloatsThePictureOnEveryDesktop)
{
    ChildProcess app = startFirst();
    const QString image = files.filePath(QStringLiteral("piccola.png"));
    ASSERT_TRUE(FixtureWindow::quadrants({64, 48}).save(image));
    startLater({image});
    ASSERT_TRUE(waitUntil(editorShown, 10s)) << log().data();
    const QStringList editors = visibleWindows({QStringLiteral("--name"), editorTitlePattern});
    ASSERT_EQ(editors.size(), 1);
    const QStringList before = visibleWindowsOf(app.pid());

    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), editors.front()});
    ASSERT_TRUE(sendKeys(QStringLiteral("ctrl+alt+p")));
    QStringList pins;
    EXPECT_TRUE(waitUntil(
        [&] {
            pins.clear();
            for (const QString& window : visibleWindowsOf(app.pid()))
                if (!before.contains(window))
                    pins << window;
            return !pins.isEmpty();
        },
        10s))
        << log().data();
    ASSERT_EQ(pins.size(), 1);
    const QString desktop = QString::fromUtf8(
        runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), pins.front(), QStringLiteral("_NET_WM_DESKTOP")})
            .output);
    EXPECT_TRUE(desktop.contains(QStringLiteral("4294967295"))) << desktop.toStdString();
    EXPECT_TRUE(app.isRunning());
}

TEST_F(VorlixInUse, ALaterStartOpensAProjectAndAnImageAndRefusesAScriptWithoutRunningIt)
{
    ChildProcess app = startFirst();
    const QStringList before = visibleWindowsOf(app.pid());

    // A project whose extension is written in capitals, and an image.
    const QString project = writeProject(QStringLiteral("Viaggio.VORLIX"), quadrantsPng(), {64, 48});
    const QString image = files.filePath(QStringLiteral("piccola.png"));
    ASSERT_TRUE(FixtureWindow::quadrants({64, 48}).save(image));
    startLater({project, image});
    const auto shown = [](const QString& titlePattern) {
        return !visibleWindows({QStringLiteral("--name"), titlePattern}).isEmpty();
    };
    EXPECT_TRUE(waitUntil([&] { return shown(QStringLiteral("^Viaggio")); }, 10s)) << log().data();
    EXPECT_TRUE(waitUntil(editorShown, 10s)) << log().data();
    EXPECT_TRUE(waitUntil(
        [&] {
            const QSettings ini(home.filePath(QStringLiteral("config/Vorlix/Vorlix.ini")), QSettings::IniFormat);
            return ini.value(QStringLiteral("recentProjects")).toStringList().value(0) == project;
        },
        10s))
        << "the project heads the recent projects";
    const QStringList withEditors = visibleWindowsOf(app.pid());

    // A script that would leave a mark if anything ran it.
    const QString mark = files.filePath(QStringLiteral("eseguito"));
    const QString script = files.filePath(QStringLiteral("installa.sh"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\ntouch '" + mark.toUtf8() + "'\n");
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    startLater({script});
    QStringList alerts;
    EXPECT_TRUE(waitUntil(
        [&] {
            alerts.clear();
            for (const QString& window : visibleWindowsOf(app.pid()))
                if (!withEditors.contains(window) && !before.contains(window))
                    alerts << window;
            return !alerts.isEmpty();
        },
        10s))
        << log().data();
    ASSERT_EQ(alerts.size(), 1);
    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), alerts.front()});
    ASSERT_TRUE(sendKeys(QStringLiteral("Return")));
    EXPECT_TRUE(waitUntil([&] { return !visibleWindowsOf(app.pid()).contains(alerts.front()); }, 10s));
    processEventsFor(300ms);
    EXPECT_FALSE(QFile::exists(mark));
    EXPECT_TRUE(app.isRunning());
    EXPECT_EQ(visibleWindowsOf(app.pid()).size(), withEditors.size()) << "no editor for the script";
}

TEST_F(VorlixInUse, OpeningAProjectRemovesTheStagingFolderOfASaveThatWasCutOff)
{
    const QString project = writeProject(QStringLiteral("Gita.vorlix"), quadrantsPng(), {64, 48});
    const ProjectPackage::Project saved = ProjectPackage::read(project);
    // A save that dies after writing the picture, before the document: its staging folder
    // stays, as after a crash. Beside it a folder named alike holding a file of the user's.
    FaultyFileSystem dead(4, true);
    EXPECT_THROW(ProjectPackage::write(saved.document, saved.images, project, dead), ProjectPackage::WriteError);
    const QStringList left = QDir(files.path()).entryList({QStringLiteral("Gita.vorlix.tmp-*")}, QDir::Dirs);
    ASSERT_EQ(left.size(), 1);
    const QString alike = files.filePath(QStringLiteral("Gita.vorlix.tmp-0000000a"));
    ASSERT_TRUE(QDir().mkpath(alike));
    QFile notes(alike + QStringLiteral("/appunti.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();

    ChildProcess app = startFirst();
    startLater({project});
    ASSERT_TRUE(waitUntil(
        [] {
            return !visibleWindows({QStringLiteral("--name"), QStringLiteral("^Gita")}).isEmpty();
        },
        10s))
        << log().data();
    EXPECT_FALSE(QFileInfo::exists(files.filePath(left.front())));
    EXPECT_TRUE(QFileInfo::exists(alike + QStringLiteral("/appunti.txt")));
    EXPECT_TRUE(QFileInfo::exists(project + QStringLiteral("/document.json")));
}

// A later start given files that cannot be opened: those it can tell by itself (missing,
// a folder) it names on its error output and keeps, ending with status 1; the running
// program names the others (an empty picture, a text named as a picture) in one alert, and
// shows it once however often it is asked.
TEST_F(VorlixInUse, FilesThatCannotBeOpenedAreNamedOnTheTerminalAndInOneAlert)
{
    ChildProcess app = startFirst();
    const QStringList before = visibleWindowsOf(app.pid());
    QStringList arguments;
    for (int n = 0; n < 64; ++n)
        arguments << files.filePath(QStringLiteral("sparita-%1.png").arg(n));
    ASSERT_TRUE(QDir(files.path()).mkpath(QStringLiteral("cartella")));
    arguments << files.filePath(QStringLiteral("cartella"));
    for (const auto& [name, bytes] :
         {std::pair{"vuota.png", QByteArray()}, std::pair{"falsa.png", QByteArray("testo")}}) {
        QFile file(files.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        arguments << file.fileName();
    }
    const auto alerts = [&] {
        QStringList shown = visibleWindowsOf(app.pid());
        for (const QString& window : before)
            shown.removeAll(window);
        return shown;
    };
    for (int start = 0; start < 2; ++start) {
        QProcess later;
        later.setProcessEnvironment(withEntries(environment()));
        later.start(QStringLiteral(VORLIX_EXECUTABLE), arguments);
        ASSERT_TRUE(later.waitForFinished(10000));
        EXPECT_EQ(later.exitCode(), 1);
        const QStringList told = QString::fromUtf8(later.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(told.size(), 65) << told.join(u'\n').toStdString();
        EXPECT_TRUE(told.last().endsWith(QStringLiteral("cartella»: è una cartella, non un progetto")));
        ASSERT_TRUE(waitUntil([&] { return !alerts().isEmpty(); }, 10s)) << log().data();
        processEventsFor(1s);
        EXPECT_EQ(alerts().size(), 1);
    }
    EXPECT_TRUE(app.isRunning());
}

TEST_F(VorlixInUse, EditorsOpenedOneAfterAnotherAreCentredInTheirFramesWithTheirWholePictureInView)
{
    ChildProcess app = startFirst();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QStringList editors;
    for (const QSize size : {QSize(1000, 700), QSize(800, 500), QSize(300, 52), QSize(650, 325)}) {
        SCOPED_TRACE(size.width());
        const QString file = files.filePath(QStringLiteral("quadranti-%1.png").arg(size.width()));
        ASSERT_TRUE(FixtureWindow::quadrants(size).save(file));
        startLater({file});
        QString editor;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (const QString& window : visibleWindows({QStringLiteral("--name"), editorTitlePattern}))
                    if (!editors.contains(window))
                        editor = window;
                return !editor.isEmpty();
            },
            10s))
            << log().data();
        editors << editor;
        // Until the window manager has placed it and it stays.
        std::optional<QRect> frame;
        ASSERT_TRUE(waitUntil(
            [&] {
                const std::optional<QRect> before = frame;
                processEventsFor(150ms);
                frame = frameOnScreen(editor);
                return frame && frame == before;
            },
            10s));
        EXPECT_LE(std::abs(frame->x() + frame->width() / 2.0 - (area.x() + area.width() / 2.0)), 2) << frame->x();
        EXPECT_LE(std::abs(frame->y() + frame->height() / 2.0 - (area.y() + area.height() / 2.0)), 2) << frame->y();
        EXPECT_TRUE(area.contains(*frame)) << "the frame, title bar and edges, is on the screen";

        // The four quadrants show whole in the window: the left ones as wide, the top ones as
        // high, the whole as the picture's proportions.
        const QRect shown = frame->intersected(QGuiApplication::primaryScreen()->geometry());
        QRect red, green, blue;
        ASSERT_TRUE(waitUntil(
            [&] {
                const QImage screen = QGuiApplication::primaryScreen()
                                          ->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height())
                                          .toImage();
                red = shownInColour(screen, Qt::red);
                green = shownInColour(screen, Qt::green);
                blue = shownInColour(screen, Qt::blue);
                return !red.isEmpty() && !green.isEmpty() && !blue.isEmpty();
            },
            5s))
            << "the picture is drawn";
        EXPECT_LE(std::abs(red.width() - blue.width()), 1);
        EXPECT_LE(std::abs(red.height() - green.height()), 1);
        EXPECT_LE(std::abs(blue.height() - (size.height() - size.height() / 2) * red.height() / (size.height() / 2.0)),
                  2)
            << "the bottom rows show";
        const QRect whole = red | green | blue;
        EXPECT_NEAR(double(whole.width()) / whole.height(), double(size.width()) / size.height(), 0.05);
    }
    EXPECT_TRUE(app.isRunning());
}

TEST_F(VorlixInUse, EveryWindowCarriesTheProgramsIconAndAboutShowsIt)
{
    ChildProcess app = startFirst();
    const std::set<int> sides(Icons::applicationIconSizes.begin(), Icons::applicationIconSizes.end());
    const QStringList before = visibleWindowsOf(app.pid());
    const auto windowsAdded = [&] {
        QStringList added = visibleWindowsOf(app.pid());
        for (const QString& window : before)
            added.removeAll(window);
        return added;
    };

    // An editor, its picture pinned, the settings and an alert.
    const QString image = files.filePath(QStringLiteral("piccola.png"));
    ASSERT_TRUE(FixtureWindow::quadrants({64, 48}).save(image));
    startLater({image});
    ASSERT_TRUE(waitUntil(editorShown, 10s)) << log().data();
    const QString editor = visibleWindows({QStringLiteral("--name"), editorTitlePattern}).value(0);
    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), editor});
    ASSERT_TRUE(sendKeys(QStringLiteral("ctrl+alt+p")));
    ASSERT_TRUE(waitUntil([&] { return windowsAdded().size() == 2; }, 10s)) << log().data();
    startLater({QStringLiteral("vorlix://settings")});
    ASSERT_TRUE(waitUntil([&] { return windowsAdded().size() == 3; }, 10s)) << log().data();
    const QString broken = files.filePath(QStringLiteral("rotta.png"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    const QStringList withoutAlert = windowsAdded();
    startLater({broken});
    ASSERT_TRUE(waitUntil([&] { return windowsAdded().size() == 4; }, 10s)) << log().data();
    const QStringList shown = windowsAdded();
    for (const QString& window : shown) {
        SCOPED_TRACE(QString::fromLatin1(
                         runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window}).output.trimmed())
                         .toStdString());
        EXPECT_EQ(iconSides(window), sides);
    }
    QString alert;
    for (const QString& window : shown)
        if (!withoutAlert.contains(window))
            alert = window;
    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), alert});
    ASSERT_TRUE(sendKeys(QStringLiteral("Return")));
    ASSERT_TRUE(waitUntil([&] { return !visibleWindowsOf(app.pid()).contains(alert); }, 10s));

    // "Informazioni su Vorlix", the third item from the tray menu's end (past "Esci" and the
    // update item): its box carries the icon and shows it, the tile's blue.
    const QStringList withoutAbout = visibleWindowsOf(app.pid());
    const std::optional<QString> menu = openTrayMenu(app.pid());
    ASSERT_TRUE(menu.has_value()) << log().data();
    for (int up = 0; up < 3; ++up)
        ASSERT_TRUE(sendKeysTo(*menu, QStringLiteral("Up")));
    sendKeysTo(*menu, QStringLiteral("Return"));
    QString about;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const QString& window :
                 visibleWindows({QStringLiteral("--pid"), QString::number(app.pid()), QStringLiteral("--name"),
                                 QStringLiteral("^Informazioni su ")}))
                if (!withoutAbout.contains(window))
                    about = window;
            return !about.isEmpty();
        },
        10s))
        << log().data();
    EXPECT_EQ(iconSides(about), sides);
    const auto bluePixels = [&] {
        const QRect place = windowGeometry(about).value_or(QRect());
        const QImage seen = QGuiApplication::primaryScreen()
                                ->grabWindow(0, place.x(), place.y(), place.width(), place.height())
                                .toImage();
        int blue = 0;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x) {
                const QColor c = seen.pixelColor(x, y);
                blue += c.blue() > 150 && c.blue() - c.red() > 100;
            }
        return blue;
    };
    EXPECT_TRUE(waitUntil([&] { return bluePixels() > 1500; }, 5s)) << bluePixels() << " pixels of the icon's blue";
    EXPECT_TRUE(app.isRunning());
}
