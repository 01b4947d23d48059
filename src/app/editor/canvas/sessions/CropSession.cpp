/*
 * Keeps the state of choosing a crop for one panel: the rectangle in image pixels, the uncropped
 * preview and the current gesture. press picks the gesture, drag passes it to draggedCropRect with
 * a freshly computed limit and stores the result, and release clears it. cursor and draw read the
 * same state, so the pointer shape and the overlay match what a press would do. Only apply touches
 * the document. follow rebuilds the preview after the document changes and leaves the rectangle as
 * it is.
 */
#include "app/editor/canvas/sessions/CropSession.h"

#include "app/editor/canvas/CanvasHandles.h"
#include "core/document/CropAndStrips.h"
#include "core/document/PanelRecrop.h"
#include "core/imaging/PixelSampler.h"
#include "core/model/Overloaded.h"
#include "core/model/PanelGeometry.h"

#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// Alpha fraction of the dim veil, which becomes int(0.55 * 255 + 0.5) = 140.
constexpr double dimming = 0.55;
constexpr double thirdsAlpha = 0.45;
constexpr double borderWidth = 1.5; // screen points

} // namespace

CropSession::CropSession(const Panel& panel)
    : m_panelID(panel.id), m_rect(cropRect(panel)), m_preview(recropped(panel, std::nullopt))
{
}

std::optional<CropSession> CropSession::begin(const DocumentModel& model, std::optional<Point> pointer)
{
    // A pointer outside every panel, or no pointer at all, falls back to the first panel.
    const Panel* chosen = pointer ? panelAt(model, *pointer) : nullptr;
    if (!chosen && !model.panels.empty())
        chosen = &model.panels.front();
    if (!chosen)
        return std::nullopt;
    return CropSession(*chosen);
}

Rect CropSession::canvasRect() const { return canvasRectFromImage(m_preview, m_rect); }

DocumentModel CropSession::shownModel(const DocumentModel& model) const
{
    // The whole model is copied, and only the panel with the session's ID is swapped for the
    // preview.
    DocumentModel shown = model;
    for (Panel& panel : shown.panels) {
        if (panel.id == m_panelID)
            panel = m_preview;
    }
    return shown;
}

bool CropSession::follow(const DocumentModel& model)
{
    const Panel* panel = findPanel(model, m_panelID);
    if (!panel)
        return false;
    // Only the preview is rebuilt; m_rect keeps its image-pixel value.
    m_preview = recropped(*panel, std::nullopt);
    return true;
}

void CropSession::press(Point point, const DocumentModel& model, double magnification)
{
    const Rect r = canvasRect();
    // Handles take priority: a press near a corner handle resizes even when it also lies inside
    // the rectangle.
    if (const std::optional<Handle> handle = cropHandleAt(r, point, magnification))
        m_drag = cropdrag::Resize{*handle, r};
    else if (movesFrom(point, model, magnification))
        m_drag = cropdrag::Move{point, r};
    else
        m_drag = cropdrag::New{point};
}

bool CropSession::movesFrom(Point point, const DocumentModel& model, double magnification) const
{
    const Rect r = canvasRect();
    return r.contains(point) && cropRectCanMove(r, cropLimit(model, m_preview), magnification);
}

bool CropSession::drag(Point point, bool constrained, CropAspect aspect, const DocumentModel& model,
                       double magnification, const std::function<double(Point)>& pixelsPerPoint)
{
    // The limit is recomputed from the current model on every event, so annotation changes are
    // picked up mid-drag.
    const std::optional<Rect> rect = draggedCropRect({
        .preview = m_preview,
        .drag = m_drag,
        .point = point,
        .constrained = constrained,
        .aspect = aspect,
        .limit = cropLimit(model, m_preview),
        .magnification = magnification,
        .pixelsPerPoint = pixelsPerPoint,
    });
    // An unchanged rectangle reports false, just like an ignored event.
    if (!rect || *rect == m_rect)
        return false;
    m_rect = *rect;
    return true;
}

void CropSession::fitToAspect(CropAspect aspect, const DocumentModel& model)
{
    m_rect = aspectFittedCropRect(m_rect, m_preview, aspect, cropLimit(model, m_preview));
}

void CropSession::apply(DocumentEditor& editor) const
{
    // The crop is applied through the editor as a single step labelled "Ritaglia".
    editor.perform(u"Ritaglia"_s, [this](DocumentModel& doc) { applyCrop(doc, m_rect, m_panelID); });
}

QCursor CropSession::cursor(Point point, const DocumentModel& model, double magnification) const
{
    const auto hovering = [&] {
        if (const std::optional<Handle> handle = cropHandleAt(canvasRect(), point, magnification))
            return vorlix::cursor(*handle, false);
        return QCursor(movesFrom(point, model, magnification) ? Qt::OpenHandCursor : Qt::CrossCursor);
    };
    // During a gesture the cursor reflects the gesture, not whatever lies under the pointer; a New
    // gesture and no gesture fall back to hovering.
    return std::visit(Overloaded{
                          [](const cropdrag::Move&) { return QCursor(Qt::ClosedHandCursor); },
                          [](const cropdrag::Resize& resize) { return vorlix::cursor(resize.handle, false); },
                          [&](const OneOf<cropdrag::None, cropdrag::New> auto&) { return hovering(); },
                      },
                      m_drag);
}

