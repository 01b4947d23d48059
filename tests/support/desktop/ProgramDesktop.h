#pragma once
// The desktop a test or benchmark program asked for in its CMake declaration
// (vorlix_add_desktop_test, vorlix_add_desktop_benchmark), which writes this one
// definition into a small file of the program's own: the shared mains, and the tests run
// on several desktops, are compiled once and read the desktop here at run time.

#include "support/desktop/DesktopKinds.h"

namespace vorlix::test {

struct ProgramDesktop {
    int width;
    int height;
    int depth; // bits a pixel of the screen: 24, or 15, 16 or 30 as some servers run
    WindowManager windowManager;
    bool tray;
    Compositor compositor;
};

extern const ProgramDesktop programDesktop;

} // namespace vorlix::test
