#include "app/editor/canvas/CanvasView.h"

#include "app/editor/canvas/CanvasFrame.h"
#include "app/editor/canvas/CanvasKeys.h"
#include "app/editor/canvas/CanvasOverlays.h"
#include "app/editor/canvas/ClickCounter.h"
#include "app/editor/canvas/MeasurementLabels.h"
#include "app/editor/canvas/TextRegionPopover.h"
#include "app/editor/document/ProjectDocument.h"
#include "app/support/AccentColor.h"
#include "core/model/Overloaded.h"
#include "core/render/Renderer.h"
#include "core/shapes/TextLayout.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

constexpr int autoscrollIntervalMs = 30;
constexpr double autoscrollMaximumStep = 40; // viewport pixels per tick
constexpr double rulerTick = 4;

// The vertical wheel movement and whether it comes in pixels (a touchpad) rather than in
// notches of 120 eighths of a degree. X11 turns a vertical wheel with Alt held into a
// horizontal one, so with `altTurnsSideways` a sideways movement counts as vertical.
struct WheelDelta {
    double value = 0; // pixels, or notches
    bool precise = false;
};

WheelDelta verticalDelta(const QWheelEvent& event, bool altTurnsSideways)
{
    const auto pick = [altTurnsSideways](QPointF d) { return d.y() == 0 && altTurnsSideways ? d.x() : d.y(); };
    if (!event.pixelDelta().isNull())
        return {pick(QPointF(event.pixelDelta())), true};
    return {pick(QPointF(event.angleDelta())) / 120.0, false};
}

// Qt's menu bar takes Alt pressed and released with no key or click between for a call
// to its keyboard navigation, which then keeps the arrow keys to itself. Alt held to turn
// the wheel was a modifier, as it is for a click: the menu bar hears so through the
// focus change it listens for, sent to an object that no widget is.
void tellMenuBarAltWasAModifier()
{
    QObject nobody;
    QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(&nobody, &focusOut);
}

// The ruler's measuring rectangle with its diagonal and a badge in image pixels, points
// and centimetres.
void drawMeasurement(QPainter& painter, const Canvas& canvas, const Rect& visible, double m)
{
    const std::optional<Measurement>& shown = canvas.state().measurement;
    if (!shown)
        return;
    const Measurement& measurement = *shown;
    const QColor& accent = vorlixAccent();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    QPen dashed(accent, 1 / m);
    dashed.setCapStyle(Qt::FlatCap);
    dashed.setDashPattern({5.0, 3.0}); // in pen widths, which are one screen point
    painter.setPen(dashed);
    painter.drawRect(Rect::corner(measurement.start, measurement.end).toQt());
    painter.setPen(QPen(accent, 1 / m));
    painter.drawLine(QPointF(measurement.start.x, measurement.start.y), QPointF(measurement.end.x, measurement.end.y));
    painter.restore();
    CanvasOverlays::drawBadgeBeside(painter,
                                    measurementBadgeText(measurement, canvas.pixelsPerPoint(measurement.start)),
                                    measurement.end, visible, m);
}

// The automatic ruler between the colour edges around the pointer.
void drawAutoRuler(QPainter& painter, const Canvas& canvas, double m)
{
    const CanvasState& state = canvas.state();
    if (keeps(state.tool) != ToolKeeps::measurement || state.measurement || !state.autoRuler)
        return;
    const Point p = state.autoRuler->point;
    const Rect& e = state.autoRuler->edges;
    const double tick = rulerTick / m;
    QPainterPath path;
    const auto segment = [&path](double x0, double y0, double x1, double y1) {
        path.moveTo(x0, y0);
        path.lineTo(x1, y1);
    };
    segment(e.minX(), p.y, e.maxX(), p.y);
    segment(p.x, e.minY(), p.x, e.maxY());
    segment(e.minX(), p.y - tick, e.minX(), p.y + tick);
    segment(e.maxX(), p.y - tick, e.maxX(), p.y + tick);
    segment(p.x - tick, e.minY(), p.x + tick, e.minY());
    segment(p.x - tick, e.maxY(), p.x + tick, e.maxY());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(vorlixAccent(), 1 / m));
    painter.drawPath(path);
    painter.restore();

    const double ppp = canvas.pixelsPerPoint(p);
    CanvasOverlays::drawBadge(painter, QString::number(roundedCount(ppp * e.width())) + u" px"_s,
                              {(p.x + e.minX()) / 2 - 18 / m, p.y + 6 / m});
    CanvasOverlays::drawBadge(painter, QString::number(roundedCount(ppp * e.height())) + u" px"_s,
                              {p.x + 6 / m, (p.y + e.minY()) / 2 - 8 / m});
}

} // namespace

