#pragma once
// The arithmetic of the editor window's size, as plain values: the size and magnification
// a window opens with so that its canvas fits the screen, and the width the toolbar asks
// for. Sizes are in points (logical pixels); the zoom's own limits are EditorZoom's.

#include "app/editor/window/EditorZoom.h"

#include <QMargins>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace vorlix {

struct EditorWindowSizing {
    static constexpr double initialPreferredWidth = 900;
    static constexpr double minimumWidth = 420;
    static constexpr double minimumHeight = 320;
    // Room left around the window on the screen, and beside the canvas for the scrollers.
    static constexpr double screenMargin = 30;
    static constexpr double canvasMargin = 56;
    static constexpr double minimumContentHeight = 300;

    struct Opening {
        QSizeF contentSize;
        double magnification = 1;
        bool operator==(const Opening&) const = default;
    };

    // The size of the canvas's viewport and the magnification of a window opening on a
    // screen whose available area is `available`, for a canvas of `canvas` points: the
    // canvas at 1 when it fits, smaller when it does not (never below the minimum zoom),
    // with 56 points beside it, in a window at least `preferredWidth` wide and a viewport
    // at least 300 points high. `chrome` is all the window puts around the viewport: the
    // window manager's frame, the menu and tool bars, the rulers, the property column.
    // `columnHeight` is the viewport height beside which the property column shows all it
    // can at once; the viewport is given that height as far as the screen has room.
    static Opening opening(const QRectF& available, QSizeF chrome, QSizeF canvas, double preferredWidth,
                           double columnHeight = 0);

    // The magnification at which a canvas of `canvas` points opens in a viewport of
    // `viewport`: 1 when it fits with 56 points beside it, smaller when it does not (never
    // below the minimum zoom). The same rule picks the zoom of a window opened in a size the
    // window manager chose.
    static double openingMagnification(QSizeF viewport, QSizeF canvas);

    // The place of a window of `size` whose frame, `frame` around it, is centred in
    // `available`; a frame larger than that keeps its top-left corner in it, title bar in view.
    static QRect centred(const QRect& available, QSize size, const QMargins& frame);

    // The width the window wants so that every tool shows: at least 900.
    static double preferredWidth(double toolbarWindowWidth);
};

} // namespace vorlix
