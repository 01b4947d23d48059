// What the canvas does with the pointer while no button is held (the cursor, the
// automatic ruler, the colour under the pointer), with the wheel turned with Alt (the
// style's main measure as one undo step per gesture) and with the right button (the
// colour menu).

#include "app/editor/canvas/Canvas.h"

#include "app/editor/canvas/CanvasHandles.h"
#include "app/editor/canvas/EyedropperCursor.h"
#include "core/document/DocumentAnnotations.h"
#include "core/model/Overloaded.h"
#include "core/model/StyleMeasure.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// Runs of like pixels for the automatic ruler: the bytes may differ by this much.
constexpr int autoRulerTolerance = 28;
// Annotation hit tolerance in screen points.
constexpr double annotationHitTolerance = 5;

} // namespace

// ---- Hover ------------------------------------------------------------------------------

void Canvas::hover(Point point)
{
    m_host.setCursor(cursorAt(point));

    const DocumentModel& model = m_editor.model();
    if (toolRow(m_state.tool).gesture == ToolGesture::measure && !m_state.measurement) {
        const std::optional<Rect> edges = m_sampler.edges(point, model, m_images, autoRulerTolerance);
        m_state.autoRuler = edges ? std::optional(AutoRuler{point, *edges}) : std::nullopt;
        m_host.redrawAll();
    } else if (m_state.autoRuler) {
        m_state.autoRuler.reset();
        m_host.redrawAll();
    }

    // The sampler answers from a picture it keeps until the document changes, so a move
    // costs a lookup.
    const std::optional<RGBAColor> color = m_sampler.color(point, model, m_images);
    if (color == m_state.hoveredColor)
        return;
    m_state.hoveredColor = color;
    if (m_owner)
        m_owner->hoveredColorChanged(color);
}

std::optional<QCursor> Canvas::editCursorAt(Point point) const
{
    // In the order a press tries them.
    const DocumentModel& model = m_editor.model();
    const double m = m_host.magnification();
    if (toolRow(m_state.tool).gesture == ToolGesture::hand)
        if (const std::optional<PanelCornerHit> corner = panelCorner(model, m_state.selectedPanel, point, m)) {
            const bool falling = (corner->anchor.x < point.x) == (corner->anchor.y < point.y);
            return QCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        }
    if (const std::optional<HandleHit> hit = handle(model, m_state.selection, point, m))
        return vorlix::cursor(hit->handle, false);
    return std::nullopt;
}

QCursor Canvas::cursorAt(Point point) const
{
    // A session that runs shows what a press does in it.
    const std::optional<QCursor> inSession = std::visit(
        Overloaded{
            [](const TextSession&) { return std::optional<QCursor>(Qt::IBeamCursor); },
            [&](const CropSession& crop) { return std::optional(crop.cursor(point, m_host.magnification())); },
            [](const OneOf<NoSession, CutOutSession> auto&) { return std::optional<QCursor>(); },
        },
        m_state.session);
    if (inSession)
        return *inSession;

    const DocumentModel& model = m_editor.model();
    const ToolRow& row = toolRow(m_state.tool);
    if (grabsObjects(row.gesture)) {
        if (std::optional<QCursor> edit = editCursorAt(point))
            return *edit;
        if (const std::optional<QUuid> hit =
                topmostAnnotation(model, point, annotationHitTolerance / m_host.magnification())) {
            const std::optional<Annotation> over = annotation(model, *hit);
            const bool typesInto = row.gesture == ToolGesture::type || row.gesture == ToolGesture::callout;
            return typesInto && over && isTextual(over->kind) ? Qt::IBeamCursor : Qt::OpenHandCursor;
        }
    }
    const bool overPanel = panelAt(model, point);
    // Filters and strips belong to a panel: nothing to work on elsewhere.
    if (worksOnPanels(row.tool) && !overPanel)
        return Qt::ForbiddenCursor;
    switch (row.cursor) {
    case ToolCursor::handOverPanels:
        return overPanel ? Qt::OpenHandCursor : Qt::ArrowCursor;
    case ToolCursor::cross:
        return Qt::CrossCursor;
    case ToolCursor::pointingHand:
        return Qt::PointingHandCursor;
    case ToolCursor::iBeam:
        return Qt::IBeamCursor;
    case ToolCursor::eyedropper:
        return EyedropperCursor::cursor();
    }
    return Qt::ArrowCursor;
}

// ---- Wheel ------------------------------------------------------------------------------

void Canvas::turnWheel(double d)
{
    const std::optional<StyleContext> context = styleContext();
    if (!context || d == 0)
        return;
    // The size of the movement only gives the direction: one step per event.
    const StyleMeasure measure = StyleMeasure::primary(context->kinds);
    const double value = measure.value(context->style.*measure.field, d > 0 ? 1 : -1);
    changeStyle(u"Cambia misura"_s, true, [&measure, value](Style& s) { s.*measure.field = value; });
    m_wheelTimer.start(); // each further event within the interval pushes the end back
}

// ---- Right click -------------------------------------------------------------------------

bool Canvas::requestColorMenu(QPoint globalPosition)
{
    if (session<CropSession>() || !m_owner || !m_host.isShown())
        return false;
    const std::optional<StyleContext> context = styleContext();
    if (!context || std::none_of(context->kinds.begin(), context->kinds.end(), hasColor))
        return false;
    const QPointer<QObject> alive(&m_lifetime);
    return m_owner->showColorMenu(globalPosition, context->style.strokeColor, [this, alive](RGBAColor chosen) {
        if (!alive)
            return;
        changeStyle(u"Cambia colore"_s, false, [chosen](Style& s) {
            s.strokeColor = chosen;
            s.arrowHeadColor.reset();
        });
    });
}

} // namespace vorlix
