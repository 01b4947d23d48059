/*
 * Owns every pin controller in a vector, in the order the pins were made, and keeps one
 * DialogsOverPins alive only while at least one pin is open. Each pin's windowClosed signal calls
 * closed, which takes the controller out of the vector and defers its deletion. unlockAll and
 * closeAll walk the same vector.
 */
#include "app/shell/pins/PinnedWindows.h"

#include "app/shell/pins/DialogsOverPins.h"

#include <QPointer>

#include <algorithm>

namespace vorlix {

PinnedWindows::PinnedWindows(Pasteboard::Clipboard& clipboard) : m_clipboard(clipboard) {}

PinnedWindows::~PinnedWindows() = default;

PinWindowController& PinnedWindows::pin(const QImage& image, double pixelsPerPoint, const QString& title)
{
    if (!m_dialogsOverPins)
        m_dialogsOverPins = std::make_unique<DialogsOverPins>();
    PinWindowController& made =
        *m_open.emplace_back(std::make_unique<PinWindowController>(image, pixelsPerPoint, title, m_clipboard));
    // The pin itself is the connection's context, so the connection ends with the controller. The
    // captured address is the key that closed searches for.
    QObject::connect(&made, &PinWindowController::windowClosed, &made, [this, pin = &made] { closed(pin); });
    made.show();
    m_dialogsOverPins->liftOver(*made.window());
    return made;
}

void PinnedWindows::unlockAll()
{
    for (const std::unique_ptr<PinWindowController>& pin : m_open)
        pin->unlock();
}

void PinnedWindows::closeAll()
{
    // Pins leave the list as they close.
    std::vector<QPointer<PinWindowController>> pins;
    // Takes a snapshot of guarded pointers first, because each closeWindow erases from m_open and
    // would invalidate a loop running over it.
    for (const std::unique_ptr<PinWindowController>& pin : m_open)
        pins.emplace_back(pin.get());
    for (const QPointer<PinWindowController>& pin : pins)
        if (pin)
            pin->closeWindow();
}

void PinnedWindows::closed(PinWindowController* pin)
{
    const auto mine = std::find_if(m_open.begin(), m_open.end(), [pin](const auto& open) { return open.get() == pin; });
    // A pin that is no longer in the list, for example one reported closed twice, is ignored.
    if (mine == m_open.end())
        return;
    // release gives up ownership before the erase, so erasing does not delete a controller whose
    // close event is still running; deleteLater then deletes it once control is back in the event
    // loop.
    mine->release();
    m_open.erase(mine);
    if (m_open.empty())
        m_dialogsOverPins.reset();
    // Still inside the pin's close event.
    pin->deleteLater();
}

} // namespace vorlix
