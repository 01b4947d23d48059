#include "app/shell/pins/DialogsOverPins.h"

#include "platform/FloatingWindow.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace vorlix {

namespace {

QWidget* dialogWindow(QObject* object)
{
    if (!object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    return widget->isWindow() && widget->windowType() == Qt::Dialog ? widget : nullptr;
}

} // namespace

DialogsOverPins::DialogsOverPins() { QCoreApplication::instance()->installEventFilter(this); }

DialogsOverPins::~DialogsOverPins() { QCoreApplication::instance()->removeEventFilter(this); }

void DialogsOverPins::liftOver(QWidget& pin)
{
    m_awaited = &pin;
    if (pin.windowHandle() && pin.windowHandle()->isExposed()) {
        m_awaited = nullptr;
        liftOpenDialogs();
    }
}

bool DialogsOverPins::eventFilter(QObject* watched, QEvent* event)
{
    // Sent as the dialog is about to be mapped.
    if (event->type() == QEvent::Show)
        if (QWidget* dialog = dialogWindow(watched); dialog && dialog->windowHandle())
            keepAboveOthers(*dialog->windowHandle());
    // A pin the window manager has just put on screen lies above everything there.
    if (event->type() == QEvent::Expose && m_awaited && watched == m_awaited->windowHandle() &&
        m_awaited->windowHandle()->isExposed()) {
        m_awaited = nullptr;
        liftOpenDialogs();
    }
    return QObject::eventFilter(watched, event);
}

void DialogsOverPins::liftOpenDialogs()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (QWidget* dialog = dialogWindow(window); dialog && dialog->isVisible() && dialog->windowHandle()) {
            keepAboveOthers(*dialog->windowHandle());
            dialog->raise();
        }
}

} // namespace vorlix
