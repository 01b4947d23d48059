/*
 * Measures how long the interface thread takes to answer. The constructor records the creating
 * thread's kernel id and starts an asking thread running `run`. That thread posts `answer` through
 * a queued call on `m_receiver`, waits under `m_mutex` until `m_answered` is set, and reports the
 * delay, less the growth in run-queue waiting, to the listener; it then pauses 5 ms. `answer` runs
 * on the interface thread and stamps the time and the kernel counts. The destructor sets
 * `m_stopping` and joins, and `line` and `parse` write and read one answer as four integers.
 */
#include "app/support/InterfaceWatch.h"

#include <QFile>
#include <QList>
#include <QMetaObject>
#include <QObject>

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace vorlix {

namespace {

using namespace std::chrono;

constexpr auto askingInterval = milliseconds(5);

long long microsecondsOf(InterfaceWatch::Clock::time_point t)
{
    return duration_cast<microseconds>(t.time_since_epoch()).count();
}

} // namespace

// How long the thread has run on a processor and waited on a run queue for one since it
// began; nothing where the kernel does not tell.
InterfaceWatch::Times InterfaceWatch::times(int thread)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/schedstat");
    long long running = 0;
    long long waiting = 0;
    // When schedstat cannot be read both counts stay zero, so held is then the whole delay and
    // busy is zero.
    if (!(stat >> running >> waiting))
        return {};
    return {nanoseconds(running), nanoseconds(waiting)};
}

InterfaceWatch::InterfaceWatch(Listener listener)
    : m_listener(std::move(listener)), m_thread(int(syscall(SYS_gettid))), m_receiver(std::make_unique<QObject>())
{
    // The thread starts in the body, after every member is initialised, because `run` uses them at
    // once.
    m_asking = std::thread([this] { run(); });
}

InterfaceWatch::~InterfaceWatch()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the lock so that `run`'s check and its waits cannot miss it.
        m_stopping = true;
    }
    m_changed.notify_all();
    m_asking.join();
}

void InterfaceWatch::answer()
{
    const Clock::time_point now = Clock::now();
    // Runs on the interface thread, so time and counts are taken the moment the queued call is
    // served.
    const Times counted = times(m_thread);
    {
        const std::lock_guard lock(m_mutex);
        m_answered = {now, counted};
    }
    m_changed.notify_all();
}

void InterfaceWatch::run()
{
    for (;;) {
        // The interface thread answers through the lock: it is held here only to look.
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
            // Cleared before asking so the wait below sees only this round's answer.
            m_answered.reset();
        }
        const Times before = times(m_thread);
        const Clock::time_point asked = Clock::now();
        QMetaObject::invokeMethod(
            m_receiver.get(), [this] { answer(); }, Qt::QueuedConnection);
        std::optional<std::pair<Clock::time_point, Times>> answered;
        {
            std::unique_lock lock(m_mutex);
            // When stopping wins, `answered` stays empty and the loop ends.
            m_changed.wait(lock, [this] { return m_stopping || m_answered; });
            answered = m_answered;
        }
        if (!answered)
            return;
        const auto& [when, after] = *answered;
        // Example: asked at 0, answered at 12 ms, run-queue waiting grew by 4 ms, so held is 8 ms;
        // values below zero are clamped to zero below.
        const auto held = duration_cast<microseconds>(when - asked - (after.waiting - before.waiting));
        const auto busy = duration_cast<microseconds>(after.running - before.running);
        m_listener({asked, when, std::max(held, microseconds(0)), std::max(busy, microseconds(0))});
        std::unique_lock lock(m_mutex);
        // Pauses 5 ms between questions but wakes at once when stopping.
        m_changed.wait_for(lock, askingInterval, [this] { return m_stopping; });
    }
}

std::optional<InterfaceWatch::Listener> InterfaceWatch::writingTo(const QString& path)
{
    // Copies of the listener share one FILE, which is closed when the last copy goes; the deleter
    // skips a null handle.
    std::shared_ptr<std::FILE> file(std::fopen(QFile::encodeName(path).constData(), "w"), [](std::FILE* f) {
        if (f)
            std::fclose(f);
    });
    if (!file)
        return std::nullopt;
    return [file](const Answer& answer) {
        const QByteArray text = line(answer) + '\n';
        std::fwrite(text.constData(), 1, std::size_t(text.size()), file.get());
        std::fflush(file.get());
    };
}

QByteArray InterfaceWatch::line(const Answer& answer)
{
    // Example: "1000000 1004200 3000 2500".
    return QByteArray::number(microsecondsOf(answer.asked)) + ' ' +
           QByteArray::number(microsecondsOf(answer.answered)) + ' ' +
           QByteArray::number(qlonglong(answer.held.count())) + ' ' +
           QByteArray::number(qlonglong(answer.busy.count()));
}

std::optional<InterfaceWatch::Answer> InterfaceWatch::parse(const QByteArray& line)
{
    // Needs exactly four fields; a double space makes an empty field, and toLongLong rejects it.
    const QList<QByteArray> fields = line.trimmed().split(' ');
    if (fields.size() != 4)
        return std::nullopt;
    long long numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = fields[i].toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    return Answer{Clock::time_point(microseconds(numbers[0])), Clock::time_point(microseconds(numbers[1])),
                  microseconds(numbers[2]), microseconds(numbers[3])};
}

} // namespace vorlix
