#pragma once
// A crop being chosen for one panel. The panel shows uncropped (`preview`) while the
// document keeps its crop; the pointer moves the crop rectangle, drags its handles or
// draws a new one, and applying it changes the panel's crop as one undo step "Ritaglia".
// Nothing in the document changes before that, so cancelling only drops the session.
//
// Canvas points, y downwards; the crop rectangle is in the panel's image pixels.
// Tolerances and the overlay's lines are screen points divided by the magnification.

#include "app/editor/canvas/sessions/CropGeometry.h"
#include "core/model/DocumentEditor.h"

#include <QColor>
#include <QCursor>
#include <QRect>
#include <QRegion>
#include <QUuid>

#include <functional>
#include <optional>

class QPainter;

namespace vorlix {

class CropSession {
public:
    // The whole current crop of `panel` chosen.
    explicit CropSession(const Panel& panel);
    // A session on the panel at `pointer`, else on the first panel; none without panels.
    static std::optional<CropSession> begin(const DocumentModel& model, std::optional<Point> pointer);

    const QUuid& panelID() const { return m_panelID; }
    // The crop rectangle, in image pixels.
    const Rect& rect() const { return m_rect; }
    const Panel& preview() const { return m_preview; }
    // The crop rectangle on the canvas.
    Rect canvasRect() const;
    // A pointer gesture is under way.
    bool isDragging() const { return !std::holds_alternative<cropdrag::None>(m_drag); }

    // The document as the canvas shows it: the panel replaced by its uncropped preview.
    DocumentModel shownModel(const DocumentModel& model) const;
    // Keeps the session on its panel as the document changes under it (an undo or a
    // redo): the preview shows the panel as it now is. False when the panel is gone.
    bool follow(const DocumentModel& model);

    // A press grabs a handle, the rectangle (when it has room to move) or the place where
    // a new one starts. A double click grabs nothing: it applies the crop, which the caller does.
    void press(Point point, const DocumentModel& model, double magnification);
    // Where the pointer puts the rectangle; false when it stays (no gesture, or a
    // rectangle under the minimum).
    bool drag(Point point, bool constrained, CropAspect aspect, const DocumentModel& model, double magnification,
              const std::function<double(Point)>& pixelsPerPoint);
    void release() { m_drag = cropdrag::None{}; }

    void setRect(const Rect& rect) { m_rect = rect; }
    // The rectangle held to `aspect` about its centre inside the limit.
    void fitToAspect(CropAspect aspect, const DocumentModel& model);

    // The crop as one undo step "Ritaglia".
    void apply(DocumentEditor& editor) const;

    // The cursor for a press at `point`: a handle's, a hand over a rectangle that can
    // move, else a cross.
    QCursor cursor(Point point, const DocumentModel& model, double magnification) const;
    // The overlay: the limit dimmed outside the rectangle, its thirds, border and handles.
    void draw(QPainter& painter, const DocumentModel& model, double magnification, const QColor& accent) const;
    // What the overlay changes when the rectangle moves from one canvas rectangle to the
    // other: the band between them and the marks of each, in viewport pixels.
    static QRegion changedArea(const Rect& before, const Rect& after,
                               const std::function<QRect(const Rect&)>& toViewport);

    bool operator==(const CropSession&) const = default;

private:
    // A press at `point` would move the rectangle: it lies inside one that can move.
    bool movesFrom(Point point, const DocumentModel& model, double magnification) const;

    QUuid m_panelID;
    Rect m_rect;
    Panel m_preview;
    CropDrag m_drag;
};

} // namespace vorlix
