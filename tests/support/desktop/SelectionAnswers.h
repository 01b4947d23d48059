#pragma once
// What a program that holds an X selection (the clipboard, a drag's data) does with another
// program's requests for it, over a display connection of the test's own: a hidden window to
// hold it with, and the answers to a request for the types offered and for the data.

#include <xcb/xcb.h>

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vorlix::test::SelectionAnswers {

inline xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

// An input-only window off the screen.
inline xcb_window_t hiddenWindow(xcb_connection_t* connection)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    return window;
}

// The property an answer to `request` goes to (older requestors name none).
inline xcb_atom_t answerProperty(const xcb_selection_request_event_t& request)
{
    return request.property == XCB_ATOM_NONE ? request.target : request.property;
}

// Tells the requestor its answer is in `property`, or, with none, that it gets nothing.
inline void notify(xcb_connection_t* connection, const xcb_selection_request_event_t& request, xcb_atom_t property)
{
    xcb_selection_notify_event_t event{};
    event.response_type = XCB_SELECTION_NOTIFY;
    event.time = request.time;
    event.requestor = request.requestor;
    event.selection = request.selection;
    event.target = request.target;
    event.property = property;
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

// Answers `request` for a selection that offers `bytes` as `type`: the list of types, the
// bytes whole, or nothing for any other type.
inline void answer(xcb_connection_t* connection, const xcb_selection_request_event_t& request, xcb_atom_t type,
                   const QByteArray& bytes)
{
    const xcb_atom_t targets = atom(connection, "TARGETS");
    const xcb_atom_t property = answerProperty(request);
    if (request.target == type) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, type, 8,
                            std::uint32_t(bytes.size()), bytes.constData());
    } else if (request.target == targets) {
        const std::uint32_t offered[] = {targets, type};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 2,
                            offered);
    } else {
        notify(connection, request, XCB_ATOM_NONE);
        return;
    }
    notify(connection, request, property);
}

} // namespace vorlix::test::SelectionAnswers
