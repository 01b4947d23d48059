// Application code that talks to the X server itself and reaches up into the shell with an
// include in angle brackets: both refused.
#include <app/shell/commands/AppCommand.h>
#include <xcb/xcb.h>