QRegion CropSession::changedArea(const Rect& before, const Rect& after,
                                 const std::function<QRect(const Rect&)>& toViewport)
{
    // Only what the overlay changes: the band between the two rectangles, where the
    // dimming comes or goes, and the border, handles and thirds of each; the rest of a
    // large panel keeps its pixels.
    const double reach = cropHandleRadius + borderWidth + 2; // viewport pixels
    const auto marks = [&](const Rect& r) {
        const QRect box = toViewport(r);
        QRegion region;
        const int d = int(std::ceil(reach));
        region += QRect(box.left() - d, box.top() - d, box.width() + 2 * d, 2 * d);
        // QRect::bottom() is top + height - 1, so this strip and the right one get one extra
        // pixel. For a box (100,100,50,40), the bottom strip starts at y 131 and is 17 tall.
        region += QRect(box.left() - d, box.bottom() - d, box.width() + 2 * d, 2 * d + 1);
        region += QRect(box.left() - d, box.top() - d, 2 * d, box.height() + 2 * d);
        region += QRect(box.right() - d, box.top() - d, 2 * d + 1, box.height() + 2 * d);
        for (int i = 1; i <= 2; ++i) {
            // Each thirds line is covered by a strip 5 pixels wide centred on its rounded
            // position.
            const int x = int(box.left() + i * box.width() / 3.0);
            const int y = int(box.top() + i * box.height() / 3.0);
            region += QRect(x - 2, box.top(), 5, box.height());
            region += QRect(box.left(), y - 2, box.width(), 5);
        }
        return region;
    };
    // The XOR of the two boxes is where the dimming appears or disappears.
    return (QRegion(toViewport(before)) ^ QRegion(toViewport(after))) + marks(before) + marks(after);
}

void CropSession::draw(QPainter& painter, const DocumentModel& model, double magnification, const QColor& accent) const
{
    const double m = magnification;
    const Rect r = canvasRect();
    const Rect limit = cropLimit(model, m_preview);
    painter.save();

    // The limit less the crop rectangle, as the four bands around it, without rasterising
    // a path the size of the panel. Not antialiased: bands that meet on a fraction of a
    // pixel then tile exactly instead of leaving a lighter seam.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor dim(0, 0, 0, int(dimming * 255 + 0.5));
    const Rect inner = r.intersection(limit);
    // A crop lying wholly outside the limit leaves nothing undimmed.
    if (inner.isNull() || inner.isEmpty())
        painter.fillRect(limit.toQt(), dim);
    else {
        // The top and bottom bands span the full width; the side bands cover only the inner
        // rectangle's height, so no two bands overlap.
        const QRectF bands[] = {
            QRectF(QPointF(limit.minX(), limit.minY()), QPointF(limit.maxX(), inner.minY())),
            QRectF(QPointF(limit.minX(), inner.maxY()), QPointF(limit.maxX(), limit.maxY())),
            QRectF(QPointF(limit.minX(), inner.minY()), QPointF(inner.minX(), inner.maxY())),
            QRectF(QPointF(inner.maxX(), inner.minY()), QPointF(limit.maxX(), inner.maxY())),
        };
        for (const QRectF& band : bands)
            if (band.width() > 0 && band.height() > 0)
                painter.fillRect(band, dim);
    }

    painter.setRenderHint(QPainter::Antialiasing);
    QColor thirds(Qt::white);
    thirds.setAlphaF(float(thirdsAlpha));
    // Widths are divided by the magnification so they stay constant on screen: at magnification 2,
    // the 1.5 border is 0.75 canvas points.
    painter.setPen(QPen(thirds, 1 / m));
    for (int i = 1; i <= 2; ++i) {
        const double x = r.minX() + i * r.width() / 3;
        const double y = r.minY() + i * r.height() / 3;
        painter.drawLine(QPointF(x, r.minY()), QPointF(x, r.maxY()));
        painter.drawLine(QPointF(r.minX(), y), QPointF(r.maxX(), y));
    }

    painter.setPen(QPen(Qt::white, borderWidth / m));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.toQt());

    painter.setPen(QPen(accent, borderWidth / m));
    painter.setBrush(Qt::white);
    const double radius = cropHandleRadius / m;
    // Handles are drawn last, so they sit above the border and the thirds.
    for (const auto& [handle, position] : CanvasShape::rectHandles(r))
        painter.drawEllipse(QPointF(position.x, position.y), radius, radius);
    painter.restore();
}

} // namespace vorlix
