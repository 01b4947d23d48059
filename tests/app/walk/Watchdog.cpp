/*
 * Watches the interface thread from a thread of its own. A 50 ms timer on the interface thread
 * stamps m_lastBeat; if the stamp grows older than the limit, the watch thread prints the last
 * activity line the walker set and signals the interface thread to write its own stack. It waits
 * for that stack and then ends the process with status 3. reportCrashes sets handlers that print
 * the stack on a fatal signal and then let the signal kill the process. The two threads share the
 * atomic beat and longest-gap values, while the activity text is guarded by a mutex.
 */
#include "app/walk/Watchdog.h"

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace vorlix::test {

namespace {

long long steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Set once a stack has been written; reportStall polls it to know when to stop waiting.
std::atomic<bool> stackWritten{false};

// The calling thread's stack on the error output: symbolised with lines by the sanitizer
// where there is one, otherwise as the exported names and addresses (addr2line -e turns
// those of the walk's own program into lines).
void writeStack()
{
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_print_stack_trace();
#else
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
#endif
    stackWritten = true;
}

void onStackRequest(int) { writeStack(); }

void onCrash(int number)
{
    const char* name = strsignal(number);
    dprintf(STDERR_FILENO, "\nWALK FAILED: the program crashed (%s); its stack:\n", name ? name : "?");
    writeStack();
    // Restoring the default action and raising the signal again makes the process die by that same
    // signal.
    std::signal(number, SIG_DFL);
    raise(number);
}

} // namespace

void Watchdog::reportCrashes()
{
    // backtrace() loads its unwinder on its first call, which must not be in a handler.
    void* frame = nullptr;
    backtrace(&frame, 1);
    for (const int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(number, onCrash);
}

Watchdog::Watchdog(std::chrono::milliseconds limit)
    : m_limit(limit), m_lastBeat(steadyMs()), m_interfaceThread(pthread_self())
{
    // reportStall sends SIGUSR2 to the interface thread, so the stack that gets written is that
    // thread's own.
    std::signal(SIGUSR2, onStackRequest);
    m_beat.setTimerType(Qt::PreciseTimer);
    m_beat.setInterval(50);
    connect(&m_beat, &QTimer::timeout, this, [this] {
        const long long now = steadyMs();
        // exchange stores now and returns the previous beat, so since is the gap between two
        // beats; m_longest keeps the largest gap.
        const long long since = now - m_lastBeat.exchange(now);
        if (since > m_longest.load())
            m_longest = since;
    });
    m_beat.start();
    // Started last, after m_lastBeat holds a fresh stamp, so the first check cannot report a
    // stall.
    m_thread = std::thread([this] { watch(); });
}

Watchdog::~Watchdog()
{
    // The watch loop checks m_running every 25 ms, so join waits about one sleep.
    m_running = false;
    m_thread.join();
}

void Watchdog::setActivity(const QString& activity)
{
    const std::lock_guard lock(m_activityMutex);
    m_activity = activity.toStdString();
}

void Watchdog::watch()
{
    while (m_running) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        // Age of the last beat; only a strictly longer stall than the limit is reported.
        const long long stalled = steadyMs() - m_lastBeat.load();
        if (stalled > m_limit.count())
            reportStall(stalled);
    }
}

void Watchdog::reportStall(long long stalledMs)
{
    {
        const std::lock_guard lock(m_activityMutex);
        std::fprintf(stderr,
                     "\nWALK FAILED: the program left its windows unanswered for more than %lld ms "
                     "(%lld ms so far), during: %s\n",
                     static_cast<long long>(m_limit.count()), stalledMs, m_activity.c_str());
    }
    std::fflush(stderr);
    std::fprintf(stderr, "The interface thread's stack:\n");
    std::fflush(stderr);
    pthread_kill(m_interfaceThread, SIGUSR2);
    // Waits up to 200 × 25 ms = 5 s for the interface thread's handler to write its stack.
    for (int i = 0; i < 200 && !stackWritten; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::fprintf(stderr, "(it had not answered for %lld ms when its stack was written)\n",
                 steadyMs() - m_lastBeat.load());
    std::fflush(stderr);
    // Exits at once without running destructors, so the destructor never tries to join this very
    // thread; status 3 tells a stall apart from a crash, which dies by its signal.
    _exit(3);
}

} // namespace vorlix::test
