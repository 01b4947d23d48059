#pragma once
// What the canvas shows of the pointer while no button is held: the cursor that says what
// a click would do, the automatic ruler under it, and the colour under it. It keeps the
// sampler that answers the colours and the ruler's edges from a picture of the document,
// kept until the document changes.

#include "core/imaging/PixelSampler.h"
#include "core/model/Geometry.h"
#include "core/model/Style.h"

#include <QCursor>

#include <optional>

namespace vorlix {

class Canvas;

class CanvasPointerFeedback {
public:
    // Part of `canvas`, which outlives it.
    explicit CanvasPointerFeedback(Canvas& canvas) : m_canvas(canvas) {}
    CanvasPointerFeedback(const CanvasPointerFeedback&) = delete;
    CanvasPointerFeedback& operator=(const CanvasPointerFeedback&) = delete;

    // The pointer moved with no button held.
    void hover(Point point);
    // The cursor that says what a click at the canvas point would do.
    QCursor cursorAt(Point point) const;
    // The colour drawn at a canvas point; nothing where nothing is drawn.
    std::optional<RGBAColor> colorAt(Point point);
    // The document changed: the sampler's picture is dropped.
    void documentChanged() { m_sampler.invalidate(); }

private:
    // The cursor of an edit gesture at a canvas point: a selected annotation's handle, or
    // a corner of the selected panel with the select tool.
    std::optional<QCursor> editCursorAt(Point point) const;

    Canvas& m_canvas;
    PixelSampler m_sampler;
};

} // namespace vorlix
