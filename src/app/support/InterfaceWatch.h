#pragma once
// How long the interface thread keeps the program from answering, for the tests that drive
// it: a thread of the watch's own asks the interface thread's event loop a question every
// few milliseconds, as a window manager's ping does, and hands on each answer with how long
// it took less the time the interface thread waited meanwhile for a processor (the
// kernel's run-queue delay of the thread), which other programs' load makes and the program
// does not. What is left is the time the interface thread was busy or waited on something
// of its own: a lock, another thread, the X server.
//
// The program starts one when VORLIX_INTERFACE_LOG names a file, which gets a line for
// each answer (`line`, read back by `parse`); a test in the program's own process takes
// the answers directly.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QObject;

namespace vorlix {

class InterfaceWatch {
public:
    using Clock = std::chrono::steady_clock;
    struct Answer {
        Clock::time_point asked;
        Clock::time_point answered;
        // The time between, less what the interface thread waited for a processor.
        std::chrono::microseconds held{0};
        // The part of it the interface thread ran on a processor.
        std::chrono::microseconds busy{0};

        bool operator==(const Answer&) const = default;
    };
    using Listener = std::function<void(const Answer&)>;

    // Starts asking the event loop of the thread that makes it (the interface thread);
    // `listener` hears each answer on the watch's own thread.
    explicit InterfaceWatch(Listener listener);
    ~InterfaceWatch();
    InterfaceWatch(const InterfaceWatch&) = delete;
    InterfaceWatch& operator=(const InterfaceWatch&) = delete;

    // A listener that writes each answer to the file at `path` as a line, flushed; nothing
    // when the file cannot be made.
    static std::optional<Listener> writingTo(const QString& path);
    // "<asked> <answered> <held> <busy>": the steady clock's microseconds, and the held and
    // busy ones.
    static QByteArray line(const Answer& answer);
    static std::optional<Answer> parse(const QByteArray& line);

private:
    // What the kernel counts of a thread: its time on a processor, and waiting for one.
    struct Times {
        std::chrono::nanoseconds running{0};
        std::chrono::nanoseconds waiting{0};
    };
    static Times times(int thread);
    void run();
    void answer();

    Listener m_listener;
    // The interface thread's id, whose run-queue delay the kernel counts.
    int m_thread = 0;
    std::unique_ptr<QObject> m_receiver;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    std::optional<std::pair<Clock::time_point, Times>> m_answered;
    std::thread m_asking;
};

} // namespace vorlix
