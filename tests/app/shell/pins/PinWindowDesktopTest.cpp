// Pins on a real X server with a window manager: above other windows and on every
// desktop without taking the focus but under the program's dialogs, click-through with the
// lock bar as the only part that reacts, proportions kept when the window manager resizes,
// and the copied PNG as another program reads it.

#include "app/shell/pins/PinWindowController.h"
#include "app/shell/pins/PinnedWindows.h"

#include "app/support/Alerts.h"
#include "app/support/Pasteboard.h"
#include "support/TestClipboard.h"
#include "support/desktop/DesktopTools.h"
#include "support/desktop/FixtureWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

// The pin windows are found on the desktop by this title.
const QString pinTitle = u"Scatto sul leggio"_s;

// Blue, with its top-left quarter yellow, so a copy read back checks orientation as well as
// colour.
QImage picture(QSize pixels)
{
    QImage image(pixels, QImage::Format_ARGB32);
    image.fill(QColor(30, 140, 220));
    for (int y = 0; y < pixels.height() / 2; ++y)
        for (int x = 0; x < pixels.width() / 2; ++x)
            image.setPixelColor(x, y, QColor(240, 200, 20));
    return image;
}

// Parses xdotool's decimal window id. Returns nothing when the tool fails or prints something that
// is not a number.
std::optional<std::uint32_t> activeWindow()
{
    const ToolResult result = runTool(u"xdotool"_s, {u"getactivewindow"_s});
    bool ok = false;
    const std::uint32_t id = QString::fromUtf8(result.output).trimmed().toUInt(&ok);
    return result.exitCode == 0 && ok ? std::optional(id) : std::nullopt;
}

// The raw xprop output for one property of one window, left for the caller to search.
QString property(WId window, const QString& name)
{
    return QString::fromUtf8(runTool(u"xprop"_s, {u"-id"_s, QString::number(window), name}).output);
}

// In xwininfo's terms, "IsViewable" means the window and all its ancestors are mapped. A window on
// another desktop therefore stops being viewable.
bool isViewable(WId window)
{
    return QString::fromUtf8(runTool(u"xwininfo"_s, {u"-id"_s, QString::number(window)}).output)
        .contains(u"IsViewable"_s);
}

// The client windows from the bottom of the stack to the top.
QList<WId> stackingOrder()
{
    // _NET_CLIENT_LIST_STACKING on the root window lists client ids in hex, bottom first. A higher
    // index means higher in the stack.
    const QString text = QString::fromUtf8(runTool(u"xprop"_s, {u"-root"_s, u"_NET_CLIENT_LIST_STACKING"_s}).output);
    QList<WId> windows;
    for (const QRegularExpressionMatch& match : QRegularExpression(u"0x[0-9a-f]+"_s).globalMatch(text))
        windows << match.captured(0).toULongLong(nullptr, 16);
    return windows;
}

bool setDesktop(int desktop)
{
    return runTool(u"xdotool"_s, {u"set_desktop"_s, QString::number(desktop)}).exitCode == 0;
}

bool xdotool(const QStringList& arguments) { return runTool(u"xdotool"_s, arguments).exitCode == 0; }

// A window that counts the mouse presses it receives.
class PressCounter : public QWidget {
public:
    PressCounter() { setWindowTitle(u"Finestra sotto"_s); }
    int presses = 0;

protected:
    // Counts presses without calling the base class.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    // An empty handler, so a right click on this window only counts a press and opens no menu.
    void contextMenuEvent(QContextMenuEvent*) override {}
};

class PinsOnTheDesktop : public testing::Test {
protected:
    // Besides closing the pins, it returns to desktop 0, because one test switches to desktop 2,
    // then waits 100 ms for the window manager.
    void TearDown() override
    {
        pinned.closeAll();
        runDeferredDeletes();
        setDesktop(0);
        processEventsFor(100ms);
    }

