#include "platform/PointerPlace.h"

#include "platform/WindowSystem.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace vorlix {

// Notes the screen of each window that has the pointer or the keys.
class PointerPlace::Watcher final : public QObject {
public:
    QPointer<QScreen> lastScreen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::FocusIn:
            if (const auto* window = qobject_cast<QWindow*>(watched); window && window->screen())
                lastScreen = window->screen();
            break;
        default:
            break;
        }
        return false;
    }
};

PointerPlace::PointerPlace() : m_watcher(std::make_unique<Watcher>())
{
    if (windowSystem() == WindowSystem::wayland && qApp)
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
    case WindowSystem::none:
        break;
    }
    return QCursor::pos();
}

} // namespace vorlix
