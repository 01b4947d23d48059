#pragma once
// The arithmetic of a crop being chosen: how far the rectangle may reach, which of its
// handles the pointer is on, and where a drag of the rectangle, of a handle or of a new
// rectangle puts it. Canvas points, y downwards, except the crop rectangle, which is in
// the image pixels of the panel being cropped; `preview` is that panel uncropped.
// Tolerances are screen points divided by the magnification.

#include "core/model/CropAspect.h"
#include "core/model/DocumentModel.h"
#include "core/model/Geometry.h"
#include "core/shapes/CanvasShape.h"

#include <functional>
#include <optional>
#include <variant>

namespace vorlix {

// The gesture of a crop: the rectangle moved (`rect` its canvas rectangle and `start` the
// pointer at the press), one of its handles dragged, or a new one drawn.
namespace cropdrag {
struct None {
    bool operator==(const None&) const = default;
};
struct Move {
    Point start;
    Rect rect;
    bool operator==(const Move&) const = default;
};
struct Resize {
    Handle handle;
    Rect rect;
    bool operator==(const Resize&) const = default;
};
struct New {
    Point start;
    bool operator==(const New&) const = default;
};
} // namespace cropdrag
using CropDrag = std::variant<cropdrag::None, cropdrag::Move, cropdrag::Resize, cropdrag::New>;

inline constexpr double cropHandleRadius = 4.5;    // screen points
inline constexpr double cropHandleCatch = 4.5 + 4; // screen points
inline constexpr double cropEdgeSnap = 6;          // screen points
inline constexpr double cropMinimumPixels = 4;     // image pixels

// How far the crop may reach: the uncropped panel with the annotations that stick out of
// it, and in a one-panel document the document's own annotations too; whole points.
Rect cropLimit(const DocumentModel& model, const Panel& preview);
// The first of the rectangle's eight handles within catch of `at`.
std::optional<Handle> cropHandleAt(const Rect& canvasRect, Point at, double magnification);
// Whether the rectangle has room to move inside its limit: a rectangle that fills the
// limit (as the whole image does when a session opens) to within the edge snap cannot, so
// a press inside it draws a new one instead.
bool cropRectCanMove(const Rect& canvasRect, const Rect& limit, double magnification);

struct CropDragInput {
    const Panel& preview;
    const CropDrag& drag;
    Point point;
    bool constrained = false;
    CropAspect aspect = CropAspect::free;
    Rect limit;
    double magnification = 1;
    // Image pixels per canvas point at a canvas point.
    std::function<double(Point)> pixelsPerPoint;
};

// The new crop rectangle (image pixels) for a drag event; nothing when the event is to be
// ignored (no gesture, or a result under the minimum size).
std::optional<Rect> draggedCropRect(const CropDragInput& input);

// The rectangle held to an aspect about its centre inside the limit, in whole pixels.
Rect aspectFittedCropRect(const Rect& rect, const Panel& preview, CropAspect aspect, const Rect& limit);

} // namespace vorlix
