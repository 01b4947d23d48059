// The program on the window manager its test program names (one program each for icewm,
// openbox, fluxbox, i3 and xfwm4): a picture is pinned from its editor ("Leggio", the pin
// lands in the middle of the screen above every window), then a later start hands over a
// text named as a picture. The alert that says so lies above the pin where a person sees it,
// stays there when the pin is clicked, and Return answers it; the program carries on. The
// editor's own dialogs (the export, the projects folder, the save of a project and its
// question whether to replace a file) lie above the pin too, and once they have gone the
// editor lies under the pin again.

#include "app/shell/startup/VorlixInUse.h"
#include "app/support/AppConfig.h"

#include <QGuiApplication>
#include <QScreen>

using namespace vorlix;
using namespace vorlix::test;

namespace {

struct AlertsOverPins : VorlixInUse {
    // The one window of the program shown since `before` that the window manager manages,
    // once there is one: a pop-up (the completions of a file name being typed) is not one.
    static std::optional<QString> newWindow(pid_t pid, const QStringList& before)
    {
        QStringList shown;
        waitUntil(
            [&] {
                shown = visibleWindowsOf(pid);
                for (const QString& window : before)
                    shown.removeAll(window);
                shown.removeIf([](const QString& window) {
                    return runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window})
                        .output.contains("Override Redirect State: yes");
                });
                return !shown.isEmpty();
            },
            10s);
        return shown.size() == 1 ? std::optional(shown.front()) : std::nullopt;
    }
};

// The pixels of the pin's picture (pure red, green or blue) the screen shows in `area`.
int pinPixelsIn(const QRect& area)
{
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb c = shown.pixel(x, y);
            const int high = std::max({qRed(c), qGreen(c), qBlue(c)});
            const int low = std::min({qRed(c), qGreen(c), qBlue(c)});
            count += high > 230 && low < 25;
        }
    return count;
}

} // namespace

