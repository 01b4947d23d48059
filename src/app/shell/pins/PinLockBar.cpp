/*
 * A frameless floating bar that hands its move to the window system when its background is pressed
 * with the left button, and reports every new top-left corner to the callback it was given, so the
 * pin can follow it.
 */
#include "app/shell/pins/PinLockBar.h"

#include "app/shell/pins/PinWindow.h"

#include <QMouseEvent>
#include <QMoveEvent>
#include <QWindow>

#include <utility>

namespace vorlix {

PinLockBar::PinLockBar(std::function<void(QPoint)> moved)
    : QWidget(nullptr, floatingPinFlags | Qt::FramelessWindowHint), m_moved(std::move(moved))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
}

// The bar is moved by its background; the pin follows it.
void PinLockBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
}

void PinLockBar::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Called after the base handling, so pos() already holds the new place the pin moves to.
    m_moved(pos());
}

} // namespace vorlix
