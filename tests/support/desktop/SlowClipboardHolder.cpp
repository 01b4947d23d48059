#include "support/desktop/SlowClipboardHolder.h"

#include "support/desktop/Desktop.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace vorlix::test {

SlowClipboardHolder::SlowClipboardHolder(const char* selection, const QByteArray& text, Manner manner,
                                         std::chrono::milliseconds lateness)
    : m_text(text), m_manner(manner), m_lateness(lateness)
{
    m_connection = xcb_connect(processDesktop().displayName().toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        throw std::runtime_error("no X server for the clipboard's holder");
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_window = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(m_connection, m_window, atom(selection), XCB_CURRENT_TIME);
    // A round trip, so that the selection is held once this returns.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    m_events = std::thread([this] { run(); });
}

SlowClipboardHolder::~SlowClipboardHolder()
{
    m_stopping = true;
    m_events.join();
    if (!m_died)
        xcb_disconnect(m_connection);
}

std::uint32_t SlowClipboardHolder::atom(const char* name) const
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const std::uint32_t found = reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

void SlowClipboardHolder::run()
{
    const std::uint32_t targets = atom("TARGETS");
    const std::uint32_t utf8 = atom("UTF8_STRING");
    const std::uint32_t incremental = atom("INCR");
    // The transfer under way: the requestor's window and property its pieces go to.
    xcb_window_t requestor = XCB_WINDOW_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    while (!m_stopping && !m_died) {
        pollfd readable{.fd = xcb_get_file_descriptor(m_connection), .events = POLLIN, .revents = 0};
        poll(&readable, 1, 20);
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            const int kind = event->response_type & 0x7f;
            if (kind == XCB_PROPERTY_NOTIFY) {
                const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                // The requestor took the announcement: the first half follows, then the
                // program is gone, its window and its hold on the selection with it.
                if (changed->window == requestor && changed->atom == property &&
                    changed->state == XCB_PROPERTY_DELETE) {
                    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, requestor, property, utf8, 8,
                                        std::uint32_t(m_text.size() / 2), m_text.constData());
                    xcb_flush(m_connection);
                    std::free(event);
                    xcb_disconnect(m_connection);
                    m_died = true;
                    return;
                }
            } else if (kind == XCB_SELECTION_REQUEST) {
                const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
                if (m_manner == Manner::answersLate)
                    std::this_thread::sleep_for(m_lateness);
                xcb_selection_notify_event_t notify{};
                notify.response_type = XCB_SELECTION_NOTIFY;
                notify.time = request->time;
                notify.requestor = request->requestor;
                notify.selection = request->selection;
                notify.target = request->target;
                notify.property = request->property == XCB_ATOM_NONE ? request->target : request->property;
                if (request->target == targets) {
                    const std::uint32_t offered[] = {targets, utf8};
                    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request->requestor, notify.property,
                                        XCB_ATOM_ATOM, 32, 2, offered);
                } else if (request->target == utf8 && m_manner == Manner::answersLate) {
                    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request->requestor, notify.property, utf8,
                                        8, std::uint32_t(m_text.size()), m_text.constData());
                } else if (request->target == utf8) {
                    requestor = request->requestor;
                    property = notify.property;
                    const std::uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(m_connection, requestor, XCB_CW_EVENT_MASK, &watch);
                    const std::uint32_t size = std::uint32_t(m_text.size());
                    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, requestor, property, incremental, 32, 1,
                                        &size);
                } else {
                    notify.property = XCB_ATOM_NONE;
                }
                xcb_send_event(m_connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char*>(&notify));
                xcb_flush(m_connection);
            }
            std::free(event);
        }
    }
}

} // namespace vorlix::test