TEST_F(AlertsOverPins, AnAlertShowsAbovePinsAndReturnAnswersIt)
{
    ChildProcess app = startFirst();
    const QString picture = files.filePath(QStringLiteral("quadranti.png"));
    ASSERT_TRUE(FixtureWindow::quadrants({800, 500}).save(picture));
    startLater({picture});
    ASSERT_TRUE(waitUntil(editorShown, 10s)) << log().data();
    const QString editor = visibleWindows({QStringLiteral("--name"), editorTitlePattern}).front();

    // "Leggio", by its key.
    const QStringList withEditor = visibleWindowsOf(app.pid());
    runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), editor});
    ASSERT_TRUE(sendKeys(QStringLiteral("ctrl+alt+p")));
    const std::optional<QString> pin = newWindow(app.pid(), withEditor);
    ASSERT_TRUE(pin) << log().data();
    std::optional<QRect> pinPlace;
    ASSERT_TRUE(waitUntil([&] { return (pinPlace = clientPlace(*pin)) && pinPixelsIn(*pinPlace) > 1000; }));

    QFile text(files.filePath(QStringLiteral("finta.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("solo testo");
    text.close();
    startLater({text.fileName()});
    const std::optional<QString> alert = newWindow(app.pid(), withEditor + QStringList{*pin});
    ASSERT_TRUE(alert) << log().data();
    std::optional<QRect> alertPlace;
    ASSERT_TRUE(waitUntil([&] { return (alertPlace = clientPlace(*alert)).has_value(); }));
    processEventsFor(500ms);
    alertPlace = clientPlace(*alert);
    ASSERT_TRUE(alertPlace && alertPlace->intersects(*pinPlace)) << "the alert lies where the pin is";
    EXPECT_EQ(pinPixelsIn(*alertPlace), 0) << "nothing of the pin shows over the alert";

    // A click on the pin, beside the alert, brings the pin over it no more.
    const QPoint besideAlert(pinPlace->left() + 20, pinPlace->bottom() - 20);
    ASSERT_FALSE(alertPlace->contains(besideAlert));
    ASSERT_TRUE(movePointer(besideAlert.x(), besideAlert.y()) && click());
    processEventsFor(500ms);
    EXPECT_EQ(pinPixelsIn(*alertPlace), 0) << "the clicked pin stays under the alert";

    ASSERT_TRUE(sendKeys(QStringLiteral("Return")));
    EXPECT_TRUE(waitUntil([&] { return !visibleWindowsOf(app.pid()).contains(*alert); }, 10s))
        << "Return answers the alert";
    EXPECT_TRUE(visibleWindowsOf(app.pid()).contains(*pin)) << "and the pin stays";
    EXPECT_TRUE(app.isRunning());
}

TEST_F(AlertsOverPins, TheEditorsDialogsAndTheirQuestionsShowAbovePins)
{
    // The projects folder goes into the documents' folder.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    ChildProcess app = startFirst();
    const QString picture = files.filePath(QStringLiteral("quadranti.png"));
    ASSERT_TRUE(FixtureWindow::quadrants({800, 500}).save(picture));
    // A project file that the save will offer to replace.
    const QString existing = files.filePath(QStringLiteral("esistente.") + AppConfig::projectExtension());
    ASSERT_TRUE(QFile(existing).open(QIODevice::WriteOnly));
    startLater({picture});
    ASSERT_TRUE(waitUntil(editorShown, 10s)) << log().data();
    const QString editor = visibleWindows({QStringLiteral("--name"), editorTitlePattern}).front();
    // To the window in front with the keyboard, whichever the window manager gave it to.
    const auto keysTo = [](const QString& window, const QString& keys) {
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        return sendKeys(keys);
    };
    const auto keysToEditor = [&](const QString& keys) { return keysTo(editor, keys); };

    QStringList shown = visibleWindowsOf(app.pid());
    ASSERT_TRUE(keysToEditor(QStringLiteral("ctrl+alt+p")));
    const std::optional<QString> pin = newWindow(app.pid(), shown);
    ASSERT_TRUE(pin) << log().data();
    ASSERT_TRUE(waitUntil([&] { return clientPlace(*pin) && pinPixelsIn(*clientPlace(*pin)) > 1000; }));
    ASSERT_TRUE(liesOver(*pin, editor));
    shown << *pin;

    // "Esporta immagine…"
    ASSERT_TRUE(keysToEditor(QStringLiteral("ctrl+shift+e")));
    const std::optional<QString> exportDialog = newWindow(app.pid(), shown);
    ASSERT_TRUE(exportDialog) << log().data();
    EXPECT_TRUE(liesOver(*exportDialog, *pin)) << "the export dialog lies under the pin";
    ASSERT_TRUE(keysTo(*exportDialog, QStringLiteral("Escape")));
    ASSERT_TRUE(waitUntil([&] { return !visibleWindowsOf(app.pid()).contains(*exportDialog); }, 5s));
    EXPECT_TRUE(liesOver(*pin, editor)) << "the editor stays above the pin once its dialog has gone";

    // "Salva progetto…": where projects go, chosen first; then the save, which asks before it
    // replaces a file.
    ASSERT_TRUE(keysToEditor(QStringLiteral("ctrl+s")));
    const std::optional<QString> folderDialog = newWindow(app.pid(), shown);
    ASSERT_TRUE(folderDialog) << log().data();
    EXPECT_TRUE(liesOver(*folderDialog, *pin)) << "the projects folder's dialog lies under the pin";
    ASSERT_TRUE(keysTo(*folderDialog, QStringLiteral("Return")));
    ASSERT_TRUE(waitUntil([&] { return !visibleWindowsOf(app.pid()).contains(*folderDialog); }, 5s));
    const std::optional<QString> saveDialog = newWindow(app.pid(), shown);
    ASSERT_TRUE(saveDialog) << log().data();
    EXPECT_TRUE(liesOver(*saveDialog, *pin)) << "the save dialog lies under the pin";
    ASSERT_TRUE(keysTo(*saveDialog, QStringLiteral("ctrl+a")));
    ASSERT_EQ(runTool(QStringLiteral("xdotool"), {QStringLiteral("type"), existing}).exitCode, 0);
    ASSERT_TRUE(sendKeys(QStringLiteral("Return")));
    const std::optional<QString> question = newWindow(app.pid(), shown + QStringList{*saveDialog});
    ASSERT_TRUE(question) << log().data();
    EXPECT_TRUE(liesOver(*question, *pin)) << "the question whether to replace the file lies under the pin";
    // No, and the save is cancelled.
    ASSERT_TRUE(keysTo(*question, QStringLiteral("Escape")));
    ASSERT_TRUE(waitUntil([&] { return !visibleWindowsOf(app.pid()).contains(*question); }, 5s));
    EXPECT_TRUE(visibleWindowsOf(app.pid()).contains(*saveDialog));
    ASSERT_TRUE(keysTo(*saveDialog, QStringLiteral("Escape")));
    ASSERT_TRUE(waitUntil([&] { return !visibleWindowsOf(app.pid()).contains(*saveDialog); }, 5s));
    EXPECT_TRUE(liesOver(*pin, editor)) << "the editor stays above the pin once its dialogs have gone";
    EXPECT_EQ(QFile(existing).size(), 0) << "the file was replaced";
    EXPECT_TRUE(app.isRunning());
}
