#pragma once
// Checks of the test program's own windows under a tiling window manager (i3): that a
// window is laid out for the size the X server has for it, that the screen shows no black
// where the window lies (what is left of the root when the window paints less than its
// tile), and i3's own commands.

#include "support/desktop/DesktopTools.h"
#include "support/desktop/ProgramHome.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

namespace vorlix::test {

// Where the X server has the window on the screen, where the window manager put it.
inline std::optional<QRect> serverPlace(const QWidget& window) { return clientPlace(QString::number(window.winId())); }

// The size the X server has for the window, which the window manager gave it.
inline std::optional<QSize> serverSize(const QWidget& window)
{
    const std::optional<QRect> placed = serverPlace(window);
    return placed ? std::optional(placed->size()) : std::nullopt;
}

// Whether the window is laid out for the size it has on the X server.
inline bool laidOutForItsSize(const QWidget& window) { return serverSize(window) == window.size(); }

// The 16 × 16 squares of the screen under `window` that are wholly black.
inline int blackSquaresUnder(const QWidget& window)
{
    const std::optional<QRect> placed = serverPlace(window);
    if (!placed)
        return -1;
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, placed->x(), placed->y(), placed->width(), placed->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    int squares = 0;
    for (int top = 0; top + 16 <= shown.height(); top += 16)
        for (int left = 0; left + 16 <= shown.width(); left += 16) {
            bool black = true;
            for (int y = top; y < top + 16 && black; ++y)
                for (int x = left; x < left + 16 && black; ++x)
                    black = (shown.pixel(x, y) & 0xffffff) == 0;
            squares += black;
        }
    return squares;
}

// Runs an i3 command ("[id=123] floating disable") on the test's desktop.
inline bool i3Command(const QString& command)
{
    const ToolResult result = runTool(QStringLiteral("i3-msg"), {command});
    return result.exitCode == 0 && !result.output.contains("\"success\":false");
}

} // namespace vorlix::test
