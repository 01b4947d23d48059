#pragma once
// Where on the desktop the person points, as far as the window system tells a program.
// X11 tells the pointer's place at any moment. A Wayland compositor tells a program only
// where the pointer lies within the program's own windows and which screen each of them is
// on, never where on that screen a window lies: there the place is the centre of the
// screen of the program's window that last had the pointer or the keys (a question the
// person answered, the overlay they chose from). Main thread only.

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
    // the program's windows had the pointer under Wayland, wherever Qt last saw it.
    QPoint position() const;

private:
    class Watcher;
    std::unique_ptr<Watcher> m_watcher;
};

} // namespace vorlix
