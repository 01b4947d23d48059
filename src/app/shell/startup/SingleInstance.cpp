/*
 * Makes one process the running instance and turns every later start into a forwarder of its
 * arguments. `start` first tries to deliver through `InstanceSocket`. Only when nobody listens
 * does it take a lock file, try once more, remove a stale socket file and listen. After the event
 * loop exists, `receive` watches the listening socket. `accept` then takes every queued same-user
 * connection and gives each to a `Connection`, which gathers bytes until
 * `ForwardedArguments::decode` can settle the message, emits `argumentsReceived` on success, and
 * deletes itself.
 */
#include "app/shell/startup/SingleInstance.h"

#include "app/shell/startup/ForwardedArguments.h"
#include "app/shell/startup/InstanceSocket.h"
#include "app/support/AppConfig.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include <sys/socket.h>
#include <unistd.h>

namespace vorlix {

namespace {

// A connection that has not sent its whole message by then is dropped.
constexpr int connectionTimeoutMs = 5000;
// How often a start that found nobody listening looks again while another holds the lock.
constexpr unsigned long lockRetryMs = 10;

} // namespace

// One later start's connection, read as its bytes arrive until its message is whole.
class SingleInstance::Connection : public QObject {
public:
    // A child of the owner, so any connection still open is deleted with the `SingleInstance`. The
    // single-shot timer deletes it after 5 s whether or not it finished.
    Connection(int descriptor, SingleInstance& owner)
        : QObject(&owner), m_fd(descriptor), m_owner(owner), m_readable(descriptor, QSocketNotifier::Read, this)
    {
        connect(&m_readable, &QSocketNotifier::activated, this, [this] { read(); });
        QTimer::singleShot(connectionTimeoutMs, this, [this] { deleteLater(); });
    }
    ~Connection() override { close(m_fd); }

    // Drains everything available now. If the buffer reaches the maximum message size or the peer
    // closes, `finish(true)` runs; if the socket would block, `finishIfWhole` runs instead.
    void read()
    {
        char chunk[4096];
        for (;;) {
            const ssize_t count = recv(m_fd, chunk, sizeof chunk, 0);
            if (count > 0) {
                m_buffer.append(chunk, count);
                // Stops reading at the cap, so an endless sender cannot grow the buffer further. A
                // message that large is then reported as unreadable.
                if (m_buffer.size() >= ForwardedArguments::maximumMessageBytes)
                    break;
                continue;
            }
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return finishIfWhole();
            break; // the other end closed, or the connection failed
        }
        finish(true);
    }

private:
    void finishIfWhole()
    {
        // A message that is still incomplete leaves the notifier on to wait for more bytes. Any
        // other state, complete or not, ends the connection.
        if (ForwardedArguments::decode(m_buffer).status != ForwardedArguments::Decoded::Status::incomplete)
            finish(false);
    }

    void finish(bool ended)
    {
        // Turned off before `deleteLater`, so no further activation reads from this connection
        // while its deletion is pending.
        m_readable.setEnabled(false);
        deleteLater();
        // A peer that connected and sent nothing is dropped without a warning.
        if (m_buffer.isEmpty())
            return;
        const ForwardedArguments::Decoded decoded = ForwardedArguments::decode(m_buffer);
        using Status = ForwardedArguments::Decoded::Status;
        if (decoded.status == Status::complete) {
            emit m_owner.argumentsReceived(decoded.arguments);
        } else if (decoded.status == Status::incomplete && ended &&
                   m_buffer.size() < ForwardedArguments::maximumMessageBytes) {
            qWarning("A start of the program ended before handing over all of its arguments");
        } else {
            qWarning("A start of the program handed over an unreadable message; it is ignored");
        }
    }

    int m_fd;
    SingleInstance& m_owner;
    QSocketNotifier m_readable;
    QByteArray m_buffer;
};

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), m_socketPath(std::move(socketPath))
{
}