    // Waits until the window manager lists the pin by title and X reports it viewable, then lets
    // 200 ms of events settle. The checks are EXPECT, so the pin is returned even if they fail.
    PinWindowController& pinAndWait(QSize pixels)
    {
        PinWindowController& made = pinned.pin(picture(pixels), 1.0, pinTitle);
        EXPECT_TRUE(waitForWindow(pinTitle).has_value());
        EXPECT_TRUE(waitUntil([&] { return isViewable(made.window()->winId()); }));
        processEventsFor(200ms);
        return made;
    }

    PinnedWindows pinned{test::clipboard()};
};

} // namespace

TEST_F(PinsOnTheDesktop, APinStaysAboveOnEveryDesktopAndLeavesTheFocusWhereItWas)
{
    FixtureWindow fixture(FixtureWindow::quadrants({300, 200}), {50, 50}, u"Finestra al lavoro"_s);
    ASSERT_TRUE(fixture.showAndWait());
    fixture.requestActivate();
    // The fixture window must hold the focus first, so the check after pinning shows the pin did
    // not take it.
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == fixture.winId(); }));

    PinWindowController& made = pinAndWait({320, 200});
    const WId pin = made.window()->winId();
    EXPECT_EQ(activeWindow(), fixture.winId());

    // Raising and activating the other window leaves the pin on top.
    ASSERT_TRUE(xdotool({u"windowactivate"_s, QString::number(fixture.winId())}));
    processEventsFor(300ms);
    const QList<WId> stack = stackingOrder();
    ASSERT_TRUE(stack.contains(pin) && stack.contains(fixture.winId()));
    // The window manager lists the pin above the window it has just raised and activated.
    EXPECT_GT(stack.indexOf(pin), stack.indexOf(fixture.winId()));

    // In EWMH, 4294967295 (0xFFFFFFFF) as _NET_WM_DESKTOP means the window is on every desktop.
    EXPECT_TRUE(property(pin, u"_NET_WM_DESKTOP"_s).contains(u"4294967295"_s));
    ASSERT_TRUE(setDesktop(2));
    // Switching desktops unmaps the ordinary window, while the pin stays viewable.
    EXPECT_TRUE(waitUntil([&] { return !isViewable(fixture.winId()); }));
    EXPECT_TRUE(isViewable(pin));
}

// A question open on a window as a pin appears, and an alert that opens after it: both lie
// over the pin, which stays over the window.
TEST_F(PinsOnTheDesktop, DialogsOpenBeforeOrAfterAPinLieOverIt)
{
    QWidget owner;
    owner.setWindowTitle(u"Finestra con una domanda"_s);
    owner.resize(700, 500);
    owner.show();
    ASSERT_TRUE(waitUntil([&] { return isViewable(owner.winId()); }));
    QPointer<QMessageBox> question = new QMessageBox(QMessageBox::Question, u"Domanda"_s, u"Già aperta"_s);
    // The question is presented on its owner window before the pin exists. The alert below has no
    // parent and opens after it.
    Alerts::present(question, &owner, {});
    ASSERT_TRUE(waitUntil([&] { return isViewable(question->winId()); }));

    const WId pin = pinAndWait({600, 400}).window()->winId();
    QPointer<QMessageBox> alert = new QMessageBox(QMessageBox::Warning, u"Avviso"_s, u"Aperto dopo"_s);
    Alerts::present(alert, nullptr, {});
    ASSERT_TRUE(waitUntil([&] { return isViewable(alert->winId()); }));
    processEventsFor(300ms);

    const QList<WId> stack = stackingOrder();
    ASSERT_TRUE(stack.contains(pin) && stack.contains(question->winId()) && stack.contains(alert->winId()));
    EXPECT_GT(stack.indexOf(pin), stack.indexOf(owner.winId()));
    EXPECT_GT(stack.indexOf(question->winId()), stack.indexOf(pin)) << "the question open before";
    EXPECT_GT(stack.indexOf(alert->winId()), stack.indexOf(pin)) << "the alert opened after";
    alert->done(0);
    question->done(0);
}