struct CanvasView::PointerInput {
    ClickCounter clicks;
    QTimer autoscroll;
    bool pressed = false;
    QPointF position; // viewport pixels, of the last event
    Qt::KeyboardModifiers modifiers;
};

CanvasView::CanvasView(DocumentEditor& editor, const ImagesAtHand& images, Settings& settings,
                       Pasteboard::Clipboard& clipboard, QWidget* parent)
    : CanvasView(std::make_unique<Canvas>(editor, images, settings, static_cast<CanvasHost&>(*this)), clipboard, parent)
{
}

CanvasView::CanvasView(ProjectDocument& document, Settings& settings, Pasteboard::Clipboard& clipboard, QWidget* parent)
    : CanvasView(std::make_unique<Canvas>(document, settings, static_cast<CanvasHost&>(*this)), clipboard, parent)
{
    m_document = &document;
    m_shownImages = &document.shownImages();
    connect(m_shownImages, &ShownImages::arrived, this, [this] { m_canvas->imagesArrived(); });
    m_loadingTick.setSingleShot(true);
    m_loadingTick.setInterval(loadingTickInterval);
    connect(&m_loadingTick, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
}

CanvasView::CanvasView(std::unique_ptr<Canvas> canvas, Pasteboard::Clipboard& clipboard, QWidget* parent)
    : CanvasScrollView(parent),
      m_clipboard(clipboard),
      m_canvas(std::move(canvas)),
      m_pointer(std::make_unique<PointerInput>())
{
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);

    m_scrollSettle.setSingleShot(true);
    m_scrollSettle.setInterval(scrollSettleTime);
    connect(&m_scrollSettle, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
    m_pointer->autoscroll.setInterval(autoscrollIntervalMs);
    connect(&m_pointer->autoscroll, &QTimer::timeout, this, &CanvasView::autoscroll);
    viewport()->setMouseTracking(true); // hover feedback
    updateFrameForCanvas();
}

CanvasView::~CanvasView()
{
    tearDown();
    // Gone before this canvas's members: the widget's signals reach them.
    delete m_textEditor.data();
}

void CanvasView::tearDown()
{
    closeTextPopover();
    m_canvas->tearDown();
    m_scrollSettle.stop();
}

// ---- Frame and zoom -----------------------------------------------------------------------

std::optional<Rect> CanvasView::opaqueCanvasRect() const
{
    const auto* background = std::get_if<ColorBackground>(&m_canvas->editor().model().background);
    if (m_canvas->session<CropSession>() || !background || background->color.alpha < 1)
        return std::nullopt;
    return m_canvas->shownBounds();
}

void CanvasView::applyFrameForCanvas()
{
    const ScrollGeometry& geometry = scrollGeometry();
    FrameRequest request;
    request.canvasBounds = m_canvas->shownBounds();
    request.clipSize = clipSize();
    request.inWindow = isVisible();
    request.visibleRect = request.inWindow ? visibleRect() : Rect();
    request.isInteracting = m_canvas->editor().isInteracting();
    request.lastClipSize = m_frameFit.lastClipSize;
    const QPoint clipOrigin = viewport()->mapTo(window(), QPoint());
    const Point origin{double(clipOrigin.x()), double(clipOrigin.y())};
    if (m_frameFit.lastClipOrigin && origin != *m_frameFit.lastClipOrigin && request.inWindow) {
        // What the view showed at its top-left before the resize, which already re-centred
        // the axes where the frame is smaller than the view.
        ScrollGeometry before = geometry;
        before.viewportSize = {m_frameFit.lastClipSize.width * geometry.magnification,
                               m_frameFit.lastClipSize.height * geometry.magnification};
        request.placeShift = (origin - *m_frameFit.lastClipOrigin) * (1 / geometry.magnification) +
                             (before.visibleRect().origin - request.visibleRect.origin);
    }
    m_frameFit.lastClipOrigin = origin;
    request.currentBounds = Rect(geometry.boundsOrigin, geometry.frameSize);
    request.didInitialScroll = m_frameFit.didInitialScroll;

    const FramePlan plan = planFrame(request);
    m_frameFit.lastClipSize = plan.lastClipSize;
    m_frameFit.didInitialScroll = plan.didInitialScroll;
    if (plan.bounds)
        setFrame(plan.bounds->origin, plan.bounds->size);
    if (plan.scrollTo)
        scrollVisibleOriginTo(*plan.scrollTo);
}

int CanvasView::updateFrameForCanvas()
{
    return vorlix::refitFrame(
        m_frameFit.isUpdating, [this] { applyFrameForCanvas(); },
        [this] { return clipSize() != m_frameFit.lastClipSize; });
}

void CanvasView::refitFrame() { updateFrameForCanvas(); }

void CanvasView::clipSizeDidChange() { updateFrameForCanvas(); }

// Frames of a scroll composite kept pictures of the shapes, which a scroll by whole
// pixels leaves valid; the still view is drawn directly once more.
void CanvasView::contentsDidScroll() { m_scrollSettle.start(); }

void CanvasView::showEvent(QShowEvent* event)
{
    CanvasScrollView::showEvent(event);
    // Now in a window: the first refit that can scroll to the content.
    updateFrameForCanvas();
}

void CanvasView::zoomToFit()
{
    const Rect content = m_canvas->shownBounds();
    const Point centre = content.isEmpty() ? Point{50, 50} : content.center();
    Rect fitted = content;
    if (fitted.isEmpty())
        fitted = Rect(0, 0, 100, 100).insetBy(-FrameRequest::emptyMargin, -FrameRequest::emptyMargin);
    const QSize room = maximumViewportSize();
    setMagnification(ScrollGeometry::fitMagnification(fitted, {double(room.width()), double(room.height())}), centre);
    centreOn(centre);
}

// ---- What the canvas asks for ---------------------------------------------------------------

bool CanvasView::isShown() const { return isVisible(); }

std::optional<Point> CanvasView::pointerPosition() const
{
    if (!window() || !isVisible())
        return std::nullopt;
    return toCanvas(viewport()->mapFromGlobal(QCursor::pos()));
}

QWidget* CanvasView::noticeWindow() const { return window(); }

void CanvasView::redrawAll() { viewport()->update(); }

void CanvasView::redraw(const Rect& area, int pixelMargin)
{
    viewport()->update(toViewport(area).adjusted(-pixelMargin, -pixelMargin, pixelMargin, pixelMargin));
}

void CanvasView::redrawCrop(const Rect& before, const Rect& after)
{
    viewport()->update(CropSession::changedArea(before, after, [this](const Rect& r) { return toViewport(r, 0); }));
}

void CanvasView::setCursor(const std::optional<QCursor>& cursor)
{
    if (cursor)
        viewport()->setCursor(*cursor);
    else
        viewport()->unsetCursor();
}

void CanvasView::refreshCursor()
{
    if (!isActiveWindow())
        return;
    const QPoint position = viewport()->mapFromGlobal(QCursor::pos());
    if (viewport()->rect().contains(position))
        viewport()->setCursor(m_canvas->cursorAt(toCanvas(position)));
}

void CanvasView::takeFocus(Qt::FocusReason reason) { setFocus(reason); }

// ---- Typing a text session ------------------------------------------------------------------

void CanvasView::openTextEditor(const QString& text, bool selectAll)
{
    if (m_textEditor) {
        m_textEditor->hide();
        m_textEditor->deleteLater();
    }
    m_textSessionArea = Rect::null();
    auto* editor = new TextSessionEditor(m_clipboard, viewport());
    m_textEditor = editor;
    editor->setPlainText(text); // also starts the widget's undo history afresh
    connect(editor, &TextSessionEditor::commitRequested, this, [this] { m_canvas->sessions().commitTextEditing(); });
    connect(editor, &QPlainTextEdit::textChanged, this, &CanvasView::textSessionChanged);
    // Scrolling and zooming move the box on screen; the widget follows.
    connect(this, &CanvasScrollView::viewChanged, editor, [this] { textSessionChanged(); });
    textSessionChanged();
    editor->show();
    editor->setFocus();
    if (selectAll)
        editor->selectAll();
}

void CanvasView::textSessionChanged()
{
    if (!m_textEditor || !m_canvas->session<TextSession>())
        return;
    m_canvas->sessions().typedTextChanged(m_textEditor->text());
    const TextSession& typing = *m_canvas->session<TextSession>();
    const double m = magnification();
    m_textEditor->applyStyle(typing.style(), m, typing.wraps());

    const Rect box = typing.textBox();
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
    redraw(dirty, 3);
}

std::optional<QString> CanvasView::closeTextEditor()
{
    if (!m_textEditor)
        return std::nullopt;
    const QString text = m_textEditor->text();
    // Deleted later: the widget may be inside its own key handling.
    m_textEditor->hide();
    m_textEditor->deleteLater();
    m_textEditor = nullptr;
    return text;
}

// ---- A recognition result ---------------------------------------------------------------------

void CanvasView::textRegionChanged(const std::optional<Rect>& region)
{
    if (m_textPopover && region != m_textPopoverRegion)
        closeTextPopover(); // a popover belongs to the region it shows
}

void CanvasView::showTextResult(const TextRecognition::Result& result, const Rect& region)
{
    if (!window()->isVisible())
        return;
    closeTextPopover();
    auto* popover = new TextRegionPopover(result, m_clipboard, this);
    popover->onClosed = [this] {
        m_textPopover = nullptr;
        m_canvas->sessions().closeTextResult();
    };
    m_textPopover = popover;
    m_textPopoverRegion = region;
    const QRect shown = toViewport(region);
    popover->showBeside(QRect(viewport()->mapToGlobal(shown.topLeft()), shown.size()));
}

QWidget* CanvasView::textPopover() const { return m_textPopover; }

void CanvasView::closeTextPopover()
{
    if (QPointer<TextRegionPopover> popover = std::exchange(m_textPopover, nullptr)) {
        popover->onClosed = nullptr;
        popover->close();
    }
}

// ---- The pointer, the wheel and keys ----------------------------------------------------------

void CanvasView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CanvasScrollView::mousePressEvent(event);
        return;
    }
    PointerInput& input = *m_pointer;
    input.pressed = true;
    input.position = event->position();
    input.modifiers = event->modifiers();
    const int clickCount = input.clicks.press(event->position(), event->timestamp());
    m_canvas->press(toCanvas(event->position()), event->modifiers(), clickCount);
}