SingleInstance::~SingleInstance()
{
    // Only the process that listens removes the socket file, so a start that forwarded its
    // arguments leaves the running instance's socket in place.
    if (m_listening >= 0) {
        close(m_listening);
        unlink(QFile::encodeName(m_socketPath).constData());
    }
}

QString SingleInstance::defaultSocketPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // If Qt reports no runtime folder, the socket goes in /tmp.
    if (folder.isEmpty())
        folder = QStringLiteral("/tmp");
    return QFile::decodeName(
        InstanceSocket::path(QFile::encodeName(folder).toStdString(), AppConfig::applicationId).c_str());
}

SingleInstance::Role SingleInstance::start(const QStringList& arguments, std::chrono::milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    const std::string path = QFile::encodeName(m_socketPath).toStdString();
    const QByteArray message = ForwardedArguments::encode(arguments);
    // While an instance runs, a start hands over without the lock. Only when nobody listens
    // does the lock decide which start becomes the running one; the others go on trying to
    // hand over until it listens.
    const auto handedOver = [&]() -> std::optional<Role> {
        // The remaining budget, floored at 0: with timeout 3000 ms and 3200 ms elapsed, `left` is
        // 0 and `deliver` fails at once rather than waiting.
        const std::chrono::milliseconds left(std::max<qint64>(0, timeout.count() - clock.elapsed()));
        std::string problem;
        switch (InstanceSocket::deliver(path, std::string_view(message.constData(), std::size_t(message.size())), left,
                                        problem)) {
        case InstanceSocket::Delivery::delivered:
            return Role::forwarded;
        case InstanceSocket::Delivery::failed:
            qWarning("Could not hand the arguments over: %s", problem.c_str());
            return Role::failed;
        case InstanceSocket::Delivery::nobodyListens:
            return std::nullopt;
        }
        return std::nullopt;
    };
    // `QLockFile` releases the lock when it is destroyed at return. By then the new instance is
    // listening, so later starts connect instead of reaching for the lock.
    QLockFile lock(m_socketPath + QStringLiteral(".lock"));
    for (;;) {
        if (const std::optional<Role> role = handedOver())
            return *role;
        // Zero wait: a start that loses the race goes back to trying delivery, since the winner
        // may soon be listening.
        if (lock.tryLock(0))
            break;
        if (clock.elapsed() >= timeout.count()) {
            qWarning("Another start of the program holds %s", qPrintable(lock.fileName()));
            return Role::failed;
        }
        QThread::msleep(lockRetryMs);
    }
    // The lock's holder may have begun listening just before it let go.
    if (const std::optional<Role> role = handedOver())
        return *role;
    // Nobody answers on a socket file that is there: an instance before us died.
    unlink(path.c_str());
    std::string problem;
    m_listening = InstanceSocket::listen(path, problem);
    if (m_listening < 0) {
        qWarning("%s", problem.c_str());
        return Role::failed;
    }
    return Role::running;
}

void SingleInstance::receive()
{
    // The exchange makes a second call a no-op. A start that is not listening has nothing to
    // watch.
    if (m_listening < 0 || std::exchange(m_receiving, true))
        return;
    // Starts that connected before this point sit in the listen queue until the notifier first
    // fires.
    auto* incoming = new QSocketNotifier(m_listening, QSocketNotifier::Read, this);
    connect(incoming, &QSocketNotifier::activated, this, &SingleInstance::accept);
}

void SingleInstance::accept()
{
    for (;;) {
        // The listening socket is non-blocking, so this loop takes every pending connection and
        // stops on EAGAIN. EINTR and ECONNABORTED only skip to the next attempt.
        const int descriptor = accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        // A connection from another user's process is closed without reading anything from it.
        if (!InstanceSocket::peerIsThisUser(descriptor)) {
            close(descriptor);
            continue;
        }
        (new Connection(descriptor, *this))->read();
    }
}

} // namespace vorlix
