/*
 * Turns an export's resolution choice into the density it renders at, in bitmap pixels per canvas
 * point. nativePixelsPerPoint finds the densest panel at its current scale. exportPixelsPerPoint
 * dispatches on the resolution variant and, for a width cap, lowers that native density until the
 * canvas fits.
 */
#include "core/model/ExportOptions.h"

#include "core/model/Overloaded.h"
#include "core/model/PanelGeometry.h"

#include <algorithm>
#include <limits>

namespace vorlix {

double nativePixelsPerPoint(const DocumentModel& document)
{
    if (document.panels.empty())
        return 1.0;
    // Starts below any value, so the first panel always sets the running maximum.
    double density = -std::numeric_limits<double>::infinity();
    for (const Panel& panel : document.panels)
        density = std::max(density, panel.pixelsPerPoint / std::max(panel.scale, minimumDivisor));
    return density;
}

double exportPixelsPerPoint(const DocumentModel& document, const ExportOptions& options, const Rect& canvasBounds)
{
    return std::visit(Overloaded{[](const ExportOptions::Normal&) { return 1.0; },
                                 [&](const ExportOptions::Native&) { return nativePixelsPerPoint(document); },
                                 [](const ExportOptions::Scale& s) { return s.factor; },
                                 [&](const ExportOptions::MaxWidth& cap) {
                                     const double native = nativePixelsPerPoint(document);
                                     // A null rect counts as zero width, which falls back to the
                                     // native density below.
                                     const double width = canvasBounds.isNull() ? 0 : canvasBounds.width();
                                     // A zero-width canvas or a cap under one pixel would give an
                                     // infinite or non-positive density: neither is a cap.
                                     if (!(width > 0) || cap.width < 1)
                                         return native;
                                     const double limit = static_cast<double>(cap.width);
                                     // Native 2 over a 1000-point canvas would be 2000 pixels, so
                                     // a 1200 cap gives 1200 / 1000 = 1.2; a canvas already within
                                     // the cap keeps native.
                                     return native * width > limit ? limit / width : native;
                                 }},
                      options.resolution);
}

} // namespace vorlix