TEST_F(PinsOnTheDesktop, ClicksPassThroughALockedPinAndTheBarMovesUnlocksAndCloses)
{
    PressCounter below;
    // The window below covers the screen except for a 100 px margin, so the pin sits over it.
    below.setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(100, 100, -100, -100));
    below.show();
    ASSERT_TRUE(waitForWindow(u"Finestra sotto"_s).has_value());
    PinWindowController& made = pinAndWait({400, 300});
    QWidget* window = made.window();

    made.lockClicked();
    QWidget* bar = made.lockBar();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(waitUntil([&] { return isViewable(bar->winId()); }));
    processEventsFor(200ms);
    EXPECT_TRUE(property(window->winId(), u"_NET_WM_WINDOW_OPACITY"_s).contains(u"2576980377"_s)); // 60 %

    const QPoint middle = window->geometry().center();
    ASSERT_TRUE(movePointer(middle.x(), middle.y()));
    // A right click in the middle of the locked pin reaches the window below, and no popup opens.
    ASSERT_TRUE(click(3));
    EXPECT_TRUE(waitUntil([&] { return below.presses == 1; }, 2s));
    EXPECT_FALSE(QApplication::activePopupWidget());

    // Dragging the bar by its background takes the pin along.
    const QRect before = window->frameGeometry();
    // The grip is 6 px in from the bar's right end, at half height.
    const QPoint grip(bar->geometry().right() - 6, bar->geometry().center().y());
    ASSERT_TRUE(movePointer(grip.x(), grip.y()));
    ASSERT_TRUE(xdotool({u"mousedown"_s, u"1"_s}));
    processEventsFor(100ms);
    // Five steps of (−16, +10) add up to the (−80, +50) the pin must end up moved by.
    for (int step = 1; step <= 5; ++step) {
        ASSERT_TRUE(movePointer(grip.x() - 16 * step, grip.y() + 10 * step));
        processEventsFor(50ms);
    }
    ASSERT_TRUE(xdotool({u"mouseup"_s, u"1"_s}));
    EXPECT_TRUE(waitUntil([&] { return window->frameGeometry().topLeft() == before.topLeft() + QPoint(-80, 50); }))
        << window->frameGeometry().x() << "," << window->frameGeometry().y();
    EXPECT_TRUE(waitUntil([&] { return bar->geometry().topLeft() == window->frameGeometry().topLeft(); }));

    // The bar's unlock button: the pin answers clicks again, its menu among them.
    QAbstractButton* unlock = bar->findChildren<QAbstractButton*>().value(1);
    ASSERT_TRUE(unlock);
    const QPoint unlockAt = unlock->mapToGlobal(unlock->rect().center());
    ASSERT_TRUE(movePointer(unlockAt.x(), unlockAt.y()));
    ASSERT_TRUE(click(1));
    ASSERT_TRUE(waitUntil([&] { return !made.lockBar(); }));
    processEventsFor(200ms);
    const QPoint moved = window->geometry().center();
    ASSERT_TRUE(movePointer(moved.x(), moved.y()));
    ASSERT_TRUE(click(3));
    // Unlocked, the pin answers a right click with its own menu, while the window below counts no
    // new press.
    EXPECT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == made.menu(); }, 2s));
    EXPECT_EQ(below.presses, 1);
    made.menu()->close();

    // Locked again, the bar's close button ends the pin.
    made.lockClicked();
    // Locking again makes a new bar, so the pointer fetched earlier is replaced.
    bar = made.lockBar();
    ASSERT_TRUE(waitUntil([&] { return isViewable(bar->winId()); }));
    QAbstractButton* close = bar->findChildren<QAbstractButton*>().value(0);
    const QPoint closeAt = close->mapToGlobal(close->rect().center());
    ASSERT_TRUE(movePointer(closeAt.x(), closeAt.y()));
    ASSERT_TRUE(click(1));
    EXPECT_TRUE(waitUntil([this] { return pinned.open().empty(); }));
    // After the close, the window manager no longer lists a window with the pin's title.
    EXPECT_FALSE(waitForWindow(pinTitle, 300ms).has_value());
}

