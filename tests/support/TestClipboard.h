#pragma once
// The program's clipboard as the tests' windows, menus and canvases use it: one for the test
// program, as the program has one, over the writer the session chooses (X11's on a test's X
// server; none offscreen, where Qt's clipboard takes the copies).

#include "app/support/Pasteboard.h"
#include "platform/PlatformSession.h"

namespace vorlix::test {

inline Pasteboard::Clipboard& clipboard()
{
    // Made once the application is, and kept to the program's end: Qt's clipboard and the
    // writer's display go with the application, before statics would.
    static Pasteboard::Clipboard* const made = new Pasteboard::Clipboard(makePlatformClipboardWriter().release());
    return *made;
}

} // namespace vorlix::test
