#pragma once
// Where on the desktop the person points, as far as the window system tells a program.
// X11 tells the pointer's place at any moment. XWayland, a Wayland compositor's X server,
// tells it only while the pointer lies over one of the program's windows, and otherwise keeps
// the place where it last did: there the place is the pointer's where it last moved over one
// of them, or the centre of the screen of the one that has had the keys since (a question the
// person answered, where the compositor put it, on the output the person works on). A Wayland
// compositor tells a program only where the pointer lies within the program's own windows and
// which screen each of them is on, never where on that screen a window lies: there the place
// is the centre of the screen of the program's window that last had the pointer or the keys
// (a question the person answered, the overlay they chose from). Main thread only.

#include <QPoint>

#include <memory>

namespace vorlix {

class PointerPlace {
public:
    // Watches the running application's windows from now on.
    PointerPlace();
    ~PointerPlace();
    PointerPlace(const PointerPlace&) = delete;
    PointerPlace& operator=(const PointerPlace&) = delete;

    // A point in global logical pixels on the screen the person points at; before any of
    // the program's windows had the pointer or the keys under Wayland or XWayland, wherever
    // Qt last saw it.
    QPoint position() const;

private:
    class Watcher;
    std::unique_ptr<Watcher> m_watcher;
};

} // namespace vorlix
