/*
 * Plays the source of an XDND drag over its own display connection: the constructor makes a hidden
 * window, makes it owner of XdndSelection and starts a thread that reads this connection's events.
 * enter, moveTo and drop are called from the test's thread and send client messages to the target.
 * The thread records the target's XdndStatus and XdndFinished replies and answers selection
 * requests as the manner says. The atomics are what the two threads share; the destructor stops
 * and joins the thread before disconnecting.
 */
#include "support/desktop/ForeignDrag.h"

#include "support/desktop/Desktop.h"
#include "support/desktop/SelectionAnswers.h"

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
    m_window = SelectionAnswers::hiddenWindow(m_connection);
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

std::uint32_t ForeignDrag::atom(const char* name) const { return SelectionAnswers::atom(m_connection, name); }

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
    // The version sits in the top byte of the first long after the source window; the low bit
    // stays 0, so the target takes the types from the three longs that follow, m_type being the
    // only one.
    send("XdndEnter", xdndVersion << 24, m_type, XCB_ATOM_NONE, XCB_ATOM_NONE);
    moveTo(point);
}

void ForeignDrag::moveTo(QPoint point)
{
    // x goes in the high 16 bits and y in the low 16: point (300, 200) gives 0x012C00C8. The
    // action asked for is always copy.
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
    std::chrono::steady_clock::time_point droppedAt;
    bool gone = false;
    while (!m_stopping) {
        pollfd readable{.fd = xcb_get_file_descriptor(m_connection), .events = POLLIN, .revents = 0};
        // poll waits at most 20 ms, so m_stopping is seen within about that time and the quit
        // delay is measured in such steps.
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
                SelectionAnswers::answer(m_connection, *request, m_type, m_bytes);
            }
            std::free(event);
        }
        if (m_manner == Manner::quitsAfterDrop && m_dropped && !gone) {
            // droppedAt is set on the first pass after the drop is seen; the window goes
            // `lateness` after that, 1500 ms by default.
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
