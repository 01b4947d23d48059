// The canvas's side of its sessions (sessions/): opening and ending each, giving the
// pointer to the one that runs, and the widget that takes the typing of a text session.
// A session owns its state and the code of its work; here it meets the canvas's view,
// tool and selection.

#include "app/editor/canvas/CanvasView.h"

#include "app/editor/document/ProjectDocument.h"
#include "app/support/Beeper.h"
#include "app/support/EditorSettings.h"
#include "app/support/Pasteboard.h"
#include "core/model/Overloaded.h"
#include "core/shapes/TextLayout.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace vorlix {

void CanvasView::setSession(Session session)
{
    m_state.session = std::move(session);
    m_shownBounds.reset();
    viewport()->update();
    stateChanged();
}

// ---- The pointer --------------------------------------------------------------------------

bool CanvasView::sessionPress(Point point, int clickCount)
{
    // Any press but the one that ends the typing takes the focus and ends an open
    // continuous change first.
    const auto begin = [this] {
        setFocus(Qt::MouseFocusReason);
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
                                  crop->press(point, magnification());
                                  viewport()->setCursor(crop->cursor(point, magnification()));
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

bool CanvasView::sessionDrag(Point point, bool constrained)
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

bool CanvasView::sessionRelease()
{
    return std::visit(Overloaded{
                          [&](CropSession& crop) {
                              crop.release();
                              viewport()->update(); // settled: the shapes are drawn directly again
                              refreshCursor();
                              return true;
                          },
                          [](const OneOf<NoSession, CutOutSession, TextSession> auto&) { return false; },
                      },
                      m_state.session);
}

// ---- Crop ---------------------------------------------------------------------------------

void CanvasView::beginCrop()
{
    commitTextEditing();
    setSelection({});
    std::optional<Point> pointer;
    if (window() && isVisible())
        pointer = toCanvas(viewport()->mapFromGlobal(QCursor::pos()));
    std::optional<CropSession> crop = CropSession::begin(m_editor.model(), pointer);
    if (!crop)
        return;
    setSession(std::move(*crop));
    updateFrameForCanvas();
}

void CanvasView::applyCrop()
{
    const CropSession* running = session<CropSession>();
    if (!running)
        return;
    const CropSession crop = *running;
    setSession(NoSession{});
    endContinuousChange();
    crop.apply(m_editor);
    updateFrameForCanvas();
    if (toolRow(m_state.tool).gesture == ToolGesture::crop)
        setTool(Tool::select);
}

void CanvasView::cancelCrop()
{
    if (!session<CropSession>())
        return;
    setSession(NoSession{});
    updateFrameForCanvas();
    if (toolRow(m_state.tool).gesture == ToolGesture::crop)
        setTool(Tool::select);
}

void CanvasView::setCropAspect(CropAspect aspect)
{
    m_state.cropAspect = aspect;
    if (CropSession* crop = runningSession<CropSession>()) {
        crop->fitToAspect(aspect, m_editor.model());
        viewport()->update();
    }
    stateChanged();
}

void CanvasView::setCropRect(const Rect& rect)
{
    CropSession* crop = runningSession<CropSession>();
    if (!crop)
        return;
    crop->setRect(rect);
    viewport()->update();
    stateChanged();
}

void CanvasView::followCropPanel()
{
    CropSession* crop = runningSession<CropSession>();
    if (!crop || crop->follow(m_editor.model()))
        return;
    m_state.session = NoSession{};
    if (toolRow(m_state.tool).gesture == ToolGesture::crop)
        setTool(Tool::select);
}

void CanvasView::dragCrop(CropSession& crop, Point point, bool constrained)
{
    const Rect before = crop.canvasRect();
    if (!crop.drag(point, constrained, m_state.cropAspect, m_editor.model(), magnification(),
                   [this](Point at) { return pixelsPerPoint(at); }))
        return;
    viewport()->update(
        CropSession::changedArea(before, crop.canvasRect(), [this](const Rect& r) { return toViewport(r, 0); }));
    stateChanged();
}

// ---- Cut-out ------------------------------------------------------------------------------

void CanvasView::beginCutOut(const Rect& rect)
{
    viewport()->update();
    std::optional<CutOutSession> cutOut =
        CutOutSession::begin(m_editor.model(), rect, m_images, m_state.cutOutSensitivity);
    if (!cutOut)
        return;
    if (!cutOut->result())
        Beeper::beep(); // the session starts all the same and says that nothing remains
    setSession(std::move(*cutOut));
}

void CanvasView::addCutOutHole(Point point, bool everywhere)
{
    CutOutSession* cutOut = runningSession<CutOutSession>();
    if (!cutOut)
        return;
    cutOut->addHole(point, everywhere, m_state.cutOutSensitivity);
    viewport()->update();
    stateChanged();
}

void CanvasView::removeLastCutOutHole()
{
    CutOutSession* cutOut = runningSession<CutOutSession>();
    if (!cutOut || !cutOut->removeLastHole(m_state.cutOutSensitivity)) {
        Beeper::beep();
        return;
    }
    viewport()->update();
    stateChanged();
}

void CanvasView::cancelCutOut()
{
    if (!session<CutOutSession>())
        return;
    setSession(NoSession{});
    refreshCursor();
}

void CanvasView::setCutOutSensitivity(double value)
{
    noteActivity();
    const double clamped = std::isnan(value) || value <= 0 ? 0.0 : std::min(value, 1.0);
    m_state.cutOutSensitivity = clamped;
    m_settings.set(setting::cutOutSensitivity, clamped);
    if (CutOutSession* cutOut = runningSession<CutOutSession>()) {
        cutOut->setSensitivity(clamped);
        viewport()->update();
    }
    stateChanged();
}

std::optional<CanvasView::CutOutPNG> CanvasView::cutOutPNG() const
{
    const CutOutSession* cutOut = session<CutOutSession>();
    std::optional<QByteArray> png = cutOut ? cutOut->png() : std::nullopt;
    if (!png)
        return std::nullopt;
    const QString base = m_document ? m_document->imageName() : QString();
    return CutOutPNG{std::move(*png), (base + u" scontornato"_s).trimmed()};
}

bool CanvasView::copyCutOut()
{
    const std::optional<CutOutPNG> png = cutOutPNG();
    if (!png) {
        Beeper::beep();
        return false;
    }
    // Receivers wanting another type than PNG get it decoded from the PNG.
    Pasteboard::copyPNG(png->data, std::nullopt, u"Scontorno copiato"_s, window());
    return true;
}

void CanvasView::placeCutOut()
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

void CanvasView::beginNewText(Point at, AnnotationKind kind, std::optional<Point> tail)
{
    startTextSession(TextSession::newText(at, kind, tail, style(kind)));
}

void CanvasView::beginEditingText(const QUuid& id)
{
    std::optional<TextSession> typing = TextSession::editing(m_editor.model(), id);
    if (!typing)
        return;
    setSelection({id});
    startTextSession(std::move(*typing));
    if (m_textEditor)
        m_textEditor->selectAll();
}

void CanvasView::startTextSession(TextSession typing)
{
    // A session opened over a running one replaces it without applying it; callers
    // commit first.
    if (m_textEditor) {
        m_textEditor->hide();
        m_textEditor->deleteLater();
    }
    const QString text = typing.text();
    m_state.session = std::move(typing);
    m_textSessionArea = Rect::null();

    auto* editor = new TextSessionEditor(viewport());
    m_textEditor = editor;
    editor->setPlainText(text); // also starts the widget's undo history afresh
    connect(editor, &TextSessionEditor::commitRequested, this, &CanvasView::commitTextEditing);
    connect(editor, &QPlainTextEdit::textChanged, this, &CanvasView::textDidChange);
    // Scrolling and zooming move the box on screen; the widget follows.
    connect(this, &CanvasScrollView::viewChanged, editor, [this] { textDidChange(); });
    textDidChange();
    editor->show();
    editor->setFocus();
    viewport()->update();
    stateChanged();
}

void CanvasView::textDidChange()
{
    TextSession* typing = runningSession<TextSession>();
    if (!typing || !m_textEditor)
        return;
    typing->setText(m_textEditor->text());
    m_textEditor->applyStyle(typing->style(), magnification(), typing->wraps());
    placeTextEditor();
}

void CanvasView::placeTextEditor()
{
    const TextSession& typing = *session<TextSession>();
    const Rect box = typing.textBox();
    const double m = magnification();
    const QPointF topLeft = toViewport(box.origin);
    // One more line below: the widget's own line height may differ by a little from the
    // renderer's, and a widget too low for its text would scroll it out of place.
    const double spare = TextLayout::font(typing.style()).pointSizeF() * m;
    m_textEditor->setGeometry(int(std::floor(topLeft.x())), int(std::floor(topLeft.y())),
                              int(std::ceil(box.width() * m)), int(std::ceil(box.height() * m + spare)));

    // The text is drawn by the canvas: repaint what it covered and what it covers now.
    const Rect bounds = typing.shape().bounds();
    const Rect area = bounds.isNull() ? box : bounds.united(box);
    const Rect dirty = m_textSessionArea.isNull() ? area : area.united(m_textSessionArea);
    m_textSessionArea = area;
    viewport()->update(toViewport(dirty).adjusted(-3, -3, 3, 3));
}

void CanvasView::commitTextEditing()
{
    const TextSession* running = session<TextSession>();
    if (!running)
        return;
    TextSession typing = *running;
    if (m_textEditor)
        typing.setText(m_textEditor->text());
    m_state.session = NoSession{};
    if (m_textEditor) {
        // Deleted later: the widget may be inside its own key handling.
        m_textEditor->hide();
        m_textEditor->deleteLater();
        m_textEditor = nullptr;
    }
    setFocus();
    if (const std::optional<QUuid> placed = typing.commit(m_editor))
        setSelection({*placed});
    viewport()->update();
    stateChanged();
}

} // namespace vorlix
