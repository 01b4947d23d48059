// The left mouse button on the canvas: what a press grabs with the current tool when no
// session takes it, and cancelling the gesture it began. The gesture it begins is carried on and ended in
// CanvasGestures.cpp.
//
// Canvas points, y downwards. Tolerances are screen points divided by the magnification.

#include "app/editor/canvas/Canvas.h"
#include "app/editor/canvas/CanvasHandles.h"
#include "app/support/Beeper.h"
#include "app/support/CopyNotice.h"
#include "app/support/StyleSettings.h"
#include "core/analysis/HighlighterAlignment.h"
#include "core/document/DocumentAnnotations.h"
#include "core/model/Overloaded.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// Screen points; grabAnnotation divides it by the magnification, so at 2× a press 2.5 canvas
// points from an annotation still hits it.
constexpr double annotationHitTolerance = 5;

} // namespace

// ---- Gestures ----------------------------------------------------------------------------

bool Canvas::cancelGesture()
{
    // Either an open drag or an editor interaction counts as a gesture; with neither, false is
    // returned and nothing is reset.
    const bool running = m_state.hasDrag() || m_editor.isInteracting();
    if (!running)
        return false;
    // The marks a gesture leaves go with it.
    std::visit(Overloaded{
                   [this](const drag::SelectingText&) { setTextRegion(std::nullopt); },
                   [this](const drag::Measuring&) { setMeasurement(std::nullopt); },
                   [](const OneOf<drag::None, drag::Pending, drag::Creating, drag::Sketching, drag::Moving,
                                  drag::Resizing, drag::Marquee, drag::SelectingCutOut, drag::MovingPanel,
                                  drag::ScalingPanel, drag::PlacingCallout, drag::CuttingStrip> auto&) {},
               },
               m_state.drag);
    // Whatever the drag was, everything it set up goes: the drag, the guides, the continuous
    // change, the wheel timer, the editor's interaction, the frame fit and the cursor.
    setDrag(drag::None{});
    setGuides({});
    m_state.continuousChange.reset();
    m_wheelTimer.stop();
    m_editor.cancelInteraction();
    m_host.refitFrame();
    m_host.setCursor(std::nullopt);
    m_host.refreshCursor();
    return true;
}

bool Canvas::isDragging() const
{
    // The crop keeps its gestures apart from the others'.
    const CropSession* crop = session<CropSession>();
    // The crop's drags live in its session, not in the state's drag, so both are asked.
    return m_state.hasDrag() || (crop && crop->isDragging());
}

// ---- Press --------------------------------------------------------------------------------

void Canvas::beginGesture()
{
    // Any continuous change still open is ended before the gesture's interaction begins, so the
    // two do not share one.
    endContinuousChange();
    m_editor.beginInteraction();
}

void Canvas::press(Point point, Qt::KeyboardModifiers modifiers, int clickCount)
{
    noteActivity();
    // A running session sees the press first; the tool gets it only when sessionPress returns
    // false.
    if (!sessionPress(point, clickCount))
        pressWithTool(point, modifiers.testFlag(Qt::ShiftModifier), clickCount);
}

void Canvas::pressWithTool(Point point, bool shift, int clickCount)
{
    // For tools that grab, the first hit wins in this order: a handle, an annotation, a panel. On
    // a miss the panel selection goes, the annotation selection too unless Shift is held, and the
    // tool's own gesture still starts, a marquee for the hand.
    if (grabsObjects(toolRow(m_state.tool).gesture)) {
        setMeasurement(std::nullopt);
        if (grabHandle(point) || grabAnnotation(point, shift, clickCount) || grabPanel(point, shift))
            return;
        setSelectedPanel(std::nullopt);
        if (!shift)
            setSelection({});
    }
    startToolGesture(point);
}

bool Canvas::grabHandle(Point point)
{
    const DocumentModel& model = m_editor.model();
    const double m = m_host.magnification();
    // With the hand tool, the selected panel's corner takes precedence over annotation handles at
    // the same point.
    if (toolRow(m_state.tool).gesture == ToolGesture::hand)
        if (std::optional<PanelCornerHit> corner = panelCorner(model, m_state.selectedPanel, point, m)) {
            beginGesture();
            setDrag(drag::ScalingPanel{corner->id, corner->anchor, std::move(corner->panel)});
            return true;
        }
    // Only the handles of annotations already selected can be grabbed.
    std::optional<HandleHit> hit = handle(model, m_state.selection, point, m);
    if (!hit)
        return false;
    beginGesture();
    const Handle grabbed = hit->handle;
    setDrag(drag::Resizing{hit->id, grabbed, std::move(hit->shape), point});
    m_host.setCursor(vorlix::cursor(grabbed, true));
    return true;
}

