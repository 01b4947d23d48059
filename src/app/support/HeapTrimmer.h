#pragma once
// Gives the allocator's free memory and Qt's cache of drawn pixmaps back to the system a
// moment after a piece of work ends (the start, a capture, an editor window closed). glibc
// keeps what a program frees in its heap for reuse; a tray program then waits for hours
// holding the peak of its last work. Main thread only.

#include <QTimer>

#include <chrono>

namespace vorlix {

class HeapTrimmer {
public:
    // One heap for all threads, so that a trim reaches everything freed, and freed memory
    // kept in it until the trim; first thing in main, before any thread starts.
    static void useOneHeap();

    explicit HeapTrimmer(std::chrono::milliseconds delay = std::chrono::seconds(2));

    // Trims once `delay` has passed since the last call: work that follows soon after
    // keeps the memory it is about to need again.
    void workEnded();

private:
    QTimer m_timer;
};

} // namespace vorlix
