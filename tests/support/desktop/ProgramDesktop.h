#pragma once
// The desktop a test or benchmark program asked for in its CMake declaration
// (vorlix_add_desktop_test, vorlix_add_desktop_benchmark), which writes this one
// definition into a small file of the program's own: the shared mains are compiled once.

namespace vorlix::test {

struct ProgramDesktop {
    int width;
    int height;
    bool windowManager;
    bool tray;
    bool compositor;
};

extern const ProgramDesktop programDesktop;

} // namespace vorlix::test