bool Canvas::grabAnnotation(Point point, bool shift, int clickCount)
{
    const DocumentModel& model = m_editor.model();
    const std::optional<QUuid> id = topmostAnnotation(model, point, annotationHitTolerance / m_host.magnification());
    if (!id)
        return false;
    // A double click on a textual annotation opens it for editing instead of moving it.
    if (clickCount == 2)
        if (const std::optional<Annotation> a = annotation(model, *id); a && isTextual(a->kind)) {
            beginEditingText(*id);
            return true;
        }
    std::set<QUuid> selection = m_state.selection;
    // Shift on an annotation already selected takes it out of the selection and starts no drag.
    if (shift && selection.contains(*id)) {
        selection.erase(*id);
        setSelection(std::move(selection));
        return true;
    }
    // Shift adds the annotation; a plain press on one already selected keeps the whole selection,
    // so the group moves together, while a press on an unselected one selects only it.
    if (shift)
        selection.insert(*id);
    else if (!selection.contains(*id))
        selection = {*id};
    setSelection(selection);
    // Every selected shape's points at the press are kept, so the move can be computed from these
    // originals rather than from the last step.
    drag::Moving moving{point, {}};
    for (const QUuid& selected : selection)
        if (const std::optional<CanvasShape> shape = canvasShape(model, selected))
            moving.originals.emplace(selected, shape->points);
    beginGesture();
    setDrag(std::move(moving));
    m_host.setCursor(Qt::ClosedHandCursor);
    return true;
}

bool Canvas::grabPanel(Point point, bool shift)
{
    // Only the hand tool grabs panels, and not with Shift, so a Shift press on a panel falls
    // through to a marquee.
    if (toolRow(m_state.tool).gesture != ToolGesture::hand || shift)
        return false;
    const vorlix::Panel* panel = panelAt(m_editor.model(), point);
    if (!panel)
        return false;
    const drag::MovingPanel moving{panel->id, point, panel->origin};
    // Selecting a panel clears the annotation selection.
    setSelection({});
    setSelectedPanel(moving.id);
    beginGesture();
    setDrag(moving);
    m_host.setCursor(Qt::ClosedHandCursor);
    return true;
}

void Canvas::startToolGesture(Point point)
{
    const ToolRow& row = toolRow(m_state.tool);
    const DocumentModel& model = m_editor.model();
    switch (row.gesture) {
    case ToolGesture::hand:
        // The marquee starts at zero size and keeps the selection as it was at the press.
        setDrag(drag::Marquee{point, point, m_state.selection});
        return;
    case ToolGesture::draw:
        // Tools that work on panels need a panel under the press, otherwise a beep; the drag
        // starts as pending, not yet creating a shape.
        if (worksOnPanels(row.tool) && !panelAt(model, point))
            Beeper::beep();
        else
            setDrag(drag::Pending{point, *row.kind});
        return;
    case ToolGesture::place: {
        const AnnotationKind kind = *row.kind;
        // Only a stamp takes its text from the settings; every other placed kind gets empty text.
        // Placing happens at once, with no drag.
        const QString text = kind == AnnotationKind::stamp ? m_settings.get(setting::currentStamp) : QString();
        place({kind, {point}, text, style(kind)}, u"Aggiungi "_s + displayName(kind));
        return;
    }
    case ToolGesture::type:
        beginNewText(point, *row.kind, std::nullopt);
        return;
    case ToolGesture::callout:
        setDrag(drag::PlacingCallout{point, point});
        return;
    case ToolGesture::crop: // the crop session takes presses; without one there is nothing to crop
        return;
    case ToolGesture::readText:
        // The recognition region starts empty at the press point and grows with the drag.
        setTextRegion(Rect(point, Size{}));
        setDrag(drag::SelectingText{point});
        return;
    case ToolGesture::measure:
        setSelection({});
        // The measurement starts with zero length, both ends at the press.
        setMeasurement(Measurement{point, point});
        setDrag(drag::Measuring{});
        return;
    case ToolGesture::cutStrip:
        if (const vorlix::Panel* panel = panelAt(model, point))
            setDrag(drag::CuttingStrip{panel->id, point, point});
        else
            Beeper::beep();
        return;
    case ToolGesture::cutOut:
        setDrag(drag::SelectingCutOut{point, point});
        return;
    case ToolGesture::pickColor:
        // The colour is sampled at the press, the owner, if there is one, is told, and it is
        // copied; when the sampler finds no colour, copyHoveredColor beeps.
        m_state.hoveredColor = m_sampler.color(point, model, m_images);
        if (m_owner)
            m_owner->hoveredColorChanged(m_state.hoveredColor);
        copyHoveredColor();
        return;
    }
}

// ---- Helpers ------------------------------------------------------------------------------

void Canvas::alignHighlighterToText(const QUuid& id)
{
    DocumentModel aligned = m_editor.model();
    vorlix::alignHighlighterToText(aligned, id, m_images);
    // The highlighter is aligned on a copy of the model, which then replaces the document through
    // the interaction's update.
    m_editor.updateInteraction([&](DocumentModel& doc) { doc = std::move(aligned); });
}

void Canvas::copyHoveredColor()
{
    if (!m_state.hoveredColor) {
        Beeper::beep();
        return;
    }
    const QString hex = m_state.hoveredColor->hexString();
    QGuiApplication::clipboard()->setText(hex);
    CopyNotice::show(u"Colore "_s + hex + u" copiato"_s, m_host.noticeWindow());
}

} // namespace vorlix
