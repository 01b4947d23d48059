#pragma once
// A small annotation of each kind for tests that need one of every kind: the points that
// make it inside a cell of 36 × 30 points from the cell's top-left corner, and its text.
// The switch names every kind, so a new kind does not compile until it has its sample.

#include "core/model/AnnotationKind.h"
#include "core/model/Geometry.h"
#include "core/shapes/ShapeGeometry.h"

#include <QString>

#include <vector>

namespace vorlix::test {

struct AnnotationSample {
    std::vector<Point> points;
    QString text;
};

inline AnnotationSample sampleOf(AnnotationKind kind)
{
    using P = std::vector<Point>;
    switch (kind) {
    case AnnotationKind::arrow:
    case AnnotationKind::rectangle:
    case AnnotationKind::ellipse:
    case AnnotationKind::pixelate:
    case AnnotationKind::blur:
    case AnnotationKind::spotlight:
        return {P{{0, 0}, {36, 30}}, {}};
    case AnnotationKind::line:
        return {P{{0, 30}, {36, 0}}, {}};
    case AnnotationKind::text:
        return {P{{0, 0}}, QStringLiteral("Ab")};
    case AnnotationKind::callout:
        return {P{{0, 0}, {30, 34}}, QStringLiteral("Ab")};
    case AnnotationKind::highlighter:
        return {P{{0, 15}, {36, 15}}, {}};
    case AnnotationKind::pencil:
        return {P{{0, 0}, {12, 20}, {24, 6}, {36, 30}}, {}};
    case AnnotationKind::number:
        return {P{{18, 15}}, {}};
    case AnnotationKind::stamp:
        return {P{{18, 15}}, QStringLiteral("✓")};
    case AnnotationKind::cursor:
        return {P{{10, 5}}, {}};
    case AnnotationKind::lens:
        return {LensGeometry::points(Rect(0, 0, 14, 14), Rect(20, 10, 24, 24)), {}};
    }
    return {};
}

} // namespace vorlix::test
