// The canvas's side of its sessions (sessions/): opening and ending each, giving the
// pointer to the one that runs; the host keeps the widget that takes a text session's typing.
// A session owns its state and the code of its work; here it meets the canvas's view,
// tool and selection.

#include "app/editor/canvas/Canvas.h"

#include "app/editor/document/ProjectDocument.h"
#include "app/support/Beeper.h"
#include "app/support/EditorSettings.h"
#include "app/support/Pasteboard.h"
#include "core/model/Overloaded.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace vorlix {

void Canvas::setSession(Session session)
{
    m_state.session = std::move(session);
    m_shownBounds.reset();
    m_host.redrawAll();
    stateChanged();
}

// ---- The pointer --------------------------------------------------------------------------

bool Canvas::sessionPress(Point point, int clickCount)
{
    // Any press but the one that ends the typing takes the focus and ends an open
    // continuous change first.
    const auto begin = [this] {
        m_host.takeFocus(Qt::MouseFocusReason);
        endContinuousChange();
    };
    return std::visit(Overloaded{
                          // The press that ends the typing does nothing else.
                          [&](const TextSession&) {
                              commitTextEditing();
                              return true;
                          },
                          [&](const CropSession&) {
                              begin();
                              if (clickCount == 2) {
                                  applyCrop();
                              } else if (CropSession* crop = runningSession<CropSession>()) {
                                  crop->press(point, m_host.magnification());
                                  m_host.setCursor(crop->cursor(point, m_host.magnification()));
                              }
                              return true;
                          },
                          // A press inside the region belongs to the session; one outside ends it.
                          [&](const CutOutSession& cutOut) {
                              const bool inside = cutOut.region().contains(point);
                              begin();
                              if (inside)
                                  addCutOutHole(point, clickCount > 1);
                              else
                                  setSession(NoSession{});
                              return inside;
                          },
                          [&](const NoSession&) {
                              begin();
                              return false;
                          },
                      },
                      m_state.session);
}

bool Canvas::sessionDrag(Point point, bool constrained)
{
    return std::visit(Overloaded{
                          [&](CropSession& crop) {
                              dragCrop(crop, point, constrained);
                              return true;
                          },
                          [](const OneOf<NoSession, CutOutSession, TextSession> auto&) { return false; },
                      },
                      m_state.session);
}

bool Canvas::sessionRelease()
{
    return std::visit(Overloaded{
                          [&](CropSession& crop) {
                              crop.release();
                              m_host.redrawAll(); // settled: the shapes are drawn directly again
                              m_host.refreshCursor();
                              return true;
                          },
                          [](const OneOf<NoSession, CutOutSession, TextSession> auto&) { return false; },
                      },
                      m_state.session);
}

// ---- Crop ---------------------------------------------------------------------------------

void Canvas::beginCrop()
{
    commitTextEditing();
    setSelection({});
    std::optional<CropSession> crop = CropSession::begin(m_editor.model(), m_host.pointerPosition());
    if (!crop)
        return;
    setSession(std::move(*crop));
    m_host.refitFrame();
}

void Canvas::applyCrop()
{
    const CropSession* running = session<CropSession>();
    if (!running)
        return;
    const CropSession crop = *running;
    setSession(NoSession{});
    endContinuousChange();
    crop.apply(m_editor);
    m_host.refitFrame();
    if (toolRow(m_state.tool).gesture == ToolGesture::crop)
        setTool(Tool::select);
}

void Canvas::cancelCrop()
{
    if (!session<CropSession>())
        return;
    setSession(NoSession{});
    m_host.refitFrame();
    if (toolRow(m_state.tool).gesture == ToolGesture::crop)
        setTool(Tool::select);
}

void Canvas::setCropAspect(CropAspect aspect)
{
    m_state.cropAspect = aspect;
    if (CropSession* crop = runningSession<CropSession>()) {
        crop->fitToAspect(aspect, m_editor.model());
        m_host.redrawAll();
    }
    stateChanged();
}

void Canvas::setCropRect(const Rect& rect)
{
    CropSession* crop = runningSession<CropSession>();
    if (!crop)
        return;
    crop->setRect(rect);
    m_host.redrawAll();
    stateChanged();
}

void Canvas::followCropPanel()
{
    CropSession* crop = runningSession<CropSession>();
    if (!crop || crop->follow(m_editor.model()))
        return;
    m_state.session = NoSession{};
    if (toolRow(m_state.tool).gesture == ToolGesture::crop)
        setTool(Tool::select);
}

void Canvas::dragCrop(CropSession& crop, Point point, bool constrained)
{
    const Rect before = crop.canvasRect();
    if (!crop.drag(point, constrained, m_state.cropAspect, m_editor.model(), m_host.magnification(),
                   [this](Point at) { return pixelsPerPoint(at); }))
        return;
    m_host.redrawCrop(before, crop.canvasRect());
    stateChanged();
}

