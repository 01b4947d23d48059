#include "platform/TrayColors.h"
#include "platform/x11/X11Connection.h"

#include <QSocketNotifier>

#include <array>
#include <cstring>
#include <string_view>

namespace vorlix {

// The tray's colours are a property of the tray's window, and a new tray announces
// itself with a MANAGER message to the root window. Both are heard on a connection of
// our own: an event mask is kept per connection and window, and Qt sets its own on the
// tray's window, which would replace ours on its connection.
class TrayColors::Watch {
public:
    explicit Watch(TrayColors& owner)
    {
        if (!qtX11Connection())
            return;
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
            return;
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // Every monitor of a RandR desktop belongs to screen 0.
        m_selection = internAtom(m_connection, "_NET_SYSTEM_TRAY_S0");
        m_colors = internAtom(m_connection, "_NET_SYSTEM_TRAY_COLORS");
        m_managerMessage = internAtom(m_connection, "MANAGER");
        const std::uint32_t rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &rootEvents);
        follow(currentManager());
        m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, &owner, [this, &owner] {
            if (readEvents())
                emit owner.changed();
        });
    }

    ~Watch()
    {
        m_notifier.reset();
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    std::optional<QColor> foreground()
    {
        if (!m_connection)
            return std::nullopt;
        follow(currentManager());
        if (m_manager == XCB_WINDOW_NONE)
            return std::nullopt;
        // Twelve cardinals, 16 bits a channel: the text colour, then the error, warning
        // and success colours.
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, m_manager, m_colors, XCB_ATOM_CARDINAL, 0, 12), nullptr));
        if (!reply || reply->format != 32 ||
            xcb_get_property_value_length(reply.get()) < int(3 * sizeof(std::uint32_t)))
            return std::nullopt;
        std::array<std::uint32_t, 3> rgb{};
        std::memcpy(rgb.data(), xcb_get_property_value(reply.get()), sizeof rgb);
        return QColor::fromRgba64(std::uint16_t(rgb[0]), std::uint16_t(rgb[1]), std::uint16_t(rgb[2]));
    }

private:
    xcb_window_t currentManager() const
    {
        const Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr));
        return owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
    }

    // Hears of the property changes on the window of the tray in place now.
    void follow(xcb_window_t manager)
    {
        if (manager == m_manager)
            return;
        m_manager = manager;
        if (manager != XCB_WINDOW_NONE) {
            const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(m_connection, manager, XCB_CW_EVENT_MASK, &events);
        }
        xcb_flush(m_connection);
    }

    // Whether the events waiting tell of other colours or another tray.
    bool readEvents()
    {
        bool changed = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            switch (event->response_type & ~0x80) {
            case XCB_PROPERTY_NOTIFY: {
                const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                changed = changed || (change->window == m_manager && change->atom == m_colors);
                break;
            }
            case XCB_CLIENT_MESSAGE: {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                if (message->type == m_managerMessage && message->data.data32[1] == m_selection) {
                    follow(currentManager());
                    changed = true;
                }
                break;
            }
            }
            std::free(event);
        }
        return changed;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_colors = XCB_ATOM_NONE;
    xcb_atom_t m_managerMessage = XCB_ATOM_NONE;
    xcb_window_t m_manager = XCB_WINDOW_NONE;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

TrayColors::TrayColors(QObject* parent) : QObject(parent), m_watch(std::make_unique<Watch>(*this)) {}

TrayColors::~TrayColors() = default;

std::optional<QColor> TrayColors::foreground() const { return m_watch->foreground(); }

} // namespace vorlix