TEST_F(PinsOnTheDesktop, APinIsAPanelThatCannotBeMaximisedAndKeepsItsProportions)
{
    PinWindowController& made = pinAndWait({400, 200});
    QWidget* window = made.window();
    // What the pin asks of the window manager (Motif hints, which most window managers
    // follow for their buttons; openbox keeps its own): a floating utility panel that
    // moves, resizes and closes, and neither maximises nor minimises.
    EXPECT_TRUE(property(window->winId(), u"_NET_WM_WINDOW_TYPE"_s).contains(u"_NET_WM_WINDOW_TYPE_UTILITY"_s));
    const QStringList hints =
        property(window->winId(), u"_MOTIF_WM_HINTS"_s).section(u'=', 1).simplified().split(u", "_s);
    ASSERT_EQ(hints.size(), 5) << hints.join(u' ').toStdString();
    enum Function : unsigned { all = 1, resize = 2, move = 4, minimize = 8, maximize = 16, close = 32 };
    const unsigned functions = hints[1].toUInt(nullptr, 16);
    // resize | move | close = 2 + 4 + 32 = 38. The minimise and maximise bits are absent.
    EXPECT_EQ(functions, resize | move | close) << hints[1].toStdString();
    // Bit 1 of the flags field marks the functions field as set.
    EXPECT_EQ(hints[0].toUInt(nullptr, 16) & 1u, 1u) << "the functions are given";

    // openbox offers maximising anyway, here by a double click on the title bar: the pin
    // stays as it was.
    const QRect before = window->geometry();
    const QRect frame = window->frameGeometry();
    ASSERT_GT(before.top(), frame.top()) << "the pin has a title bar";
    // The pointer goes to the middle of the title bar, between the frame's top and the client
    // area's top.
    ASSERT_TRUE(movePointer(frame.center().x(), (frame.top() + before.top()) / 2));
    ASSERT_TRUE(xdotool({u"click"_s, u"--repeat"_s, u"2"_s, u"--delay"_s, u"80"_s, u"1"_s}));
    processEventsFor(500ms);
    EXPECT_TRUE(waitUntil([&] { return window->size() == before.size() && !window->isMaximized(); }, 5s))
        << window->width() << "x" << window->height();

    // Asks the window manager for 500 × 120, which is not 2 : 1.
    ASSERT_TRUE(xdotool({u"windowsize"_s, QString::number(window->winId()), u"500"_s, u"120"_s}));
    EXPECT_TRUE(waitUntil([&] {
        const QSize size = window->size();
        // The size must change from 200 × 100 and stay within 2 px of twice its height.
        return size != QSize(200, 100) && std::abs(size.width() - 2 * size.height()) <= 2;
    })) << window->width()
        << "x" << window->height();
    processEventsFor(300ms);
    // After a further 300 ms, the proportion still holds, so no later configure undid it.
    EXPECT_LE(std::abs(window->width() - 2 * window->height()), 2) << window->width() << "x" << window->height();
}

TEST_F(PinsOnTheDesktop, CopyOffersThePngToOtherPrograms)
{
    const QImage image = picture({64, 48});
    PinWindowController& made = pinned.pin(image, 2.0, pinTitle);
    made.copyImage();
    ASSERT_TRUE(waitUntil([] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasFormat(QString::fromLatin1(Pasteboard::pngType));
    })) << "encoded meanwhile";
    // The clipboard is read back as image/png from outside this program's own QClipboard.
    const std::optional<QByteArray> png = readClipboard(u"image/png"_s);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32), image);
}

TEST_F(PinsOnTheDesktop, ClosingAllPinsTakesTheirWindowsOffTheScreenAndFreesThem)
{
    std::vector<QPointer<PinWindowController>> pins;
    for (int i = 0; i < 3; ++i)
        pins.emplace_back(&pinAndWait({120 + 40 * i, 90}));
    pins[1]->lockClicked();
    QPointer<QWidget> bar = pins[1]->lockBar();
    pinned.closeAll();
    runDeferredDeletes();
    EXPECT_TRUE(pinned.open().empty());
    for (const QPointer<PinWindowController>& pin : pins)
        EXPECT_FALSE(pin);
    // Closing all also deletes the lock bar of the pin that was locked.
    EXPECT_FALSE(bar);
    EXPECT_FALSE(waitForWindow(pinTitle, 300ms).has_value());
}
