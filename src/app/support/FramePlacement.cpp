#include "app/support/FramePlacement.h"

#include "platform/WindowFrame.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace vorlix {

QRect shownFramePlace(const QWidget& window)
{
    if (const QWindow* handle = window.windowHandle())
        if (const std::optional<QRect> shown = windowFramePlace(*handle)) {
            const qreal ratio = handle->devicePixelRatio();
            return {QPoint(qRound(shown->x() / ratio), qRound(shown->y() / ratio)),
                    QSize(qRound(shown->width() / ratio), qRound(shown->height() / ratio))};
        }
    return window.frameGeometry();
}

void lookAgainWhileFrameSettles(QObject& context, const QWidget& window, const std::function<void()>& look)
{
    for (const int ms : {100, 300, 700})
        QTimer::singleShot(ms, &context, [&window, look] {
            if (window.isVisible())
                look();
        });
}

namespace {

class FrameKeeper final : public QObject {
public:
    FrameKeeper(QWidget& window, QPoint frame)
        : QObject(&window), m_window(window), m_frame(frame), m_requested(window.pos())
    {
        window.winId();
        m_handle = window.windowHandle();
        m_handle->installEventFilter(this);
    }

protected:
    // Framed now, or moved by the window manager since: its frame is known, and where it is.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_handle && m_handle->isExposed() &&
            ((event->type() == QEvent::Expose && m_awaitingFrame) ||
             (event->type() == QEvent::Move && m_corrections > 0))) {
            if (std::exchange(m_awaitingFrame, false))
                lookAgainWhileFrameSettles(*this, m_window, [this] { correct(); });
            correct();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The place asked for is moved by what the frame is off: a window manager that adds the
    // same to every place asked for is then answered too. A frame still where it was when the
    // last move was asked for has had no answer yet (a busy window manager): asked again, the
    // move would be made twice.
    void correct()
    {
        const QPoint shown = shownFramePlace(m_window).topLeft();
        if (shown == m_frame || m_shownAtRequest == shown || m_corrections == 0)
            return;
        --m_corrections;
        m_shownAtRequest = shown;
        m_requested += m_frame - shown;
        m_window.move(m_requested);
    }

    QWidget& m_window;
    QPointer<QWindow> m_handle;
    const QPoint m_frame;
    QPoint m_requested;
    bool m_awaitingFrame = true;
    // The frame as it was when the last correction was asked for.
    std::optional<QPoint> m_shownAtRequest;
    // Moves left to put the frame right, should the window manager keep moving it.
    int m_corrections = 3;
};

} // namespace

void keepFramePlaced(QWidget& window, QPoint frame) { new FrameKeeper(window, frame); }

} // namespace vorlix
