/*
 * Keeps magnifications within EditorZoom's limits and computes the fit magnification; non-finite
 * or empty input gives 1.
 */
#include "app/editor/window/EditorZoom.h"

#include <algorithm>
#include <cmath>

namespace vorlix {

double EditorZoom::clamped(double magnification)
{
    // std::clamp would pass NaN through unchanged, so any non-finite value gives 1.
    if (!std::isfinite(magnification))
        return 1;
    return std::clamp(magnification, minimum, maximum);
}

double EditorZoom::toFit(QSizeF canvas, QSizeF visible)
{
    if (canvas.width() <= 0 || canvas.height() <= 0 || visible.width() <= 0 || visible.height() <= 0)
        return 1;
    return clamped(std::min(visible.width() / canvas.width(), visible.height() / canvas.height()));
}

} // namespace vorlix
