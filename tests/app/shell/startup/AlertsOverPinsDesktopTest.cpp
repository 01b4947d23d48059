// The program on the window manager its test program names (one program each for icewm,
// openbox, fluxbox and i3): a picture is pinned from its editor ("Leggio", the pin lands in
// the middle of the screen above every window), then a later start hands over a text named
// as a picture. The alert that says so lies above the pin where a person sees it, stays
// there when the pin is clicked, and Return answers it; the program carries on.

#include "app/shell/startup/VorlixInUse.h"

#include <QGuiApplication>
#include <QScreen>

using namespace vorlix;
using namespace vorlix::test;

namespace {

struct AlertsOverPins : VorlixInUse {
    // The one window of the program shown since `before`, once there is one.
    static std::optional<QString> newWindow(pid_t pid, const QStringList& before)
    {
        QStringList shown;
        waitUntil(
            [&] {
                shown = visibleWindowsOf(pid);
                for (const QString& window : before)
                    shown.removeAll(window);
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
