#pragma once
// Gives the allocator's free memory and Qt's cache of drawn pixmaps back to the system a
// while after a piece of work ends (the start, a capture, an editor window closed). glibc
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

    // Memory given back is new again when next asked for, at a page fault for every 4 KB,
    // and on a virtual machine that hands freed memory to its host, 3 ms or so for every
    // MB: a 5K capture's encoder buffers then cost it a sixth more. So what a piece of work
    // freed stays for `afterWork`: longer than people pause between captures, short
    // enough that it is back a minute after the last.
    explicit HeapTrimmer(std::chrono::milliseconds afterWork = std::chrono::seconds(40));

    // Trims once `afterWork` has passed since the last call: work that follows sooner
    // finds the memory it is about to need again.
    void workEnded();
    // Trims once `delay` has passed, or later when a trim is due later: after work that
    // no other follows soon, such as the start.
    void trimAfter(std::chrono::milliseconds delay);

    // What the trim does, at once.
    static void trim();

private:
    std::chrono::milliseconds m_afterWork;
    QTimer m_timer;
};

} // namespace vorlix
