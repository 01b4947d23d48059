/*
 * Wraps one grabber: each registration takes a new id from a counter, grabs its combo, and keeps
 * combo and handler in a map by id. The grabber reports presses by id; each press is queued onto
 * m_queue and looked up again when it runs, so a removed registration's handler is skipped.
 */
#include "platform/HotkeyCenter.h"

#include <QMetaObject>

#include <algorithm>

namespace vorlix {

HotkeyCenter::HotkeyCenter(std::unique_ptr<HotkeyGrabber> grabber, ScreenCapabilities session)
    : m_grabber(std::move(grabber)), m_session(std::move(session))
{
    m_grabber->setPressHandler([this](std::uint32_t id) { firePressed(id); });
}

HotkeyCenter::~HotkeyCenter()
{
    unregisterAll();
    // Detaches the callbacks that capture this before the members are destroyed.
    m_grabber->setPressHandler({});
    m_grabber->setKeyboardChangeHandler({});
}

HotkeyCenter::Registration HotkeyCenter::registerCombo(const KeyCombo& combo, Handler handler)
{
    // The id is taken before any check, so a failed registration still uses one: a first call
    // failing as unavailable returns id 1, and the next call gets 2.
    const std::uint32_t id = m_nextID++;
    if (!hearsGlobalKeys())
        return {id, HotkeyRegistrationError::unavailable()};
    // Only this centre's own entries are compared here; another program's hold comes back from the
    // grabber.
    const bool mine = std::ranges::any_of(m_handlers, [&](const auto& entry) { return entry.second.combo == combo; });
    if (mine)
        return {id, HotkeyRegistrationError::alreadyTaken()};
    const HotkeyGrabber::Grab grab{id, combo};
    // One grab in the span, so front() is its only result.
    if (std::optional<HotkeyRegistrationError> error = m_grabber->grab({&grab, 1}).front())
        return {id, error};
    m_handlers[id] = {combo, std::move(handler)};
    return {id, std::nullopt};
}

void HotkeyCenter::unregister(std::uint32_t id)
{
    // erase returns 0 for an unknown or already removed id, so that id is never ungrabbed twice.
    if (m_handlers.erase(id) > 0)
        m_grabber->ungrab(id);
}

void HotkeyCenter::unregisterAll()
{
    for (const auto& [id, entry] : m_handlers)
        m_grabber->ungrab(id);
    m_handlers.clear();
}

QString HotkeyCenter::keyCharacter(const KeyCombo& combo) const { return m_grabber->keyCharacter(combo.keyCode); }

void HotkeyCenter::firePressed(std::uint32_t id)
{
    // Queued on m_queue: the handler runs on a later turn and is dropped if the centre is
    // destroyed first.
    QMetaObject::invokeMethod(
        &m_queue,
        [this, id] {
            const auto found = m_handlers.find(id);
            if (found == m_handlers.end())
                return;
            // A copy: the handler may unregister itself.
            const Handler handler = found->second.handler;
            if (handler)
                handler();
        },
        Qt::QueuedConnection);
}

} // namespace vorlix
