#pragma once
// The screens of a Wayland session, whose one picture comes from the desktop portal: the
// whole desktop at once, asked for each time (the desktop may ask the user first), split
// into the screens Qt knows. The session shows the program no other window, no pixel at any
// other moment and no key pressed elsewhere, so its capabilities are none of the four; what
// needs them answers with nothing, or with the reason.

#include "platform/ScreenSource.h"

#include <QDBusConnection>

#include <memory>

namespace vorlix {

// The source asks the portal over `connection` (the session bus; tests give a private one).
std::unique_ptr<ScreenSource> makePortalScreenSource(QDBusConnection connection = QDBusConnection::sessionBus());

} // namespace vorlix