// Qt hands the second press of a double click over as a double-click event instead, and
// the scroll area drops it; the canvas counts clicks itself, so it is a press like any other.
void CanvasView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void CanvasView::mouseMoveEvent(QMouseEvent* event)
{
    PointerInput& input = *m_pointer;
    if (!input.pressed || !(event->buttons() & Qt::LeftButton)) {
        CanvasScrollView::mouseMoveEvent(event);
        return;
    }
    input.position = event->position();
    input.modifiers = event->modifiers();
    const bool moved = m_canvas->drag(toCanvas(event->position()), event->modifiers());
    if (moved && !viewport()->rect().contains(event->position().toPoint()))
        input.autoscroll.start();
    else if (moved)
        input.autoscroll.stop();
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    PointerInput& input = *m_pointer;
    if (event->button() != Qt::LeftButton || !input.pressed) {
        CanvasScrollView::mouseReleaseEvent(event);
        return;
    }
    input.pressed = false;
    input.autoscroll.stop();
    m_canvas->release();
}

void CanvasView::autoscroll()
{
    PointerInput& input = *m_pointer;
    const QRect area = viewport()->rect();
    const QPointF p = input.position;
    const auto overshoot = [](double v, double low, double high) {
        const double past = v < low ? v - low : v > high ? v - high : 0;
        return std::clamp(past, -autoscrollMaximumStep, autoscrollMaximumStep);
    };
    const double dx = overshoot(p.x(), area.left(), area.right());
    const double dy = overshoot(p.y(), area.top(), area.bottom());
    if ((dx == 0 && dy == 0) || !input.pressed || !m_canvas->isDragging()) {
        input.autoscroll.stop();
        return;
    }
    const Point before = scrollGeometry().scrollPosition;
    scrollVisibleOriginTo(visibleRect().origin + Point{dx, dy} * (1 / magnification()));
    if (scrollGeometry().scrollPosition == before)
        return; // at the frame's edge: nothing new comes into view
    m_canvas->drag(toCanvas(p), input.modifiers);
}

