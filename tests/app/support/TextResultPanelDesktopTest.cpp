// The text result panel on a real X server with a window manager: where the panel lands
// and whom the focus belongs to are decided by the server and the manager.

#include "app/support/TextResultPanel.h"

#include "support/TestClipboard.h"
#include "support/desktop/DesktopTools.h"
#include "support/desktop/FixtureWindow.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

// The panel's window title, which the server-side searches below match as a whole name.
const QString panelTitle = u"Riconosci testo/QR"_s;

// A recognition result that carries only text, with no codes.
TextRecognition::Result result(const QString& text) { return {.text = text, .codes = {}}; }

// Asks xdotool for the window that holds the focus. It returns nullopt when the tool fails or
// prints no number, so a comparison with a window id then fails instead of matching a zero.
std::optional<std::uint32_t> activeWindow()
{
    const ToolResult result = runTool(u"xdotool"_s, {u"getactivewindow"_s});
    bool ok = false;
    const std::uint32_t id = QString::fromUtf8(result.output).trimmed().toUInt(&ok);
    return result.exitCode == 0 && ok ? std::optional(id) : std::nullopt;
}

// Counts the lines xdotool prints, one window id per line, for visible windows named exactly as
// the panel. The anchors keep out names that merely contain the title, and a search that finds
// nothing prints nothing and counts zero.
int visiblePanelsOnTheServer()
{
    const ToolResult result =
        runTool(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"^Riconosci testo/QR$"_s});
    return int(QString::fromUtf8(result.output).split(u'\n', Qt::SkipEmptyParts).size());
}

// The outer rectangle of a window with the frame the window manager drew around it, as
// the server and the manager tell it.
std::optional<QRect> frameOnTheServer(std::uint32_t window)
{
    const ToolResult info = runTool(u"xwininfo"_s, {u"-id"_s, QString::number(window)});
    const ToolResult extents = runTool(u"xprop"_s, {u"-id"_s, QString::number(window), u"_NET_FRAME_EXTENTS"_s});
    const QString text = QString::fromUtf8(info.output);
    const auto value = [&](const QString& name) {
        const QRegularExpressionMatch match = QRegularExpression(name + u":\\s+(-?\\d+)"_s).match(text);
        return match.hasMatch() ? std::optional(match.captured(1).toInt()) : std::nullopt;
    };
    // xprop prints the property as a name, '=' and then left, right, top, bottom. If the property
    // is unset there is no such list, and the size check below returns nullopt.
    const QStringList sides = QString::fromUtf8(extents.output).section(u'=', 1).split(u',', Qt::SkipEmptyParts);
    const std::optional<int> x = value(u"Absolute upper-left X"_s);
    const std::optional<int> y = value(u"Absolute upper-left Y"_s);
    const std::optional<int> width = value(u"Width"_s);
    const std::optional<int> height = value(u"Height"_s);
    if (sides.size() != 4 || !x || !y || !width || !height)
        return std::nullopt;
    const int left = sides[0].trimmed().toInt();
    const int right = sides[1].trimmed().toInt();
    const int top = sides[2].trimmed().toInt();
    const int bottom = sides[3].trimmed().toInt();
    // xwininfo gives the client area, so each side is pushed out by its extent. For example, a
    // client at 100,80 of 380x250 with extents 2,2,24,2 gives a frame at 98,56 of 384x276.
    return QRect(*x - left, *y - top, *width + left + right, *height + top + bottom);
}

class TextResultPanelOnTheDesktop : public testing::Test {
protected:
    // Each test starts with the fixture window shown and active on the server, so the later checks
    // can tell whether the panel took the focus.
    void SetUp() override
    {
        ASSERT_TRUE(fixture.showAndWait());
        fixture.requestActivate();
        ASSERT_TRUE(waitUntil([&] { return activeWindow() == fixture.winId(); }));
    }

