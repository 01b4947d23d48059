#include "app/capture/SelectionView.h"

#include "app/capture/SelectionPainter.h"
#include "app/support/Beeper.h"
#include "app/support/CaptureSettings.h"
#include "app/support/Settings.h"
#include "platform/PointerGrab.h"
#include "platform/ScreenVeil.h"
#include "platform/WindowSystem.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace vorlix {

namespace {

// A press smaller than this (in points) on either side is a click, not an area.
constexpr double minimumDrag = 3;

Qt::WindowFlags overlayFlags()
{
    switch (windowSystem()) {
    case WindowSystem::wayland:
        // The compositor places every window and knows nothing of staying above: the
        // window covers its screen full screen on it (showOverScreen).
        return Qt::Window | Qt::FramelessWindowHint;
    case WindowSystem::x11:
    case WindowSystem::none:
        break;
    }
    // Override-redirect, so that it also covers panels and docks, and above the rest.
    return Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint;
}

// The screen whose area is `geometry` (global logical pixels), or the one holding its centre.
QScreen* screenOf(const QRect& geometry)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        if (screen->geometry() == geometry)
            return screen;
    return QGuiApplication::screenAt(geometry.center());
}

} // namespace

SelectionView::SelectionView(const QRect& geometry, SelectionViewState state, Settings& settings, QWidget* span)
    : QWidget(span, span ? Qt::Widget : overlayFlags()), m_settings(settings), m_opaque(!state.frozen.isNull())
{
    // With a frozen picture every pixel is painted; without one the live screen shows
    // through (a compositing manager draws what lies under the veil).
    setAttribute(m_opaque ? Qt::WA_OpaquePaintEvent : Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    restart(geometry, std::move(state));
}

void SelectionView::restart(const QRect& geometry, SelectionViewState state)
{
    m_state = std::move(state);
    m_pointerBeforeKeys.reset();
    m_state.size = QSizeF(geometry.size());
    m_state.showsLoupe = m_settings.get(setting::showsLoupe);
    if (!m_state.frozen.isNull())
        m_state.frozen.setDevicePixelRatio(m_state.scale);
    m_screenGeometry = geometry;
    setGeometry(parentWidget() ? geometry.translated(-parentWidget()->geometry().topLeft()) : geometry);
    update();
}

void SelectionView::disconnectCallbacks()
{
    onFinish = nullptr;
    onWindow = nullptr;
    onConfirm = nullptr;
    onFullScreen = nullptr;
    onCancel = nullptr;
    onPress = nullptr;
    onEnter = nullptr;
    onLeave = nullptr;
    onActivated = nullptr;
}

void SelectionView::setChosen(std::set<std::uint32_t> chosen)
{
    const SelectionViewState before = m_state;
    m_state.chosen = std::move(chosen);
    changed(before);
}

void SelectionView::setMouse(QPointF point)
{
    const SelectionViewState before = m_state;
    m_state.mouse = point;
    changed(before);
}

void SelectionView::showOverScreen()
{
    if (parentWidget()) {
        show(); // the window it is part of covers the screens
        return;
    }
    switch (windowSystem()) {
    case WindowSystem::wayland:
        // A window of its own size would be tiled or placed where the compositor likes:
        // only full screen on its screen's output does it cover that screen whole.
        if (QScreen* screen = screenOf(m_screenGeometry))
            setScreen(screen);
        showFullScreen();
        return;
    case WindowSystem::x11:
    case WindowSystem::none:
        break;
    }
    show();
    // A kept window keeps its place in the stack, below every window made after it:
    // mapping it again does not bring it up.
    raise();
    if (m_opaque)
        veilScreenUnder(windowHandle(), veilOpacity);
}

void SelectionView::paintEvent(QPaintEvent* event)
{
    ++m_paintCount;
    QPainter painter(this);
    paintSelection(painter, m_state, event->region());
}

SelectionView::Place SelectionView::resolved(const QMouseEvent* event)
{
    const QPointF position = event->position();
    const QPointF exact(std::min(std::max(position.x(), 0.0), m_state.size.width()),
                        std::min(std::max(position.y(), 0.0), m_state.size.height()));
    // The point under the pointer, as X11 tells it: Wayland tells the pointer's place to a
    // fraction of a point.
    const QPointF point(std::floor(exact.x()), std::floor(exact.y()));
    const auto near = [&](QPointF other) {
        return std::abs(point.x() - other.x()) < 1 && std::abs(point.y() - other.y()) < 1;
    };
    // A Wayland compositor lets no program move the pointer (XWayland's moves last until the
    // next event): there it stays where the keys found it, and the mouse has not moved while
    // it stays within a point of there.
    if (m_state.keyboardPoint && (near(*m_state.keyboardPoint) || (m_pointerBeforeKeys && near(*m_pointerBeforeKeys))))
        return {*m_state.keyboardPoint, m_state.cornerAt(*m_state.keyboardPoint, *m_state.keyboardPoint)};
    m_state.keyboardPoint.reset();
    m_pointerBeforeKeys.reset();
    return {point, m_state.cornerAt(point, exact)};
}

void SelectionView::mouseMoveEvent(QMouseEvent* event)
{
    const SelectionViewState before = m_state;
    const Place place = resolved(event);
    if (!(event->buttons() & Qt::LeftButton)) {
        m_state.mouse = place.pointer;
    } else if (m_state.mode.kind != SelectionMode::Kind::window) {
        m_state.current = place.corner;
        m_state.mouse = place.pointer;
    }
    if (m_state.refused) {
        const std::optional<CandidateWindow> under = m_state.candidateAt(place.pointer);
        if (!under || under->id != *m_state.refused)
            m_state.refused.reset();
    }
    changed(before);
}

void SelectionView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        if (onCancel)
            onCancel();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (onPress)
        onPress();
    const SelectionViewState before = m_state;
    const Place place = resolved(event);
    m_state.start = place.corner;
    m_state.current = place.corner;
    m_state.mouse = place.pointer;
    changed(before);
}