bool CanvasView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* move = static_cast<QMouseEvent*>(event);
        if (move->buttons() == Qt::NoButton)
            m_canvas->hover(toCanvas(move->position()));
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::RightButton &&
            m_canvas->styleEditing().requestColorMenu(press->globalPosition().toPoint()))
            return true;
        break;
    }
    default:
        break;
    }
    return CanvasScrollView::viewportEvent(event);
}

void CanvasView::wheelEvent(QWheelEvent* event)
{
    m_canvas->noteActivity();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    if (alt && !ctrl) {
        tellMenuBarAltWasAModifier();
        // The size of the movement only gives the direction: one step per event.
        const WheelDelta delta = verticalDelta(*event, true);
        m_canvas->styleEditing().turnWheel(delta.precise ? delta.value / 6 : delta.value);
        event->accept();
        return;
    }
    if (ctrl) {
        event->accept();
        const WheelDelta delta = verticalDelta(*event, alt);
        const double d = delta.precise ? delta.value / 100 : delta.value / 10;
        if (d == 0)
            return;
        // At most 1.25 squared (or its inverse) per event, however fast the wheel turns.
        const double factor = std::pow(1.25, std::clamp(d, -2.0, 2.0));
        setMagnification(magnification() * factor, toCanvas(event->position()));
        return;
    }
    CanvasScrollView::wheelEvent(event);
}

