/*
 * Holds an X selection through a connection and hidden window of its own, and answers requests for
 * it on a thread of its own. It answers either whole after a delay, or by announcing the text in
 * pieces (INCR) and then disconnecting after the first half, as a holder that dies mid-transfer.
 * The constructor takes the selection before starting the thread. The destructor stops and joins
 * the thread, and closes the connection only if run has not already closed it.
 */
#include "support/desktop/SlowClipboardHolder.h"

#include "support/desktop/Desktop.h"
#include "support/desktop/SelectionAnswers.h"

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
    m_window = SelectionAnswers::hiddenWindow(m_connection);
    xcb_set_selection_owner(m_connection, m_window, atom(selection), XCB_CURRENT_TIME);
    // A round trip, so that the selection is held once this returns.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    m_events = std::thread([this] { run(); });
}

SlowClipboardHolder::~SlowClipboardHolder()
{
    m_stopping = true;
    // Joining before disconnecting keeps the thread off a closed connection; m_died marks that run
    // already disconnected.
    m_events.join();
    if (!m_died)
        xcb_disconnect(m_connection);
}

std::uint32_t SlowClipboardHolder::atom(const char* name) const { return SelectionAnswers::atom(m_connection, name); }

void SlowClipboardHolder::run()
{
    const std::uint32_t utf8 = atom("UTF8_STRING");
    const std::uint32_t incremental = atom("INCR");
    // The transfer under way: the requestor's window and property its pieces go to.
    xcb_window_t requestor = XCB_WINDOW_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    while (!m_stopping && !m_died) {
        pollfd readable{.fd = xcb_get_file_descriptor(m_connection), .events = POLLIN, .revents = 0};
        // Waiting at most 20 ms lets the loop see m_stopping soon after the destructor sets it.
        poll(&readable, 1, 20);
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            // Masking off the top bit treats events sent through SendEvent like the server's own.
            const int kind = event->response_type & 0x7f;
            if (kind == XCB_PROPERTY_NOTIFY) {
                const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                // The requestor took the announcement: the first half follows, then the
                // program is gone, its window and its hold on the selection with it.
                if (changed->window == requestor && changed->atom == property &&
                    changed->state == XCB_PROPERTY_DELETE) {
                    // Half the bytes, rounded down: 7 bytes of text send 3.
                    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, requestor, property, utf8, 8,
                                        std::uint32_t(m_text.size() / 2), m_text.constData());
                    xcb_flush(m_connection);
                    std::free(event);
                    // Disconnecting destroys the hidden window, and with it the hold on the
                    // selection, while the requestor still waits for pieces.
                    xcb_disconnect(m_connection);
                    m_died = true;
                    return;
                }
            } else if (kind == XCB_SELECTION_REQUEST) {
                const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
                if (m_manner == Manner::answersLate)
                    std::this_thread::sleep_for(m_lateness);
                // Late answers go through answer(), as do requests for any target but UTF8_STRING;
                // only a prompt UTF8_STRING request takes the piecewise path.
                if (m_manner == Manner::answersLate || request->target != utf8) {
                    SelectionAnswers::answer(m_connection, *request, utf8, m_text);
                } else {
                    // The text announced to come in pieces, the requestor watched for
                    // taking the announcement.
                    requestor = request->requestor;
                    // Only one transfer is tracked: a later UTF8_STRING request replaces the
                    // requestor and property being watched.
                    property = SelectionAnswers::answerProperty(*request);
                    const std::uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(m_connection, requestor, XCB_CW_EVENT_MASK, &watch);
                    const std::uint32_t size = std::uint32_t(m_text.size());
                    // The announcement is the text's total size as one 32-bit value of type INCR.
                    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, requestor, property, incremental, 32, 1,
                                        &size);
                    SelectionAnswers::notify(m_connection, *request, property);
                }
            }
            std::free(event);
        }
    }
}

} // namespace vorlix::test
