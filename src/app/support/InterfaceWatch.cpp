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

// How long the thread has waited on a run queue for a processor since it began; nothing
// where the kernel does not tell.
nanoseconds runQueueDelay(int thread)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/schedstat");
    long long onProcessor = 0;
    long long waiting = 0;
    return stat >> onProcessor >> waiting ? nanoseconds(waiting) : nanoseconds(0);
}

long long microsecondsOf(InterfaceWatch::Clock::time_point t)
{
    return duration_cast<microseconds>(t.time_since_epoch()).count();
}

} // namespace

InterfaceWatch::InterfaceWatch(Listener listener)
    : m_listener(std::move(listener)), m_thread(int(syscall(SYS_gettid))), m_receiver(std::make_unique<QObject>())
{
    m_asking = std::thread([this] { run(); });
}

InterfaceWatch::~InterfaceWatch()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_asking.join();
}

void InterfaceWatch::answer()
{
    const Clock::time_point now = Clock::now();
    const nanoseconds waited = runQueueDelay(m_thread);
    {
        const std::lock_guard lock(m_mutex);
        m_answered = {now, waited};
    }
    m_changed.notify_all();
}

void InterfaceWatch::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        m_answered.reset();
        const nanoseconds waitedBefore = runQueueDelay(m_thread);
        const Clock::time_point asked = Clock::now();
        QMetaObject::invokeMethod(
            m_receiver.get(), [this] { answer(); }, Qt::QueuedConnection);
        m_changed.wait(lock, [this] { return m_stopping || m_answered; });
        if (!m_answered)
            break;
        const auto [answered, waitedAfter] = *m_answered;
        const auto held = duration_cast<microseconds>(answered - asked - (waitedAfter - waitedBefore));
        lock.unlock();
        m_listener({asked, answered, std::max(held, microseconds(0))});
        lock.lock();
        m_changed.wait_for(lock, askingInterval, [this] { return m_stopping; });
    }
}

std::optional<InterfaceWatch::Listener> InterfaceWatch::writingTo(const QString& path)
{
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
    return QByteArray::number(microsecondsOf(answer.asked)) + ' ' +
           QByteArray::number(microsecondsOf(answer.answered)) + ' ' +
           QByteArray::number(qlonglong(answer.held.count()));
}

std::optional<InterfaceWatch::Answer> InterfaceWatch::parse(const QByteArray& line)
{
    const QList<QByteArray> fields = line.trimmed().split(' ');
    if (fields.size() != 3)
        return std::nullopt;
    bool ok[3] = {};
    const long long asked = fields[0].toLongLong(&ok[0]);
    const long long answered = fields[1].toLongLong(&ok[1]);
    const long long held = fields[2].toLongLong(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2])
        return std::nullopt;
    return Answer{Clock::time_point(microseconds(asked)), Clock::time_point(microseconds(answered)),
                  microseconds(held)};
}

} // namespace vorlix
