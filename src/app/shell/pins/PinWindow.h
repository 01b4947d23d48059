#pragma once
// A pin's own window: a floating panel with a title and a close button, above other
// programs' windows and never taking the focus. It keeps the proportions of the image it
// shows as the user resizes it, and a window manager that maximises it finds it back at
// its size. Main thread only.

#include <QSize>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace vorlix {

// What every floating window of a pin asks for: above the others, never the focus.
inline constexpr Qt::WindowFlags floatingPinFlags = Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;

class PinWindow : public QWidget {
public:
    // `willClose` runs once a close of the window has been accepted.
    PinWindow(std::function<void()> willClose, QSize aspect);

    // Tells the window manager the proportions to keep, once the window has its handle.
    void applyAspectHint();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr Qt::WindowStates enlarged = Qt::WindowMaximized | Qt::WindowFullScreen;
    static constexpr int restoreTimeout = 1000;

    bool isEnlarged() const { return windowState() & enlarged; }
    void keepAspect();

    std::function<void()> m_willClose;
    QSize m_aspect;
    QTimer m_keepAspect;
    QSize m_resizedFrom;
    // The last size the pin settled at, and the one it is returning to from a maximise.
    QSize m_normalSize;
    std::optional<QSize> m_restoring;
};

} // namespace vorlix