    // Closes a panel a test left behind and lets its events run, so the next test starts with
    // none.
    void TearDown() override
    {
        if (QWidget* panel = TextResultPanel::current())
            panel->close();
        processEventsFor(100ms);
    }

    FixtureWindow fixture{FixtureWindow::quadrants({200, 150}), {100, 100}, u"Finestra al lavoro"_s};
};

} // namespace

TEST_F(TextResultPanelOnTheDesktop, ThePanelAppearsAtTheBottomRightAndLeavesTheFocusWhereItWas)
{
    TextResultPanel::show(result(u"testo riconosciuto"_s), test::clipboard());
    const std::optional<std::uint32_t> panel = waitForWindow(panelTitle);
    ASSERT_TRUE(panel.has_value());

    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame's bottom-right corner should sit 16 pixels in from the available area's corner on
    // both axes.
    const QPoint corner = available.bottomRight() - QPoint(16, 16);
    std::optional<QRect> frame;
    // Polls because the window manager may place and frame the panel some time after it is mapped.
    // The streamed values show the last frame read, or -1 when none was read.
    EXPECT_TRUE(waitUntil([&] {
        frame = frameOnTheServer(*panel);
        return frame && frame->bottomRight() == corner;
    })) << (frame ? frame->x() : -1)
        << "," << (frame ? frame->y() : -1) << " " << (frame ? frame->width() : -1) << "x"
        << (frame ? frame->height() : -1);
    // The server's frame includes the manager's decoration, so it is taller than the widget only
    // when a title bar was drawn.
    EXPECT_GT(frame->height(), TextResultPanel::current()->height()) << "no title bar";

    // Gives the window manager time, so a late activation of the panel would show in the check
    // below.
    processEventsFor(300ms);
    EXPECT_EQ(activeWindow(), fixture.winId());
}

TEST_F(TextResultPanelOnTheDesktop, ASecondResultLeavesOnePanelOnScreen)
{
    TextResultPanel::show(result(u"primo"_s), test::clipboard());
    ASSERT_TRUE(waitForWindow(panelTitle).has_value());
    TextResultPanel::show(result(u"secondo"_s), test::clipboard());
    // Time for a second window, if one were mapped, to reach the server before counting.
    processEventsFor(300ms);
    EXPECT_EQ(visiblePanelsOnTheServer(), 1);
    EXPECT_EQ(activeWindow(), fixture.winId());
}

TEST_F(TextResultPanelOnTheDesktop, TextInThePanelCanBeSelectedAndEscapeClosesIt)
{
    TextResultPanel::show(result(u"testo da scegliere"_s), test::clipboard());
    ASSERT_TRUE(waitForWindow(panelTitle).has_value());
    QPointer<QWidget> panel = TextResultPanel::current();
    auto* textBox = panel->findChild<QPlainTextEdit*>();
    processEventsFor(200ms); // the panel's final place

    // A point a few pixels inside the text box's top-left corner, in global coordinates for
    // xdotool.
    const QPoint start = textBox->mapToGlobal(QPoint(8, 12));
    ASSERT_TRUE(movePointer(start.x(), start.y()));
    // Press, a 150-pixel drag to the right and release all go through the server, so the selection
    // comes from real pointer events.
    ASSERT_TRUE(runTool(u"xdotool"_s, {u"mousedown"_s, u"1"_s}).exitCode == 0);
    ASSERT_TRUE(movePointer(start.x() + 150, start.y()));
    ASSERT_TRUE(runTool(u"xdotool"_s, {u"mouseup"_s, u"1"_s}).exitCode == 0);
    EXPECT_TRUE(waitUntil([&] { return textBox->textCursor().hasSelection(); }));

    ASSERT_TRUE(sendKeys(u"Escape"_s));
    // The QPointer turns null only once the panel is deleted, not merely hidden. The count then
    // checks that the server has no panel window left.
    EXPECT_TRUE(waitUntil([&] { return panel.isNull(); }));
    EXPECT_EQ(visiblePanelsOnTheServer(), 0);
}
