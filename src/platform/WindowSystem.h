#pragma once
// The window system that Qt's platform plugin (QT_QPA_PLATFORM) connects the program's
// windows to, told once for the whole run. What a window may ask for differs: under X11
// (Qt's xcb platform, also through XWayland) a window goes where it asks, takes an opacity
// and may stay above the others, and a tray icon shown before any tray runs appears when
// one starts. A Wayland compositor (Qt's wayland platform) places every window itself,
// covers a screen with a window only full screen on it, blends no opacity a program asks
// for, and the icon needs a tray (a status-notifier host) when it is shown.

namespace vorlix {

enum class WindowSystem {
    x11,
    wayland,
    none, // the offscreen platform of the tests, or another without a display
};

// The window system of the running application; call it once the application exists.
WindowSystem windowSystem();

// Whether the X server of WindowSystem::x11 is a Wayland compositor's (XWayland). Each of the
// program's windows is then a surface of the compositor's, which tells the server where the
// pointer is only while the pointer lies over one of them, and the server takes every button
// for released as the pointer goes from one of them into another.
bool isXWayland();

} // namespace vorlix
