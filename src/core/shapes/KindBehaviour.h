#pragma once
// What each annotation kind does as a shape, one row per kind in KindBehaviour.cpp: how
// its points are laid out, its bounds, hit test, handles and resizing, whether a change
// of it reaches past its bounds, and the style controls the inspector shows for it. The
// rows follow AnnotationKind one for one, in order, checked when compiling; every field
// of a row is required, so a new kind does not compile until its row says each of them.
//
// The other rows of a kind: its facts and default style (core/model/AnnotationKind.cpp,
// which decoding needs) and its drawing (core/render/AnnotationDrawing.cpp).
//
// Canvas points, y down.

#include "core/shapes/CanvasShape.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace vorlix {

// How a kind's points are laid out.
enum class PointLayout : std::uint8_t {
    ends,     // p0 start, p1 end, an optional p2 the line bends through
    box,      // two opposite corners of its rectangle
    polyline, // every point of a stroke drawn by hand
    anchor,   // one point: a number's or stamp's centre, a cursor's tip, a text's top-left
    callout,  // p0 the box's top-left, p1 the tail's tip, an optional p2 the box's bottom-right
    lens,     // the source's corners, then the magnified view's
};

// The groups of style controls that a selection of several kinds shows when every kind
// in it has the group, in this order, in one row.
enum class StyleGroup : std::uint8_t {
    lineWidth,
    arrowHeads,
    strokePattern,
    lineEnds,
    // The contrasting outline and the chalk stroke, which the kind is then drawn with.
    outlineAndChalk,
    measure,
    fill,
};

class StyleGroups {
public:
    constexpr StyleGroups(std::initializer_list<StyleGroup> groups)
    {
        for (StyleGroup group : groups)
            m_bits |= bit(group);
    }
    constexpr bool contains(StyleGroup group) const { return (m_bits & bit(group)) != 0; }

private:
    static constexpr std::uint32_t bit(StyleGroup group) { return std::uint32_t(1) << unsigned(group); }
    std::uint32_t m_bits = 0;
};

// The rows of controls a kind shows when it is the only kind selected, in place of its
// style groups.
enum class StylePanel : std::uint8_t {
    number,
    stamp,
    text,
    callout,
    highlighter,
    cursor,
    pixelate,
    blur,
    spotlight,
    lens,
};

struct KindBehaviour {
    AnnotationKind kind;
    PointLayout points;
    // Null when the shape has nothing to show (too few points).
    Rect (*shapeBounds)(const CanvasShape& shape);
    bool (*hitTest)(const CanvasShape& shape, Point point, double tolerance);
    std::vector<HandlePosition> (*handles)(const CanvasShape& shape);
    // The shape's new points when a handle is dragged to `to`.
    std::vector<Point> (*resized)(const CanvasShape& shape, const Handle& handle, Point to, bool constrained);
    // A change of it changes pixels outside its bounds (a spotlight dims the rest of its
    // panel, a lens's view shows what lies under its source): the canvas repaints it all.
    bool changesBeyondBounds;
    std::optional<StylePanel> stylePanel;
    StyleGroups styleGroups;
};

const KindBehaviour& kindBehaviour(AnnotationKind kind);

// Geometry is the rectangle spanned by the first two points.
inline bool isRectangular(AnnotationKind kind) { return kindBehaviour(kind).points == PointLayout::box; }
// May get the contrasting shape outline and the chalk stroke.
inline bool isOutlinable(AnnotationKind kind)
{
    return kindBehaviour(kind).styleGroups.contains(StyleGroup::outlineAndChalk);
}

} // namespace vorlix
