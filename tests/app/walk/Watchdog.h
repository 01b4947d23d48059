#pragma once
// Watches that the interface thread keeps answering: a timer of that thread beats every
// 50 ms (timers also run in the nested loops of menus, dialogs and drags), and a thread of
// the watchdog's own checks the beats. When none came for longer than the limit, it writes
// what the walk was doing and the interface thread's stack, taken by that thread itself
// at that moment, and ends the process with status 3: the program left its windows
// unanswered.
//
// A crash of the process writes its stack the same way (the sanitizers write their own).

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace vorlix::test {

class Watchdog : public QObject {
public:
    explicit Watchdog(std::chrono::milliseconds limit);
    ~Watchdog() override;

    // What the walk is doing, named in the report of a stall.
    void setActivity(const QString& activity);
    // The longest stretch without a beat so far.
    std::chrono::milliseconds longestStall() const { return std::chrono::milliseconds(m_longest.load()); }

    // Writes the stack of a thread that crashes, then lets the crash take its course.
    static void reportCrashes();

private:
    void watch();
    [[noreturn]] void reportStall(long long stalledMs);

    std::chrono::milliseconds m_limit;
    QTimer m_beat;
    std::atomic<long long> m_lastBeat;
    std::atomic<long long> m_longest{0};
    std::atomic<bool> m_running{true};
    std::mutex m_activityMutex;
    std::string m_activity;
    std::thread m_thread;
    pthread_t m_interfaceThread;
};

} // namespace vorlix::test