// ---- Cut-out ------------------------------------------------------------------------------

void Canvas::beginCutOut(const Rect& rect)
{
    m_host.redrawAll();
    std::optional<CutOutSession> cutOut =
        CutOutSession::begin(m_editor.model(), rect, m_images, m_state.cutOutSensitivity);
    if (!cutOut)
        return;
    if (!cutOut->result())
        Beeper::beep(); // the session starts all the same and says that nothing remains
    setSession(std::move(*cutOut));
}

void Canvas::addCutOutHole(Point point, bool everywhere)
{
    CutOutSession* cutOut = runningSession<CutOutSession>();
    if (!cutOut)
        return;
    cutOut->addHole(point, everywhere, m_state.cutOutSensitivity);
    m_host.redrawAll();
    stateChanged();
}

void Canvas::removeLastCutOutHole()
{
    CutOutSession* cutOut = runningSession<CutOutSession>();
    if (!cutOut || !cutOut->removeLastHole(m_state.cutOutSensitivity)) {
        Beeper::beep();
        return;
    }
    m_host.redrawAll();
    stateChanged();
}

void Canvas::cancelCutOut()
{
    if (!session<CutOutSession>())
        return;
    setSession(NoSession{});
    m_host.refreshCursor();
}

void Canvas::setCutOutSensitivity(double value)
{
    noteActivity();
    const double clamped = std::isnan(value) || value <= 0 ? 0.0 : std::min(value, 1.0);
    m_state.cutOutSensitivity = clamped;
    m_settings.set(setting::cutOutSensitivity, clamped);
    if (CutOutSession* cutOut = runningSession<CutOutSession>()) {
        cutOut->setSensitivity(clamped);
        m_host.redrawAll();
    }
    stateChanged();
}

std::optional<Canvas::CutOutPNG> Canvas::cutOutPNG() const
{
    const CutOutSession* cutOut = session<CutOutSession>();
    std::optional<QByteArray> png = cutOut ? cutOut->png() : std::nullopt;
    if (!png)
        return std::nullopt;
    const QString base = m_document ? m_document->imageName() : QString();
    return CutOutPNG{std::move(*png), (base + u" scontornato"_s).trimmed()};
}

bool Canvas::copyCutOut()
{
    const std::optional<CutOutPNG> png = cutOutPNG();
    if (!png) {
        Beeper::beep();
        return false;
    }
    // Receivers wanting another type than PNG get it decoded from the PNG.
    Pasteboard::copyPNG(png->data, std::nullopt, u"Scontorno copiato"_s, m_host.noticeWindow());
    return true;
}

void Canvas::placeCutOut()
{
    std::optional<CutOutPNG> png = cutOutPNG();
    // Pictures are added through the document, which keeps the images.
    if (!png || !m_document) {
        Beeper::beep();
        return;
    }
    const CutOutSession cutOut = *session<CutOutSession>();
    setSession(NoSession{});
    endContinuousChange();
    // An unreadable PNG adds nothing; the session is over all the same.
    if (!m_document->addImage(png->data, u"png"_s, cutOut.pixelsPerPoint(), u"Scontorna"_s, cutOut.result()->image))
        return;
    setTool(Tool::select);
    const std::vector<vorlix::Panel>& panels = m_editor.model().panels;
    if (!panels.empty())
        setSelectedPanel(panels.back().id);
}

// ---- In-place text --------------------------------------------------------------------------

void Canvas::beginNewText(Point at, AnnotationKind kind, std::optional<Point> tail)
{
    startTextSession(TextSession::newText(at, kind, tail, style(kind)), false);
}

void Canvas::beginEditingText(const QUuid& id)
{
    std::optional<TextSession> typing = TextSession::editing(m_editor.model(), id);
    if (!typing)
        return;
    setSelection({id});
    startTextSession(std::move(*typing), true);
}

void Canvas::startTextSession(TextSession typing, bool selectAll)
{
    // A session opened over a running one replaces it without applying it; callers
    // commit first.
    const QString text = typing.text();
    m_state.session = std::move(typing);
    m_host.openTextEditor(text, selectAll);
    m_host.redrawAll();
    stateChanged();
}

void Canvas::typedTextChanged(const QString& text)
{
    if (TextSession* typing = runningSession<TextSession>())
        typing->setText(text);
}

void Canvas::commitTextEditing()
{
    const TextSession* running = session<TextSession>();
    if (!running)
        return;
    TextSession typing = *running;
    m_state.session = NoSession{};
    if (const std::optional<QString> typed = m_host.closeTextEditor())
        typing.setText(*typed);
    m_host.takeFocus(Qt::OtherFocusReason);
    if (const std::optional<QUuid> placed = typing.commit(m_editor))
        setSelection({*placed});
    m_host.redrawAll();
    stateChanged();
}

} // namespace vorlix
