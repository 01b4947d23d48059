#pragma once
// The canvas's side of its sessions (sessions/: crop, cut-out, in-place text): the one
// that runs, opening and ending each, and giving the pointer to it; the cut-out's
// sensitivity and the crop's aspect, kept for the next sessions; and the text recognition
// of a region drawn with the OCR tool. A session owns its state and the code of its work;
// here it meets the canvas's view, tool and selection. The host keeps the widget that
// takes a text session's typing.

#include "app/editor/canvas/CanvasState.h"
#include "app/editor/canvas/sessions/CropSession.h"
#include "app/editor/canvas/sessions/CutOutSession.h"
#include "app/editor/canvas/sessions/TextSession.h"
#include "core/model/CropAspect.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <set>
#include <variant>

class QObject;

namespace vorlix {

class CanvasHost;
class CanvasStyleEditing;
class DocumentEditor;
class ImagesAtHand;
class ProjectDocument;
class Settings;

namespace TextRecognition {
struct Result;
}

// The canvas as its sessions see it: the tool a session ends with, the selection it
// sets, the recognition region, the continuous change a session ends first, the
// document that takes a cut-out, and what the canvas shows of a session. The canvas
// implements it.
class SessionsCanvas {
public:
    virtual const CanvasState& state() const = 0;
    virtual void setTool(Tool tool) = 0;
    virtual void setSelection(std::set<QUuid> selection) = 0;
    virtual void setSelectedPanel(std::optional<QUuid> panelID) = 0;
    virtual void setTextRegion(std::optional<Rect> region) = 0;
    virtual void endContinuousChange() = 0;
    virtual void noteActivity() = 0;
    // Something the window shows may have changed.
    virtual void stateChanged() = 0;
    // The running session was replaced: what the canvas shows and its bounds follow.
    virtual void sessionDidChange() = 0;
    // Image pixels per canvas point at a canvas point.
    virtual double pixelsPerPoint(Point point) const = 0;
    // The document that takes a placed cut-out and names it; none without one.
    virtual ProjectDocument* document() const = 0;

protected:
    ~SessionsCanvas() = default;
};

// The session that runs, at most one: it takes the pointer and keys before the tool does.
struct NoSession {
    bool operator==(const NoSession&) const = default;
};
using Session = std::variant<NoSession, CropSession, CutOutSession, TextSession>;

class CanvasSessions {
public:
    // All of them outlive the sessions. The cut-out's sensitivity is kept in `settings`,
    // a new text takes its tool's style from `styles`, and a recognition's result reaches
    // the canvas only while `lifetime` lasts.
    CanvasSessions(DocumentEditor& editor, const ImagesAtHand& images, Settings& settings, CanvasHost& host,
                   const CanvasStyleEditing& styles, SessionsCanvas& canvas, QObject& lifetime);
    CanvasSessions(const CanvasSessions&) = delete;
    CanvasSessions& operator=(const CanvasSessions&) = delete;

    // The session that runs; NoSession when none does.
    const Session& running() const { return m_session; }
    bool isRunning() const { return !std::holds_alternative<NoSession>(m_session); }
    // The running session of type S, if that is the one that runs.
    template <class S>
    const S* session() const
    {
        return std::get_if<S>(&m_session);
    }
    double cutOutSensitivity() const { return m_cutOutSensitivity; }
    CropAspect cropAspect() const { return m_cropAspect; }

    // A press, drag and release while a session runs; false when the session leaves it
    // to the tool (no session, or a cut-out press outside its region).
    bool press(Point point, int clickCount);
    bool drag(Point point, bool constrained);
    bool release();
    // Keeps a running crop on its panel as the document changes under it (an undo or
    // redo): the preview shows the panel as it now is, and a removed panel ends the crop.
    void followCropPanel();

    // ---- In-place text ----
    // Opens a session for a new text (kind text, no tail) or callout (kind callout, `tail`
    // its tip) whose first line is centred vertically on `at` and begins at its x.
    void beginNewText(Point at, AnnotationKind kind, std::optional<Point> tail);
    // Opens a session on an existing text or callout, all its text selected; nothing when
    // there is no such annotation.
    void beginEditingText(const QUuid& id);
    // Ends in-place text editing, keeping what was typed, as one undo step at most;
    // before the document is saved, copied or closed.
    void commitTextEditing();
    // The editing widget's text changed.
    void typedTextChanged(const QString& text);
    // The text being typed takes `style`, and the editing widget follows; nothing without
    // a text session.
    void restyleText(const Style& style);

    // ---- Cut-out ----
    // Starts a session over a canvas rectangle at least 4 x 4 points that renders; a beep
    // when nothing of it remains.
    void beginCutOut(const Rect& rect);
    // Takes the last seed back; a beep when there is none.
    void removeLastCutOutHole();
    // Ends the session; nothing is placed.
    void cancelCutOut();
    // Clamped to 0 ... 1, kept for the next sessions too.
    void setCutOutSensitivity(double value);
    struct CutOutPNG {
        QByteArray data;
        QString fileName; // without extension
    };
    // The current result as PNG; nothing without a session or a result.
    std::optional<CutOutPNG> cutOutPNG() const;
    // Puts the result on the clipboard; false, with a beep, when there is none.
    bool copyCutOut();
    // Adds the result as a new selected panel in one step "Scontorna" and ends the session.
    void placeCutOut();

    // ---- Crop ----
    // Opens a session on the panel under the pointer, else the first; none without panels.
    void beginCrop();
    // Ends the session as one undo step "Ritaglia" and goes back to select.
    void applyCrop();
    // Ends the session leaving the document as it was, and goes back to select.
    void cancelCrop();
    // Remembered for later sessions; a running session's rectangle is fitted to it.
    void setCropAspect(CropAspect aspect);
    // The running session's rectangle, in its panel's image pixels.
    void setCropRect(const Rect& rect);

    // ---- Text recognition of a region ----
    // Renders the OCR region and reads its text and codes on the work pool: the text goes
    // to the clipboard, and the host shows the result while the region is still the one
    // read. A region under 4 x 4 points is dropped at once, one that renders nothing once
    // that is known.
    void recognizeText();
    // The result shown beside the region was closed: the region goes with it (the view).
    void closeTextResult();

private:
    // Replaces the running session (ending none of its work) and redraws.
    void setSession(Session session);
    // The running session of type S, to change it in place.
    template <class S>
    S* runningSession()
    {
        return std::get_if<S>(&m_session);
    }
    void startTextSession(TextSession session, bool selectAll);
    void addCutOutHole(Point point, bool everywhere);
    void dragCrop(CropSession& crop, Point point, bool constrained);
    void textRecognized(const TextRecognition::Result& result, const Rect& region);

    DocumentEditor& m_editor;
    const ImagesAtHand& m_images;
    Settings& m_settings;
    CanvasHost& m_host;
    const CanvasStyleEditing& m_styles;
    SessionsCanvas& m_canvas;
    QObject& m_lifetime;
    Session m_session;
    double m_cutOutSensitivity;
    CropAspect m_cropAspect = CropAspect::free;
};

} // namespace vorlix
