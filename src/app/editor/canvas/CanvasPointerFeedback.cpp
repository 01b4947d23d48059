// What the canvas does with the pointer while no button is held: the cursor, the
// automatic ruler, the colour under the pointer.

#include "app/editor/canvas/CanvasPointerFeedback.h"

#include "app/editor/canvas/CanvasHandles.h"
#include "app/editor/canvas/CanvasHost.h"
#include "app/editor/canvas/CanvasSessions.h"
#include "app/editor/canvas/EyedropperCursor.h"
#include "core/document/DocumentAnnotations.h"
#include "core/imaging/WorkPool.h"
#include "core/model/DocumentEditor.h"
#include "core/model/Overloaded.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// Runs of like pixels for the automatic ruler: the bytes may differ by this much.
constexpr int autoRulerTolerance = 28;
// Rows of the few columns around the pointer a ruler renders within a move: a run up or
// down longer than this (a page's margin in a long capture) is measured on the work pool.
constexpr int autoRulerRowsAtOnce = 2048;
// Annotation hit tolerance in screen points.
constexpr double annotationHitTolerance = 5;

} // namespace

// ---- Hover ------------------------------------------------------------------------------

void CanvasPointerFeedback::hover(Point point)
{
    m_host.setCursor(cursorAt(point));

    const CanvasState& state = m_canvas.state();
    if (keeps(state.tool) == ToolKeeps::measurement && !state.measurement) {
        showAutoRuler(point);
    } else if (state.autoRuler) {
        ++m_rulerAsked;
        m_canvas.setAutoRuler(std::nullopt);
    }

    // The sampler answers from rows of the picture it keeps until the document changes:
    // a move costs a lookup, or after a change a band of rows.
    const std::optional<RGBAColor> color = colorAt(point);
    if (color != state.hoveredColor)
        m_canvas.setHoveredColor(color);
}

void CanvasPointerFeedback::showAutoRuler(Point point)
{
    ++m_rulerAsked;
    std::optional<std::optional<Rect>> edges =
        m_sampler.edgesWithin(point, m_editor.model(), m_images, autoRulerTolerance, autoRulerRowsAtOnce);
    if (!edges) {
        // Images that serve this thread alone are read here, at the run's cost: what was
        // rendered so far is kept.
        std::shared_ptr<const ImageProviding> elsewhere = m_images.forOtherThreads();
        if (!elsewhere) {
            edges = m_sampler.edges(point, m_editor.model(), m_images, autoRulerTolerance);
        } else {
            m_canvas.setAutoRuler(std::nullopt);
            measureElsewhere(point, std::move(elsewhere));
            return;
        }
    }
    m_canvas.setAutoRuler(*edges ? std::optional(AutoRuler{point, **edges}) : std::nullopt);
}

void CanvasPointerFeedback::measureElsewhere(Point point, std::shared_ptr<const ImageProviding> images)
{
    const std::uint64_t asked = m_rulerAsked;
    // One at a time: the last point asked for while one is measured goes next.
    if (m_rulerMeasuring) {
        m_rulerNext = {point, asked};
        return;
    }
    m_rulerMeasuring = true;
    workPool().start(
        [self = std::weak_ptr(m_self), document = m_editor.model(), images = std::move(images), point, asked] {
            PixelSampler sampler;
            const std::optional<Rect> edges = sampler.edges(point, document, *images, autoRulerTolerance);
            // The answer goes through the application object, which outlives every worker.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, asked, point, edges] {
                    if (const std::shared_ptr<CanvasPointerFeedback*> alive = self.lock())
                        (*alive)->autoRulerMeasured(asked, point, edges);
                },
                Qt::QueuedConnection);
        });
}

void CanvasPointerFeedback::autoRulerMeasured(std::uint64_t asked, Point point, std::optional<Rect> edges)
{
    m_rulerMeasuring = false;
    const CanvasState& state = m_canvas.state();
    const bool measuring = keeps(state.tool) == ToolKeeps::measurement && !state.measurement;
    if (asked == m_rulerAsked && measuring)
        m_canvas.setAutoRuler(edges ? std::optional(AutoRuler{point, *edges}) : std::nullopt);
    // The next one still wanted: the pointer has not moved on since it was asked for.
    const auto next = std::exchange(m_rulerNext, std::nullopt);
    if (next && next->second == m_rulerAsked && measuring)
        if (const std::shared_ptr<const ImageProviding> images = m_images.forOtherThreads())
            measureElsewhere(next->first, images);
}

std::optional<RGBAColor> CanvasPointerFeedback::colorAt(Point point)
{
    return m_sampler.color(point, m_editor.model(), m_images);
}

void CanvasPointerFeedback::pickColor(Point point) { m_canvas.setHoveredColor(colorAt(point)); }

std::optional<QCursor> CanvasPointerFeedback::editCursorAt(Point point) const
{
    // In the order a press tries them.
    const DocumentModel& model = m_editor.model();
    const CanvasState& state = m_canvas.state();
    const double m = m_host.magnification();
    if (grabsPanels(toolRow(state.tool).gesture))
        if (const std::optional<PanelCornerHit> corner = panelCorner(model, state.selectedPanel, point, m)) {
            const bool falling = (corner->anchor.x < point.x) == (corner->anchor.y < point.y);
            return QCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        }
    if (const std::optional<HandleHit> hit = handle(model, state.selection, point, m))
        return vorlix::cursor(hit->handle, false);
    return std::nullopt;
}

QCursor CanvasPointerFeedback::cursorAt(Point point) const
{
    // A session that runs shows what a press does in it.
    const std::optional<QCursor> inSession =
        std::visit(Overloaded{
                       [](const TextSession&) { return std::optional<QCursor>(Qt::IBeamCursor); },
                       [&](const CropSession& crop) {
                           return std::optional(crop.cursor(point, m_editor.model(), m_host.magnification()));
                       },
                       [](const OneOf<NoSession, CutOutSession> auto&) { return std::optional<QCursor>(); },
                   },
                   m_sessions.running());
    if (inSession)
        return *inSession;

    const DocumentModel& model = m_editor.model();
    const ToolRow& row = toolRow(m_canvas.state().tool);
    if (grabsObjects(row.gesture)) {
        if (std::optional<QCursor> edit = editCursorAt(point))
            return *edit;
        if (const std::optional<QUuid> hit =
                topmostAnnotation(model, point, annotationHitTolerance / m_host.magnification())) {
            const std::optional<Annotation> over = annotation(model, *hit);
            return writesText(row.gesture) && over && isTextual(over->kind) ? Qt::IBeamCursor : Qt::OpenHandCursor;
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

} // namespace vorlix
