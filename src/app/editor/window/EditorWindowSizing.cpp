/*
 * Works out the content size and magnification an editor window opens with, and where a framed
 * window sits on a screen. `opening` first shrinks the available area by the screen margin on
 * every side. It then asks `openingMagnification` for the zoom of the viewport that remains once
 * the chrome is taken off, and derives the width and the height from that zoom.
 */
#include "app/editor/window/EditorWindowSizing.h"

#include <algorithm>
#include <cmath>

namespace vorlix {

EditorWindowSizing::Opening EditorWindowSizing::opening(const QRectF& available, QSizeF chrome, QSizeF canvas,
                                                        double preferredWidth, double columnHeight)
{
    const QRectF area = available.adjusted(screenMargin, screenMargin, -screenMargin, -screenMargin);
    // For example, a 1860×1020 area with 400×200 chrome leaves a 1460×820 viewport; a 2000×1000
    // canvas then gets min((1460−56)/2000, 820/1000, 1) = 0.702.
    const double magnification = openingMagnification(area.size() - chrome, canvas);
    // The width is the larger of the preferred content width and the scaled canvas plus its
    // margin, capped by the screen.
    const double width =
        std::min(area.width() - chrome.width(),
                 std::max(preferredWidth - chrome.width(), canvas.width() * magnification + canvasMargin));
    // A picture that stays taller than the screen at the smallest magnification (a long
    // scrolling capture) scrolls: the window is never taller than the screen allows.
    const double tallest = area.height() - chrome.height();
    const double height =
        std::max(minimumContentHeight, std::min(std::max(canvas.height() * magnification, columnHeight), tallest));
    return {QSizeF(width, height), magnification};
}

double EditorWindowSizing::openingMagnification(QSizeF viewport, QSizeF canvas)
{
    double magnification = 1;
    if (canvas.width() > 0 && canvas.height() > 0)
        magnification =
            std::min({(viewport.width() - canvasMargin) / canvas.width(), viewport.height() / canvas.height(), 1.0});
    return std::max(magnification, EditorZoom::minimum);
}

QRect EditorWindowSizing::centred(const QRect& available, QSize size, const QMargins& frame)
{
    const QSize framed = size.grownBy(frame);
    // The max with 0 keeps a frame larger than the area at the area's top-left instead of a
    // negative offset; the frame's left and top are then added back to place the content.
    const QPoint corner(available.x() + std::max(0, (available.width() - framed.width()) / 2),
                        available.y() + std::max(0, (available.height() - framed.height()) / 2));
    return QRect(corner + QPoint(frame.left(), frame.top()), size);
}

double EditorWindowSizing::preferredWidth(double toolbarWindowWidth)
{
    // Rounded up and two points more, never below 900.
    return std::max(initialPreferredWidth, std::ceil(toolbarWindowWidth) + 2);
}

} // namespace vorlix
