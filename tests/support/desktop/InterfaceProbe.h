#pragma once
// How a program on the test's desktop answers while the test drives it: the longest time
// its interface thread left a window manager's ping unanswered, and its memory.
//
// The ping is the window-manager protocol's _NET_WM_PING, sent to one of the program's
// windows every few milliseconds from a thread of the probe's own; the toolkit answers it
// from the interface thread, so the longest wait for an answer is the longest stretch that
// thread was busy. Memory is the resident set from /proc, its peak reset when the probe
// starts.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace vorlix::test {

class InterfaceProbe {
public:
    struct Figures {
        std::chrono::milliseconds longestWait{0};
        double peakMiB = 0; // the process's resident set at its highest while probed
        int answered = 0;   // pings answered
    };

    // Pings `window`, a window of process `pid`, through $DISPLAY; throws
    // std::runtime_error when there is no X server.
    InterfaceProbe(pid_t pid, std::uint32_t window);
    ~InterfaceProbe();
    InterfaceProbe(const InterfaceProbe&) = delete;
    InterfaceProbe& operator=(const InterfaceProbe&) = delete;

    // Starts pinging and resets the process's peak resident set.
    void start();
    // Stops; a ping still unanswered counts with its wait until now.
    Figures stop();
    // Whether every ping sent more than 100 ms ago was answered.
    bool answering() const;

private:
    void run();

    pid_t m_pid;
    std::uint32_t m_window;
    std::atomic<bool> m_running{false};
    // When the oldest unanswered ping went out, in steady-clock milliseconds; 0 for none.
    std::atomic<long long> m_oldestWaiting{0};
    std::thread m_thread;
    Figures m_figures;
};

// The longest this test program left a ping to its `window` unanswered over `duration` while
// its event loop turned with nothing asked of it: what load alone costs at that time, to
// allow beside a bound. A stretch before and one after what is measured catch load that
// comes and goes.
std::chrono::milliseconds idleLongestWait(std::uint32_t window, std::chrono::milliseconds duration);

// The process's resident set now, and its peak since it started or was last reset, in MiB.
double residentMiB(pid_t pid);
double peakResidentMiB(pid_t pid);

} // namespace vorlix::test
