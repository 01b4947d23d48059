#pragma once
// What a test desktop runs beside its X server (support/desktop/Desktop.h). Apart, so that
// the small file naming each program's desktop (support/desktop/ProgramDesktop.h) compiles
// in no time: a program of tests shared by several desktops compiles nothing else.

namespace vorlix::test {

// The compositing manager of a desktop.
enum class Compositor {
    none,
    plain,          // xcompmgr as it starts: windows shown as they are, at once
    xcompmgrFading, // xcompmgr -c -f: shadows under windows, which fade in and out
    picomFading,    // picom with shadows and fading, on its own defaults
    builtIn,        // the window manager's own (xfwm4's), on its defaults
};

// The window manager of a desktop, each on its own defaults.
enum class WindowManager {
    none,
    openbox, // stacking, no panel
    icewm,   // stacking, with its task bar and a system tray in it
    fluxbox, // stacking, with its tool bar and a system tray in it
    i3,      // tiling, with its bar at the bottom, which holds a system tray
    xfwm4,   // stacking, no panel; its compositing manager runs when the desktop asks for it
};

} // namespace vorlix::test
