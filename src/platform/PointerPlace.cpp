#include "platform/PointerPlace.h"

#include "platform/WindowSystem.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace vorlix {

// Notes the screen of each window that has the pointer or the keys, and whether the pointer
// or the keys came last.
class PointerPlace::Watcher final : public QObject {
public:
    QPointer<QScreen> lastScreen;
    bool keysLast = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
            note(watched, false);
            break;
        case QEvent::KeyPress:
            note(watched, true);
            break;
        case QEvent::FocusIn:
            // Through XWayland the window that had the keys before a question takes them back
            // as the question closes, before the capture the person answered it for.
            if (!isXWayland())
                note(watched, true);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void note(QObject* watched, bool keys)
    {
        if (const auto* window = qobject_cast<QWindow*>(watched); window && window->screen()) {
            lastScreen = window->screen();
            keysLast = keys;
        }
    }
};

PointerPlace::PointerPlace() : m_watcher(std::make_unique<Watcher>())
{
    if ((windowSystem() == WindowSystem::wayland || isXWayland()) && qApp)
        qApp->installEventFilter(m_watcher.get());
}

PointerPlace::~PointerPlace() = default;

QPoint PointerPlace::position() const
{
    switch (windowSystem()) {
    case WindowSystem::wayland:
        // Qt reckons the pointer's global place from where it thinks its window lies, which
        // the compositor never told it.
        if (m_watcher->lastScreen)
            return m_watcher->lastScreen->geometry().center();
        break;
    case WindowSystem::x11:
        // XWayland's place is the pointer's where it last moved over a window of ours.
        if (m_watcher->keysLast && m_watcher->lastScreen)
            return m_watcher->lastScreen->geometry().center();
        break;
    case WindowSystem::none:
        break;
    }
    return QCursor::pos();
}

} // namespace vorlix
