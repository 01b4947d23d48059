#include "app/shell/pins/PinWindow.h"

#include "platform/FloatingWindow.h"

#include <QCloseEvent>
#include <QResizeEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vorlix {

namespace {

// A floating panel: a title and a close button, and resizable, but neither maximised nor
// minimised.
constexpr Qt::WindowFlags panelFlags =
    floatingPinFlags | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The size closest to `size` with the proportions of `aspect`, following the side the
// user changed more since `previous`. Off by a pixel counts as kept: sizes are whole
// pixels.
QSize keepingAspect(QSize size, QSize previous, QSizeF aspect)
{
    if (size.isEmpty() || aspect.isEmpty())
        return size;
    const double ratio = aspect.width() / aspect.height();
    const double heightForWidth = size.width() / ratio;
    const double widthForHeight = size.height() * ratio;
    if (std::abs(size.height() - heightForWidth) <= 1.0 || std::abs(size.width() - widthForHeight) <= 1.0)
        return size;
    const bool heightChangedMore =
        !previous.isEmpty() && std::abs(size.height() - previous.height()) / double(previous.height()) >
                                   std::abs(size.width() - previous.width()) / double(previous.width());
    if (heightChangedMore)
        return {std::max(1, int(std::lround(widthForHeight))), size.height()};
    return {size.width(), std::max(1, int(std::lround(heightForWidth)))};
}

} // namespace

PinWindow::PinWindow(std::function<void()> willClose, QSize aspect)
    : QWidget(nullptr, panelFlags), m_willClose(std::move(willClose)), m_aspect(aspect)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_keepAspect.setSingleShot(true);
    m_keepAspect.setInterval(0);
    connect(&m_keepAspect, &QTimer::timeout, this, [this] { keepAspect(); });
}

void PinWindow::applyAspectHint()
{
    if (QWindow* handle = windowHandle())
        keepAspectRatio(*handle, m_aspect);
}

void PinWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        m_willClose();
}

// A window manager that offers maximising a resizable window whatever it asks (openbox
// does) finds the pin back at its size: a maximised pin would lose its proportions.
void PinWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isEnlarged())
        return;
    m_keepAspect.stop();
    if (!m_restoring) {
        m_restoring = m_normalSize;
        QTimer::singleShot(restoreTimeout, this, [this] { m_restoring.reset(); });
    }
    QTimer::singleShot(0, this, [this] {
        setWindowState(windowState() & ~enlarged);
        if (m_restoring)
            resize(*m_restoring);
    });
}

// A new size is set right once the events that came with it are handled: a maximised
// window's size and state come one after the other, in either order. The sizes a
// maximise passes through on its way back are left as they come.
void PinWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_restoring) {
        if (event->size() == *m_restoring)
            m_restoring.reset();
        return;
    }
    if (!m_keepAspect.isActive())
        m_resizedFrom = event->oldSize();
    m_keepAspect.start();
}

void PinWindow::keepAspect()
{
    if (isEnlarged())
        return;
    const QSize kept = keepingAspect(size(), m_resizedFrom, QSizeF(m_aspect));
    if (kept == size()) {
        m_normalSize = kept;
        return;
    }
    resize(kept);
    applyAspectHint();
}

} // namespace vorlix
