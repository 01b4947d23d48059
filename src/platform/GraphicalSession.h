#pragma once
// Whether the program can show itself at all: an X server to connect to. The program runs
// on Qt's xcb platform (under Wayland through XWayland), which aborts the process when it
// finds no X server, so the start asks first, before the application object exists.

#include <optional>
#include <string>

namespace vorlix {

// Why the X server that $DISPLAY names cannot be reached, in Italian, for the terminal;
// nothing when a connection to it opens.
std::optional<std::string> missingGraphicalSession();

} // namespace vorlix
