#pragma once
// The pointer gestures of the current tool, where no session takes the pointer: what a
// press grabs (a handle, an annotation, a panel) or begins (drawing, a rubber band, a
// region, the ruler), how each drag event carries the gesture on, what its release
// commits, and cancelling it. The gesture under way is the canvas's state
// (`CanvasState::drag`), which the view draws; only the gestures change it, through
// `setDrag`.

#include "app/editor/canvas/CanvasState.h"
#include "core/model/Geometry.h"

#include <QUuid>
#include <Qt>

#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace vorlix {

class CanvasClipboard;
class CanvasHost;
class CanvasPointerFeedback;
class CanvasSessions;
class CanvasStyleEditing;
class DocumentEditor;
class ImagesAtHand;
class Settings;

// The canvas as its gestures see it: the gesture under way, the selection and the marks
// a gesture sets, the continuous change it ends or drops, and placing a one-click shape.
// The canvas implements it.
class GesturesCanvas {
public:
    virtual const CanvasState& state() const = 0;
    // The gesture under way; the view repaints, except while a shape is drawn, whose
    // every step the document's change repaints.
    virtual void setDrag(Drag drag) = 0;
    virtual void setSelection(std::set<QUuid> selection) = 0;
    virtual void setSelectedPanel(std::optional<QUuid> panelID) = 0;
    virtual void setGuides(std::vector<Guide> guides) = 0;
    virtual void setMeasurement(std::optional<Measurement> measurement) = 0;
    virtual void setTextRegion(std::optional<Rect> region) = 0;
    virtual void endContinuousChange() = 0;
    // An open continuous change is dropped with a cancelled gesture, not ended.
    virtual void dropContinuousChange() = 0;
    // Adds a shape as one undo step under a new id and selects just it.
    virtual QUuid place(const CanvasShape& shape, const QString& actionName) = 0;

protected:
    ~GesturesCanvas() = default;
};

class CanvasGestures {
public:
    // All of them outlive the gestures. A gesture that hands over begins a session, a
    // shape takes its tool's style from `styles`, the colour picker's click samples through
    // `pointerFeedback` and copies through `clipboard`, and a stamp is the one in `settings`.
    CanvasGestures(DocumentEditor& editor, const ImagesAtHand& images, const Settings& settings, CanvasHost& host,
                   CanvasSessions& sessions, const CanvasStyleEditing& styles, CanvasPointerFeedback& pointerFeedback,
                   CanvasClipboard& clipboard, GesturesCanvas& canvas)
        : m_editor(editor),
          m_images(images),
          m_settings(settings),
          m_host(host),
          m_sessions(sessions),
          m_styles(styles),
          m_pointerFeedback(pointerFeedback),
          m_clipboard(clipboard),
          m_canvas(canvas)
    {
    }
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
    // What a gesture's end leaves to do: the undo step its editor interaction becomes, when
    // it holds one, and whether the pointer's feedback is still the gestures' (not once the
    // gesture handed over to what it began: a text, a cut).
    struct Ending {
        std::optional<QString> step = std::nullopt;
        bool keepsPointer = true;
    };
    Ending commitGesture();
    // The drag goes, the frame is fitted again and the cursor says what a click would do.
    void endDrag();
    // Opens the editor interaction of a gesture that edits, ending a continuous change first.
    void beginGesture();
    // The interaction's finish, when another change comes first: the gesture is committed
    // as the release would, and the editor ends the interaction as its step.
    QString finishForChange();
    void alignHighlighterToText(const QUuid& id);

    DocumentEditor& m_editor;
    const ImagesAtHand& m_images;
    const Settings& m_settings;
    CanvasHost& m_host;
    CanvasSessions& m_sessions;
    const CanvasStyleEditing& m_styles;
    CanvasPointerFeedback& m_pointerFeedback;
    CanvasClipboard& m_clipboard;
    GesturesCanvas& m_canvas;
};

} // namespace vorlix
