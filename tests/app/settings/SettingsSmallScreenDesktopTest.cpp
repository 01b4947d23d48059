// The settings window on a laptop's 1366 × 768 screen, with a window manager's frame and a
// tray: by every road that opens it (the tray menu, a command URL, Ctrl+, in an editor) and
// on every page its frame lies within the screen's available area at one size for every
// page, and each page scrolls
// to its last control, a shortcut's warning included. The program itself runs with its
// settings, folders and socket in a temporary folder.

#include "app/settings/SettingsRow.h"
#include "app/settings/SettingsTabController.h"
#include "app/settings/SettingsWindowController.h"
#include "app/settings/ShortcutRecorder.h"
#include "app/settings/ShortcutSettingsViewController.h"

#include "SettingsFixture.h"
#include "support/desktop/ChildProcess.h"
#include "support/desktop/Desktop.h"
#include "support/desktop/DesktopTools.h"
#include "support/desktop/FixtureWindow.h"
#include "support/desktop/ProgramHome.h"
#include "support/desktop/ProgramOnDesktop.h"
#include "support/desktop/TrayProbe.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;

namespace {

const QStringList pages{QStringLiteral("Generale"), QStringLiteral("Scatti"), QStringLiteral("Scorciatoie")};

// The screen less what panels keep for themselves, as the window manager tells it.
QRect workArea()
{
    const QStringList values =
        QString::fromLatin1(
            runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")}).output)
            .section(u'=', 1)
            .split(u',');
    if (values.size() < 4)
        return QRect(0, 0, VORLIX_DESKTOP_WIDTH, VORLIX_DESKTOP_HEIGHT);
    return QRect(values[0].trimmed().toInt(), values[1].trimmed().toInt(), values[2].trimmed().toInt(),
                 values[3].trimmed().toInt());
}

// A window with the frame the window manager put around it, in screen coordinates.
std::optional<QRect> frameOf(const QString& window)
{
    QMap<QString, int> client;
    for (const QString& line :
         QString::fromLatin1(runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}).output)
             .split(u'\n')) {
        const QString name = line.section(u':', 0, 0).trimmed();
        client.insert(name, line.section(u':', 1).trimmed().toInt());
    }
    const QStringList extents =
        QString::fromLatin1(
            runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")})
                .output)
            .section(u'=', 1)
            .split(u',');
    if (!client.contains(QStringLiteral("Width")) || extents.size() != 4)
        return std::nullopt;
    const QRect inside(client.value(QStringLiteral("Absolute upper-left X")),
                       client.value(QStringLiteral("Absolute upper-left Y")), client.value(QStringLiteral("Width")),
                       client.value(QStringLiteral("Height")));
    return inside.marginsAdded(QMargins(extents[0].trimmed().toInt(), extents[2].trimmed().toInt(),
                                        extents[1].trimmed().toInt(), extents[3].trimmed().toInt()));
}

std::optional<QString> settingsWindowOf(pid_t pid, const QString& page)
{
    const QStringList found =
        visibleWindows({QStringLiteral("--all"), QStringLiteral("--pid"), QString::number(pid),
                        QStringLiteral("--name"), QStringLiteral("^") + page + QStringLiteral("$")});
    return found.isEmpty() ? std::nullopt : std::optional(found.front());
}

struct Road {
    const char* what;
    // Opens the settings of the program that runs; false when it could not ask.
    std::function<bool(const ProgramOnDesktop& program, pid_t pid)> open;
};

bool startLater(const ProgramOnDesktop& program, const QStringList& arguments)
{
    QProcess later;
    later.setProcessEnvironment(withEntries(program.environment()));
    later.start(QStringLiteral(VORLIX_EXECUTABLE), arguments);
    return later.waitForFinished(10000) && later.exitCode() == 0;
}

const Road roads[] = {
    {"the tray menu",
     [](const ProgramOnDesktop&, pid_t pid) {
         // "Impostazioni…" is the fourth item from the menu's end.
         const std::optional<QString> menu = openTrayMenu(pid);
         for (int up = 0; menu && up < 4; ++up)
             sendKeysTo(*menu, QStringLiteral("Up"));
         if (!menu)
             return false;
         // The menu closes as the key goes down: xdotool may find it gone for the release.
         sendKeysTo(*menu, QStringLiteral("Return"));
         return true;
     }},
    {"vorlix://settings",
     [](const ProgramOnDesktop& program, pid_t) { return startLater(program, {QStringLiteral("vorlix://settings")}); }},
    {"Ctrl+, in an editor",
     [](const ProgramOnDesktop& program, pid_t pid) {
         const QString picture = program.home.filePath(QStringLiteral("foto.png"));
         if (!FixtureWindow::quadrants({320, 200}).save(picture) || !startLater(program, {picture}))
             return false;
         QStringList editor;
         waitUntil(
             [&] {
                 editor = visibleWindows({QStringLiteral("--all"), QStringLiteral("--pid"), QString::number(pid),
                                          QStringLiteral("--name"), QStringLiteral("^Progetto ")});
                 return !editor.isEmpty();
             },
             10s);
         if (editor.isEmpty())
             return false;
         // Until the editor has the keyboard.
         waitUntil(
             [&] {
                 runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), editor.front()});
                 return runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).output.trimmed() ==
                        editor.front().toLatin1();
             },
             5s);
         return sendKeys(QStringLiteral("ctrl+comma"));
     }},
};

} // namespace

