#pragma once
// The pointer gestures of the current tool, where no session takes the pointer: what a
// press grabs (a handle, an annotation, a panel) or begins (drawing, a rubber band, a
// region, the ruler), how each drag event carries the gesture on, what its release
// commits, and cancelling it. The gesture under way is the canvas's shared state
// (`CanvasState::drag`), which the view draws; it changes only here and in its sessions'
// hand-overs.

#include "core/model/Geometry.h"

#include <QUuid>
#include <Qt>

namespace vorlix {

class Canvas;

class CanvasGestures {
public:
    // Part of `canvas`, which outlives it.
    explicit CanvasGestures(Canvas& canvas) : m_canvas(canvas) {}
    CanvasGestures(const CanvasGestures&) = delete;
    CanvasGestures& operator=(const CanvasGestures&) = delete;

    // A press with the current tool: a tool that grabs objects grabs a handle, an
    // annotation or a panel first; else its gesture starts.
    void press(Point point, bool shift, int clickCount);
    // A drag event: whether the gesture moved on (and may autoscroll).
    bool drag(Point point, Qt::KeyboardModifiers modifiers);
    // Commits the gesture under way and ends it.
    void release();
    // Ends the pointer gesture under way, with its editor interaction, its guides and its
    // preview, as if it had not begun; an open continuous change is dropped with it. False
    // when no gesture runs.
    bool cancel();

private:
    bool grabHandle(Point point);
    bool grabAnnotation(Point point, bool shift, int clickCount);
    bool grabPanel(Point point, bool shift);
    void startToolGesture(Point point);
    // One overload per gesture: a drag step, and what the release commits. A new gesture
    // compiles once both, and the cancel and the drawing of its preview, say what it does.
    struct GestureStep;
    struct GestureEnd;
    // Opens the editor interaction of a gesture that edits, ending a continuous change first.
    void beginGesture();
    void alignHighlighterToText(const QUuid& id);

    Canvas& m_canvas;
};

} // namespace vorlix
