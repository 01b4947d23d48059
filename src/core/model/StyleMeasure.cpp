/*
 * Chooses the one style field that the wheel and slider move for a set of kinds, moves a value
 * along it by whole steps within the measure's bounds, and words that value for display.
 */
#include "core/model/StyleMeasure.h"

#include "core/model/Geometry.h"

#include <algorithm>
#include <cmath>

namespace vorlix {

using namespace Qt::StringLiterals;

StyleMeasure StyleMeasure::primary(const std::set<AnnotationKind>& kinds)
{
    const StyleMeasure lineWidth{u"Spessore"_s, &Style::lineWidth, 1, 1, 48, Format::wholeNumber};
    // all_of holds for an empty set, so no kinds at all yields the font size.
    if (std::all_of(kinds.begin(), kinds.end(),
                    [](AnnotationKind k) { return measuredBy(k) == KindMeasure::fontSize; }))
        return {u"Dimensione"_s, &Style::fontSize, 1, 8, 120, Format::wholeNumber};
    // A mix of kinds that are not all text-sized falls back to line width.
    if (kinds.size() != 1)
        return lineWidth;
    switch (measuredBy(*kinds.begin())) {
    case KindMeasure::lineWidth:
    case KindMeasure::fontSize: // answered above
        return lineWidth;
    case KindMeasure::filterStrength:
        return {u"Intensità"_s, &Style::filterIntensity, 1, 2, 40, Format::wholeNumber};
    case KindMeasure::darkness:
        return {u"Oscurità"_s, &Style::filterIntensity, 0.05, 0.2, 0.9, Format::percentage};
    case KindMeasure::magnification:
        return {u"Ingrandimento"_s, &Style::filterIntensity, 0.25, 1.5, 10, Format::magnification};
    }
    return lineWidth;
}

double StyleMeasure::value(double value, double movedBy) const
{
    // With darkness, 0.88 moved by +1 gives 0.93, which is returned as the upper bound 0.9.
    const double moved = value + movedBy * step;
    if (moved < lowerBound)
        return lowerBound;
    if (moved > upperBound)
        return upperBound;
    return moved;
}

QString StyleMeasure::formatted(double value) const
{
    switch (format) {
    case Format::wholeNumber:
        return QString::number(roundedInt64(value));
    case Format::percentage:
        // 0.35 reads "35%".
        return QString::number(roundedInt64(value * 100)) + u'%';
    case Format::magnification:
        // One decimal with a comma: 1.5 reads "1,5×".
        return QString::asprintf("%.1f", value).replace(u'.', u',') + u'×';
    }
    return {};
}

} // namespace vorlix
