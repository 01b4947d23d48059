#pragma once
// The editor's magnification: its limits, each zoom command's step, and the magnification
// at which a canvas fits. Magnification 1 shows one canvas point per screen point.

#include <QSizeF>

namespace vorlix {

struct EditorZoom {
    static constexpr double minimum = 0.05;
    static constexpr double maximum = 8.0;
    static constexpr double step = 1.25;

    static double clamped(double magnification);
    static double zoomedIn(double magnification) { return clamped(magnification * step); }
    static double zoomedOut(double magnification) { return clamped(magnification / step); }
    // The magnification at which the whole canvas fits `visible`; it may enlarge a small
    // canvas (up to the maximum) as well as shrink a big one. 1 for an empty canvas.
    static double toFit(QSizeF canvas, QSizeF visible);
};

} // namespace vorlix