void CanvasView::keyPressEvent(QKeyEvent* event)
{
    if (m_canvas->key(keyPosition(*event), event->text(), event->modifiers()))
        event->accept();
    else
        CanvasScrollView::keyPressEvent(event);
}

bool CanvasView::focusNextPrevChild(bool) { return false; }

// ---- Drawing ------------------------------------------------------------------------------

void CanvasView::paintCanvas(QPainter& painter, const Rect& dirty)
{
    const double m = magnification();
    const CanvasOverlays::Colors colors = CanvasOverlays::Colors::from(palette());
    const Canvas& canvas = *m_canvas;
    const CanvasState& state = canvas.state();
    const DocumentModel& model = canvas.editor().model();
    const CropSession* crop = canvas.session<CropSession>();
    std::optional<DocumentModel> cropped;
    if (crop)
        cropped = crop->shownModel(model);
    const DocumentModel& shown = cropped ? *cropped : model;

    CanvasOverlays::drawWorkArea(painter, shown, canvas.shownBounds(), dirty, m, colors);

    Renderer::Options options;
    if (const TextSession* typing = canvas.session<TextSession>(); typing && typing->annotationID())
        options.hiddenAnnotationIDs.insert(*typing->annotationID());
    options.displayPixelsPerPoint = m * viewport()->devicePixelRatioF();
    options.cache = &m_renderCache;
    // A crop being dragged, or a scroll, leaves every shape as it is.
    options.reusesShapePictures =
        canvas.editor().isInteracting() || (crop && crop->isDragging()) || m_scrollSettle.isActive();
    options.visibleRect = dirty;
    Renderer::draw(shown, canvas.shownImages(), painter, options);
    paintPendingPictures(painter, shown, colors);

    // The session's layer over the document; the crop overlay alone goes over a crop.
    const bool marksShown = std::visit(Overloaded{
                                           [&](const TextSession& typing) {
                                               Renderer::draw(painter, typing.shape());
                                               return true;
                                           },
                                           [&](const CropSession& running) {
                                               running.draw(painter, model, m, colors.accent);
                                               return false;
                                           },
                                           [](const OneOf<NoSession, CutOutSession> auto&) { return true; },
                                       },
                                       canvas.sessions().running());
    if (!marksShown)
        return;
    CanvasOverlays::drawSelection(painter, model, state.selection, canvas.session<TextSession>() != nullptr, m, colors);
    drawMeasurement(painter, canvas, visibleRect(), m);
    drawAutoRuler(painter, canvas, m);
    CanvasOverlays::drawPanelSelection(painter, model, state.guides, state.selectedPanel, m, colors);
    if (state.textRegion)
        CanvasOverlays::drawRegion(painter, *state.textRegion, true, m, colors);
    // The cut-out veils every mark but the gesture's.
    if (const CutOutSession* cutOut = canvas.session<CutOutSession>()) {
        const ScrollGeometry& geometry = scrollGeometry();
        const Rect everything = Rect(geometry.boundsOrigin, geometry.frameSize).united(visibleRect());
        cutOut->draw(painter, dirty, everything, m, colors, palette().color(QPalette::Window));
    }
    CanvasOverlays::drawGesture(painter, model, state.drag, m, colors);
}

void CanvasView::paintPendingPictures(QPainter& painter, const DocumentModel& shown,
                                      const CanvasOverlays::Colors& colors)
{
    if (!m_shownImages)
        return;
    bool loading = false;
    for (const auto& panel : shown.panels) {
        CanvasOverlays::PendingPicture pending{frame(panel), m_shownImages->loading(panel.imageID)};
        if (pending.progress)
            loading = true;
        else if (!m_shownImages->isUnreadable(panel.imageID))
            continue;
        CanvasOverlays::drawPendingPicture(painter, pending, visibleRect(), magnification(), colors);
    }
    if (loading && !m_loadingTick.isActive())
        m_loadingTick.start();
}

} // namespace vorlix
