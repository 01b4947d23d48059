#pragma once
// The thin bar over a pin's title bar while the pin is transparent to clicks: a floating
// window of its own, the only part of the pin that still reacts. Dragging its background
// moves it, and the pin follows. Main thread only.

#include <QPoint>
#include <QWidget>

#include <functional>

namespace vorlix {

class PinLockBar : public QWidget {
public:
    // `moved` gets the bar's new top-left corner each time it moves.
    explicit PinLockBar(std::function<void(QPoint)> moved);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    std::function<void(QPoint)> m_moved;
};

} // namespace vorlix
