#pragma once
// What one canvas knows beyond its document and shares among its parts and with the view
// that draws it: the current tool, the selection, the transient marks (guides,
// measurement, automatic ruler, recognition region, the colour under the pointer), the
// pointer gesture under way, and the continuous change still open. Plain values, held by
// the canvas and changed only through its named operations (`Canvas::setSelection`, …),
// each of which repaints and tells what that change needs. What only one part needs it
// keeps itself (the running session in CanvasSessions, the tools' styles in
// CanvasStyleEditing). Positions are canvas points, y downwards.

#include "app/editor/tools/Tool.h"
#include "core/model/DocumentModel.h"
#include "core/model/Geometry.h"
#include "core/model/Style.h"
#include "core/shapes/CanvasShape.h"

#include <QString>
#include <QUuid>

#include <map>
#include <optional>
#include <set>
#include <variant>
#include <vector>

namespace vorlix {

// A snap guide shown while a panel is moved.
struct Guide {
    Point from;
    Point to;
    bool operator==(const Guide&) const = default;
};

// The ruler tool's measurement.
struct Measurement {
    Point start;
    Point end;
    bool operator==(const Measurement&) const = default;
};

// The automatic ruler under the pointer: the point and the runs of like pixels through it.
struct AutoRuler {
    Point point;
    Rect edges;
    bool operator==(const AutoRuler&) const = default;
};

// Pointer gestures: what a press of the left button has grabbed, carried through its
// drags to its release. `None` comes first so that a new state has no gesture.
namespace drag {
struct None {
    bool operator==(const None&) const = default;
};
// A creation tool was pressed; nothing exists until the pointer travels far enough.
struct Pending {
    Point start;
    AnnotationKind kind = AnnotationKind::rectangle;
    bool operator==(const Pending&) const = default;
};
// A two-point annotation `id` of `kind` is being drawn from `start`.
struct Creating {
    QUuid id;
    AnnotationKind kind = AnnotationKind::rectangle;
    Point start;
    bool operator==(const Creating&) const = default;
};
// A hand-drawn stroke `id` of `kind` (a kind whose points are a polyline) being collected.
struct Sketching {
    QUuid id;
    AnnotationKind kind = AnnotationKind::pencil;
    std::vector<Point> points;
    bool operator==(const Sketching&) const = default;
};
// The selected annotations dragged; `originals` holds each one's canvas points at the press.
struct Moving {
    Point start;
    std::map<QUuid, std::vector<Point>> originals;
    bool operator==(const Moving&) const = default;
};
// One handle of the single selected annotation dragged.
struct Resizing {
    QUuid id;
    Handle handle;
    CanvasShape original;
    Point start;
    bool operator==(const Resizing&) const = default;
};
// A rubber band selecting what it meets; `base` is the selection it started from.
struct Marquee {
    Point start;
    Point current;
    std::set<QUuid> base;
    bool operator==(const Marquee&) const = default;
};
// The region for text recognition being drawn.
struct SelectingText {
    Point start;
    bool operator==(const SelectingText&) const = default;
};
// The region for a cut-out being drawn.
struct SelectingCutOut {
    Point start;
    Point current;
    bool operator==(const SelectingCutOut&) const = default;
};
// A panel dragged; `origin` is its origin at the press.
struct MovingPanel {
    QUuid id;
    Point start;
    Point origin;
    bool operator==(const MovingPanel&) const = default;
};
// A panel scaled by a corner; `anchor` is the opposite corner, which stays put.
struct ScalingPanel {
    QUuid id;
    Point anchor;
    Panel original;
    bool operator==(const ScalingPanel&) const = default;
};
// A callout's tail tip was pressed; its box goes where the button is released.
struct PlacingCallout {
    Point tip;
    Point current;
    bool operator==(const PlacingCallout&) const = default;
};
// A strip marked across a panel for removal.
struct CuttingStrip {
    QUuid panelID;
    Point start;
    Point current;
    bool operator==(const CuttingStrip&) const = default;
};
// The ruler measuring; its two ends are the canvas's measurement.
struct Measuring {
    bool operator==(const Measuring&) const = default;
};
} // namespace drag
using Drag = std::variant<drag::None, drag::Pending, drag::Creating, drag::Sketching, drag::Moving, drag::Resizing,
                          drag::Marquee, drag::SelectingText, drag::SelectingCutOut, drag::MovingPanel,
                          drag::ScalingPanel, drag::PlacingCallout, drag::CuttingStrip, drag::Measuring>;

// A change made of many events (a slider held, the wheel turning, a caption typed) that
// ends as one undo step: the editor's interaction holds it open. `subject` says whose it
// is, and `actionName` the step it ends as. A pointer gesture or a one-off edit that
// starts meanwhile ends it first, under this name.
struct ContinuousChange {
    enum class Subject { style, document };
    Subject subject = Subject::style;
    QString actionName;
    bool operator==(const ContinuousChange&) const = default;
};

struct CanvasState {
    Tool tool = Tool::select;
    std::set<QUuid> selection;
    std::optional<QUuid> selectedPanel;
    std::vector<Guide> guides;
    std::optional<RGBAColor> hoveredColor;
    std::optional<Measurement> measurement;
    std::optional<AutoRuler> autoRuler;
    std::optional<Rect> textRegion;
    Drag drag;
    std::optional<ContinuousChange> continuousChange;

    bool operator==(const CanvasState&) const = default;

    bool hasDrag() const { return !std::holds_alternative<drag::None>(drag); }
    bool isChanging(ContinuousChange::Subject subject) const
    {
        return continuousChange && continuousChange->subject == subject;
    }
};

} // namespace vorlix
