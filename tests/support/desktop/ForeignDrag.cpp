#include "support/desktop/ForeignDrag.h"

#include "support/desktop/Desktop.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace vorlix::test {

namespace {

constexpr std::uint32_t xdndVersion = 5;

} // namespace

ForeignDrag::ForeignDrag(const QByteArray& type, const QByteArray& bytes, Manner manner,
                         std::chrono::milliseconds lateness)
    : m_bytes(bytes), m_manner(manner), m_lateness(lateness)
{
    m_connection = xcb_connect(processDesktop().displayName().toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        throw std::runtime_error("no X server for the dragging program");
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_window = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    m_type = atom(type.constData());
    xcb_set_selection_owner(m_connection, m_window, atom("XdndSelection"), XCB_CURRENT_TIME);
    xcb_flush(m_connection);
    m_events = std::thread([this] { run(); });
}

ForeignDrag::~ForeignDrag()
{
    m_stopping = true;
    m_events.join();
    xcb_disconnect(m_connection);
}

std::uint32_t ForeignDrag::atom(const char* name) const
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const std::uint32_t found = reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

void ForeignDrag::send(const char* message, std::uint32_t l1, std::uint32_t l2, std::uint32_t l3, std::uint32_t l4)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = m_target;
    event.type = atom(message);
    event.data.data32[0] = m_window;
    event.data.data32[1] = l1;
    event.data.data32[2] = l2;
    event.data.data32[3] = l3;
    event.data.data32[4] = l4;
    xcb_send_event(m_connection, 0, m_target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(m_connection);
}

void ForeignDrag::enter(std::uint32_t target, QPoint point)
{
    m_target = target;
    send("XdndEnter", xdndVersion << 24, m_type, XCB_ATOM_NONE, XCB_ATOM_NONE);
    moveTo(point);
}

void ForeignDrag::moveTo(QPoint point)
{
    send("XdndPosition", 0, (std::uint32_t(point.x()) << 16) | std::uint32_t(point.y()), XCB_CURRENT_TIME,
         atom("XdndActionCopy"));
}

void ForeignDrag::drop()
{
    m_dropped = true;
    send("XdndDrop", 0, XCB_CURRENT_TIME, 0, 0);
}

void ForeignDrag::run()
{
    const std::uint32_t status = atom("XdndStatus");
    const std::uint32_t finished = atom("XdndFinished");
    const std::uint32_t targets = atom("TARGETS");
    std::chrono::steady_clock::time_point droppedAt;
    bool gone = false;
    while (!m_stopping) {
        pollfd readable{.fd = xcb_get_file_descriptor(m_connection), .events = POLLIN, .revents = 0};
        poll(&readable, 1, 20);
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            const int kind = event->response_type & 0x7f;
            if (kind == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                if (message->type == status)
                    m_status = (message->data.data32[1] & 1) ? Status::accepted : Status::refused;
                else if (message->type == finished)
                    m_finished = true;
            } else if (kind == XCB_SELECTION_REQUEST && !gone && !(m_dropped && m_manner == Manner::quitsAfterDrop)) {
                const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
                ++m_requests;
                if (m_manner == Manner::answersLate)
                    std::this_thread::sleep_for(m_lateness);
                xcb_selection_notify_event_t notify{};
                notify.response_type = XCB_SELECTION_NOTIFY;
                notify.time = request->time;
                notify.requestor = request->requestor;
                notify.selection = request->selection;
                notify.target = request->target;
                notify.property = request->property == XCB_ATOM_NONE ? request->target : request->property;
                if (request->target == m_type) {
                    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request->requestor, notify.property,
                                        m_type, 8, std::uint32_t(m_bytes.size()), m_bytes.constData());
                } else if (request->target == targets) {
                    const std::uint32_t offered[] = {targets, m_type};
                    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request->requestor, notify.property,
                                        XCB_ATOM_ATOM, 32, 2, offered);
                } else {
                    notify.property = XCB_ATOM_NONE;
                }
                xcb_send_event(m_connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char*>(&notify));
                xcb_flush(m_connection);
            }
            std::free(event);
        }
        if (m_manner == Manner::quitsAfterDrop && m_dropped && !gone) {
            if (droppedAt == std::chrono::steady_clock::time_point())
                droppedAt = std::chrono::steady_clock::now();
            else if (std::chrono::steady_clock::now() - droppedAt >= m_lateness) {
                // Gone: its window, and with it the selection, no longer exists.
                xcb_destroy_window(m_connection, m_window);
                xcb_flush(m_connection);
                gone = true;
            }
        }
    }
}

} // namespace vorlix::test