void SelectionView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Place place = resolved(event);
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    if (m_state.mode.isExactFixed()) {
        const SelectionViewState before = m_state;
        m_state.mouse = place.pointer;
        changed(before);
        if (const std::optional<QRectF> frame = m_state.selection(); frame && onFinish)
            onFinish(*frame);
        else if (!frame)
            Beeper::beep();
        return;
    }
    m_state.current = place.corner;
    finishRelease(place.pointer, shift);
}

void SelectionView::finishRelease(QPointF pointer, bool shift)
{
    if (m_state.mode.kind != SelectionMode::Kind::window) {
        const std::optional<QRectF> selection = m_state.selection();
        if (selection && selection->width() >= minimumDrag && selection->height() >= minimumDrag) {
            if (onFinish)
                onFinish(*selection);
            return;
        }
    }
    // A click: the window under it, in the modes that pick windows. One of ours is never
    // taken; the hint says so, and the next click may take another.
    const std::optional<CandidateWindow> window = m_state.candidateAt(pointer);
    if (window && !window->ours) {
        if (onWindow)
            onWindow(window->id, shift);
        return;
    }
    reset(window ? std::optional(window->id) : std::nullopt);
}

void SelectionView::reset(std::optional<std::uint32_t> refused)
{
    const SelectionViewState before = m_state;
    m_state.start.reset();
    m_state.current.reset();
    m_state.refused = refused;
    changed(before);
}

void SelectionView::enterEvent(QEnterEvent*)
{
    if (onEnter)
        onEnter();
}

void SelectionView::leaveEvent(QEvent*)
{
    const SelectionViewState before = m_state;
    m_state.mouse.reset();
    m_state.keyboardPoint.reset();
    m_pointerBeforeKeys.reset();
    m_state.refused.reset();
    changed(before);
    if (onLeave)
        onLeave();
}

void SelectionView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && onActivated)
        onActivated();
}

void SelectionView::confirm()
{
    if (!m_state.mode.isExactFixed()) {
        if (onConfirm)
            onConfirm();
        return;
    }
    if (const std::optional<QRectF> frame = m_state.selection(); frame && onFinish)
        onFinish(*frame);
    else if (!frame)
        Beeper::beep();
}

void SelectionView::keyPressEvent(QKeyEvent* event)
{
    const bool picksWindows = m_state.mode.kind == SelectionMode::Kind::window;
    const double step = event->modifiers().testFlag(Qt::ShiftModifier) ? 10 : 1;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return confirm();
    case Qt::Key_Escape:
        if (onCancel)
            onCancel();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (picksWindows)
            break;
        return movePointer(event->key() == Qt::Key_Left    ? -step
                           : event->key() == Qt::Key_Right ? step
                                                           : 0,
                           event->key() == Qt::Key_Up     ? -step
                           : event->key() == Qt::Key_Down ? step
                                                          : 0);
    case Qt::Key_F:
        if (m_state.mode.kind == SelectionMode::Kind::allInOne) {
            if (onFullScreen)
                onFullScreen();
            return;
        }
        break;
    case Qt::Key_L:
        if (!picksWindows && !m_state.frozen.isNull()) {
            const SelectionViewState before = m_state;
            m_state.showsLoupe = !m_settings.get(setting::showsLoupe);
            m_settings.set(setting::showsLoupe, m_state.showsLoupe);
            changed(before);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void SelectionView::movePointer(double dx, double dy)
{
    if (!m_state.mouse)
        return;
    const SelectionViewState before = m_state;
    const double pixel = 1 / m_state.scale;
    const double x = std::min(m_state.size.width() - pixel, std::max(0.0, m_state.mouse->x() + dx * pixel));
    const double y = std::min(m_state.size.height() - pixel, std::max(0.0, m_state.mouse->y() + dy * pixel));
    const QPointF pointer = *m_state.mouse;
    m_state.keyboardPoint = QPointF(x, y);
    m_state.mouse = m_state.keyboardPoint;
    if (m_state.start)
        m_state.current = m_state.cornerAt(*m_state.keyboardPoint, *m_state.keyboardPoint);
    if (!m_pointerBeforeKeys)
        m_pointerBeforeKeys = pointer;
    const QPoint offset = mapTo(window(), QPoint(0, 0)) * m_state.scale;
    warpPointer(window()->windowHandle(),
                offset + QPoint(int(std::lround(x * m_state.scale)), int(std::lround(y * m_state.scale))));
    changed(before);
}

void SelectionView::changed(const SelectionViewState& before)
{
    const QRegion region = changedRegion(before, m_state);
    if (!region.isEmpty())
        update(region);
}

} // namespace vorlix
