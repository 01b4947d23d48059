// Chooses the session's implementations itself instead of asking the session's services.
#include "platform/portal/PortalScreenshot.h"
#include "platform/x11/X11HotkeyGrabber.h"
