/*
 * Tells whether an X display can be reached: nullopt when a connection to DISPLAY opens, otherwise
 * a message in Italian saying why.
 */
#include "platform/GraphicalSession.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace vorlix {

std::optional<std::string> missingGraphicalSession()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return "nessuna sessione grafica (DISPLAY non è impostato): Vorlix si avvia dal desktop, non da una "
               "console o da una sessione SSH";
    // A connection object is returned even on failure, so it is checked for an error and always
    // disconnected.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (reached)
        return std::nullopt;
    return std::string("impossibile raggiungere la sessione grafica «") + display +
           "» (DISPLAY): Vorlix si avvia dal desktop";
}

} // namespace vorlix
