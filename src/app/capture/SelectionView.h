#pragma once
// One overlay window of the selection overlay: a borderless top-level window over one
// screen (override-redirect on X11, so it also covers panels and docks; full screen on its
// screen under a Wayland compositor, which places every window itself) that shows the
// screen's frozen picture and turns mouse and keys on that screen into a selection. It
// reports the user's decisions through five callbacks and leaves what follows to the
// overlay.
//
// Positions are in the view's points, origin at the screen's top-left corner, y downwards
// (see SelectionViewState). Main thread only.

#include "app/capture/SelectionViewState.h"

#include <QWidget>

#include <functional>

namespace vorlix {

class Settings;

class SelectionView final : public QWidget {
public:
    // `geometry` is the screen's rectangle in global logical pixels; `state` holds the
    // frozen picture, scale, mode and candidate windows, its points all empty. Within `span`,
    // a window over several screens' rectangles, the view is a part of that window.
    SelectionView(const QRect& geometry, SelectionViewState state, Settings& settings, QWidget* span = nullptr);

    std::function<void(QRectF)> onFinish;
    std::function<void(std::uint32_t window, bool adding)> onWindow;
    std::function<void()> onConfirm;
    std::function<void()> onFullScreen;
    std::function<void()> onCancel;
    // A left press, before it is handled: the overlay gives this view the keyboard.
    std::function<void()> onPress;
    // The pointer came into the view, or went out of it.
    std::function<void()> onEnter;
    std::function<void()> onLeave;
    // The window system made the view's window the active one, which has the keyboard.
    std::function<void()> onActivated;

    // Forgets every callback, so that nothing reaches an overlay that has let go of the view.
    void disconnectCallbacks();

    // Shows `state` over `geometry` from now on, as a new window would; for a kept window.
    void restart(const QRect& geometry, SelectionViewState state);

    // Shows the window over its whole screen, on top of every other. On X11 a frozen one is
    // veiled by the display server at once, before its own first frame is painted.
    void showOverScreen();

    // Lets go of the frozen picture of a hidden window.
    void releasePicture() { m_state.frozen = QImage(); }

    const SelectionViewState& state() const { return m_state; }
    // The screen's rectangle, in global logical pixels.
    QRect screenGeometry() const { return m_screenGeometry; }
    // Whether the window paints every pixel (a frozen picture) rather than letting the
    // live screen show through.
    bool isOpaque() const { return m_opaque; }
    int paintCount() const { return m_paintCount; }
    void setChosen(std::set<std::uint32_t> chosen);
    // The pointer's place before it first moves, so that a fixed frame or the window under it
    // shows at once.
    void setMouse(QPointF point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Place {
        QPointF pointer; // the pointer's place
        QPointF corner;  // where it puts a corner of a press or drag
    };
    // The event's place, kept inside the view, on the whole point under it; the place the
    // arrow keys made while the mouse stays within a point of it, or of where the keys found it.
    Place resolved(const QMouseEvent* event);
    void movePointer(double dx, double dy);
    // A release at `pointer` that did not report an exact fixed frame.
    void finishRelease(QPointF pointer, bool shift);
    // Forgets the press under way; `refused` is the window of ours it clicked, if any.
    void reset(std::optional<std::uint32_t> refused = std::nullopt);
    void confirm();
    // Repaints what differs between `before` and the state now.
    void changed(const SelectionViewState& before);

    SelectionViewState m_state;
    Settings& m_settings;
    QRect m_screenGeometry; // global logical pixels
    // Where the pointer was when the arrow keys first moved it.
    std::optional<QPointF> m_pointerBeforeKeys;
    bool m_opaque = false;
    int m_paintCount = 0;
};

} // namespace vorlix
