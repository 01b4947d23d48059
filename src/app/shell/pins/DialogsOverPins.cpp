#include "app/shell/pins/DialogsOverPins.h"

#include "app/support/FramePlacement.h"
#include "platform/FloatingWindow.h"
#include "platform/WindowFrame.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace vorlix {

namespace {

QWidget* dialogWindow(QObject* object)
{
    if (!object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    return widget->isWindow() && widget->windowType() == Qt::Dialog ? widget : nullptr;
}

// The window, not a dialog, that `dialog` belongs to through its parents; none for a dialog
// of the whole application.
QWidget* ownerOf(QWidget& dialog)
{
    for (QWidget* window = &dialog; window->parentWidget();) {
        window = window->parentWidget()->window();
        if (!dialogWindow(window))
            return window;
    }
    return nullptr;
}

// Whether a shown window of the program that stays above others (a pin, its bar) lies over
// `dialog`, as the display server stacks them.
bool liesUnderAPin(const QWidget& dialog)
{
    const std::optional<int> place = dialog.windowHandle() ? windowStackingPlace(*dialog.windowHandle()) : std::nullopt;
    if (!place)
        return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [&](QWidget* window) {
        if (!window->isVisible() || dialogWindow(window) || !window->windowHandle() ||
            !window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return false;
        const std::optional<int> pinPlace = windowStackingPlace(*window->windowHandle());
        return pinPlace && *pinPlace > *place;
    });
}

} // namespace

DialogsOverPins::DialogsOverPins() { QCoreApplication::instance()->installEventFilter(this); }

DialogsOverPins::~DialogsOverPins()
{
    QCoreApplication::instance()->removeEventFilter(this);
    for (const QPointer<QWidget>& window : m_lifted)
        if (window && window->windowHandle())
            stopKeepingAboveOthers(*window->windowHandle());
}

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
    switch (event->type()) {
    case QEvent::Show:
        // Sent as the dialog is about to be mapped.
        if (QWidget* dialog = dialogWindow(watched); dialog && dialog->windowHandle()) {
            keepAboveOthers(*dialog->windowHandle());
            m_mapping.emplace_back(dialog);
        }
        break;
    case QEvent::Expose:
        // A pin the window manager has just put on screen lies above everything there.
        if (m_awaited && watched == m_awaited->windowHandle() && m_awaited->windowHandle()->isExposed()) {
            m_awaited = nullptr;
            liftOpenDialogs();
        }
        // A dialog on screen, in whichever layer the window manager put it.
        for (auto mapped = m_mapping.begin(); mapped != m_mapping.end(); ++mapped)
            if (*mapped && watched == (*mapped)->windowHandle() && (*mapped)->windowHandle()->isExposed()) {
                QWidget& dialog = **mapped;
                m_mapping.erase(mapped);
                liftWhereUnderAPin(dialog);
                // The window manager may put the new frame in its layer only after the dialog
                // has heard it is on screen: the server can answer our reading in between.
                lookAgainWhileFrameSettles(dialog, dialog, [self = QPointer(this), &dialog] {
                    if (self)
                        self->liftWhereUnderAPin(dialog);
                });
                break;
            }
        break;
    case QEvent::Hide:
        if (QWidget* dialog = dialogWindow(watched)) {
            std::erase_if(m_mapping, [dialog](const QPointer<QWidget>& d) { return !d || d == dialog; });
            lowerWindowsWithoutDialogs(dialog);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void DialogsOverPins::liftOpenDialogs()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (QWidget* dialog = dialogWindow(window); dialog && dialog->isVisible() && dialog->windowHandle())
            liftWhereUnderAPin(*dialog);
}

void DialogsOverPins::liftWhereUnderAPin(QWidget& dialog)
{
    if (!liesUnderAPin(dialog))
        return;
    // Read with the dialog on screen, once the window manager has handled every request
    // before it (a fall back asked as the window's last dialog went, too): whether the
    // window stays above others by a person's choice.
    if (QWidget* owner = ownerOf(dialog); owner && owner->windowHandle() &&
                                          !isKeptAboveOthers(*owner->windowHandle()) &&
                                          std::find(m_lifted.begin(), m_lifted.end(), owner) == m_lifted.end())
        m_lifted.emplace_back(owner);
    keepAboveOthers(*dialog.windowHandle());
    dialog.raise();
}

void DialogsOverPins::lowerWindowsWithoutDialogs(const QWidget* leaving)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    std::erase_if(m_lifted, [&](const QPointer<QWidget>& lifted) {
        if (!lifted)
            return true;
        const bool keepsADialog = std::any_of(windows.begin(), windows.end(), [&](QWidget* window) {
            QWidget* dialog = dialogWindow(window);
            return dialog && dialog != leaving && dialog->isVisible() && ownerOf(*dialog) == lifted;
        });
        if (keepsADialog)
            return false;
        if (lifted->windowHandle())
            stopKeepingAboveOthers(*lifted->windowHandle());
        return true;
    });
}

} // namespace vorlix