TEST(SettingsOnASmallScreen, EveryRoadOpensItWithinTheScreenOnEveryPage)
{
    const QRect area = workArea();
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        const ProgramOnDesktop program;
        ChildProcess app = program.startFirst();
        ASSERT_TRUE(road.open(program, app.pid())) << program.log().data();
        std::optional<QString> window;
        ASSERT_TRUE(waitUntil([&] { return (window = settingsWindowOf(app.pid(), pages[0])).has_value(); }, 10s))
            << program.log().data();
        std::optional<QSize> firstSize;
        for (int index = 0; index < pages.size(); ++index) {
            SCOPED_TRACE(pages[index].toStdString());
            if (index > 0) {
                // The tabs stand side by side in the middle of the toolbar, "Scatti" in its
                // centre, each 96 wide.
                const std::optional<QRect> client = windowGeometry(*window);
                ASSERT_TRUE(client.has_value());
                runTool(QStringLiteral("xdotool"),
                        {QStringLiteral("mousemove"), QStringLiteral("--window"), *window,
                         QString::number(client->width() / 2 + (index - 1) * 97), QStringLiteral("14"),
                         QStringLiteral("click"), QStringLiteral("1")});
                ASSERT_TRUE(waitUntil([&] { return settingsWindowOf(app.pid(), pages[index]).has_value(); }, 5s));
            }
            // The frame settles once the window manager has framed the window and the page
            // has taken its size.
            std::optional<QRect> frame;
            const bool within = waitUntil(
                [&] {
                    frame = frameOf(*window);
                    return frame && area.contains(*frame);
                },
                3s);
            EXPECT_TRUE(within) << (frame ? frame->y() : -1) << "+" << (frame ? frame->height() : -1) << " in "
                                << area.y() << "+" << area.height();
            // Whichever page shows, the window keeps its size.
            processEventsFor(500ms);
            frame = frameOf(*window);
            ASSERT_TRUE(frame.has_value());
            if (!firstSize)
                firstSize = frame->size();
            EXPECT_EQ(frame->size(), *firstSize) << "the window was resized for the page";
        }
    }
}

// The window made here, on the same desktop: every page scrolls to its last control, also
// once a shortcut's warning has made the last page taller.
TEST(SettingsOnASmallScreen, EveryPageScrollsToItsLastControl)
{
    SettingsFixture fixture;
    SettingsWindowController controller(fixture.settings, fixture);
    controller.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controller.window()));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();

    const auto lastControlInView = [&](SettingsTabController& page) {
        auto* scroll = page.view()->findChild<QScrollArea*>();
        if (!scroll)
            return ::testing::AssertionFailure() << "no scrolling page";
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QWidget* content = scroll->widget();
        QRect last;
        for (const QWidget* control : content->findChildren<QWidget*>())
            if (control->isVisibleTo(content) && control->focusPolicy() != Qt::NoFocus) {
                const QRect place(control->mapTo(content, QPoint()), control->size());
                if (place.bottom() > last.bottom())
                    last = place;
            }
        QWidget* viewport = scroll->viewport();
        const QRect shown(viewport->mapToGlobal(QPoint()), viewport->size());
        const QRect lastOnScreen(content->mapToGlobal(last.topLeft()), last.size());
        if (!shown.contains(lastOnScreen) || !available.contains(shown))
            return ::testing::AssertionFailure()
                   << "last control at " << lastOnScreen.y() << "+" << lastOnScreen.height() << ", page shown at "
                   << shown.y() << "+" << shown.height();
        return ::testing::AssertionSuccess();
    };
    const auto frameOnScreen = [&] {
        return waitUntil([&] { return available.contains(controller.window().frameGeometry()); }, 3s);
    };

    for (int index = 0; index < int(controller.tabs().size()); ++index) {
        SCOPED_TRACE(index);
        controller.tabs()[std::size_t(index)].action->trigger();
        processEventsFor(200ms);
        EXPECT_TRUE(frameOnScreen());
        EXPECT_TRUE(lastControlInView(*controller.tabs()[std::size_t(index)].page));
    }

    // A combination another action has: its warning shows under the row.
    auto* shortcuts = dynamic_cast<ShortcutSettingsViewController*>(controller.tabs().back().page);
    ASSERT_NE(shortcuts, nullptr);
    ShortcutRecorder* recorder = shortcuts->recorder(HotkeyAction::captureWindow);
    ASSERT_NE(recorder, nullptr);
    recorder->onRecord(fixture.settings.get(setting::hotkeys).bindings.at(HotkeyAction::captureArea));
    processEventsFor(200ms);
    EXPECT_TRUE(shortcuts->row(HotkeyAction::captureWindow)->warning()->isVisible());
    EXPECT_TRUE(frameOnScreen());
    EXPECT_TRUE(lastControlInView(*shortcuts));
}
