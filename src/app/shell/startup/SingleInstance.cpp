#include "app/shell/startup/SingleInstance.h"

#include "app/shell/startup/ForwardedArguments.h"
#include "app/support/AppConfig.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace vorlix {

namespace {

// A connection that has not sent its whole message by then is dropped.
constexpr int connectionTimeoutMs = 5000;
// How often a start that found nobody listening looks again while another holds the lock.
constexpr unsigned long lockRetryMs = 10;

// True when the process at the other end of the connected socket runs as this user.
bool peerIsThisUser(int descriptor)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == geteuid();
}

// The socket's address; nothing when the path does not fit.
std::optional<sockaddr_un> addressOf(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.isEmpty() || std::size_t(bytes.size()) >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, bytes.constData(), std::size_t(bytes.size()));
    return address;
}

// Lets the socket's blocking calls wait at most until `timeout` has passed on `clock`;
// false once it has.
bool limitWaitsToDeadline(int descriptor, const QElapsedTimer& clock, std::chrono::milliseconds timeout)
{
    const qint64 left = timeout.count() - clock.elapsed();
    if (left <= 0)
        return false;
    const timeval limit{.tv_sec = time_t(left / 1000), .tv_usec = suseconds_t(left % 1000 * 1000)};
    return setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0;
}

struct Descriptor {
    int fd;
    explicit Descriptor(int descriptor) : fd(descriptor) {}
    ~Descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

} // namespace

// One later start's connection, read as its bytes arrive until its message is whole.
class SingleInstance::Connection : public QObject {
public:
    Connection(int descriptor, SingleInstance& owner)
        : QObject(&owner), m_fd(descriptor), m_owner(owner), m_readable(descriptor, QSocketNotifier::Read, this)
    {
        connect(&m_readable, &QSocketNotifier::activated, this, [this] { read(); });
        QTimer::singleShot(connectionTimeoutMs, this, [this] { deleteLater(); });
    }
    ~Connection() override { close(m_fd); }

    void read()
    {
        char chunk[4096];
        for (;;) {
            const ssize_t count = recv(m_fd, chunk, sizeof chunk, 0);
            if (count > 0) {
                m_buffer.append(chunk, count);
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
        if (ForwardedArguments::decode(m_buffer).status != ForwardedArguments::Decoded::Status::incomplete)
            finish(false);
    }

    void finish(bool ended)
    {
        m_readable.setEnabled(false);
        deleteLater();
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
    if (m_listening >= 0) {
        close(m_listening);
        unlink(QFile::encodeName(m_socketPath).constData());
    }
}

QString SingleInstance::defaultSocketPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QStringLiteral("/tmp");
    return folder + u'/' + QString::fromLatin1(AppConfig::applicationId) + u'-' + QString::number(geteuid()) +
           QStringLiteral(".socket");
}

SingleInstance::Role SingleInstance::start(const QStringList& arguments, std::chrono::milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    // While an instance runs, a start hands over without the lock. Only when nobody listens
    // does the lock decide which start becomes the running one; the others go on trying to
    // hand over until it listens.
    const auto handedOver = [&]() -> std::optional<Role> {
        switch (forward(arguments, clock, timeout)) {
        case Forwarding::delivered:
            return Role::forwarded;
        case Forwarding::failed:
            return Role::failed;
        case Forwarding::nobodyListens:
            return std::nullopt;
        }
        return std::nullopt;
    };
    QLockFile lock(m_socketPath + QStringLiteral(".lock"));
    for (;;) {
        if (const std::optional<Role> role = handedOver())
            return *role;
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
    unlink(QFile::encodeName(m_socketPath).constData());
    return listen() ? Role::running : Role::failed;
}

SingleInstance::Forwarding SingleInstance::forward(const QStringList& arguments, const QElapsedTimer& clock,
                                                   std::chrono::milliseconds timeout)
{
    const std::optional<sockaddr_un> address = addressOf(m_socketPath);
    if (!address) {
        qWarning("The socket path %s is too long", qPrintable(m_socketPath));
        return Forwarding::failed;
    }
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.fd < 0)
        return Forwarding::failed;
    // A listener whose queue is full keeps the connecting start waiting for room, up to
    // the deadline; only a connected socket has a peer to check.
    for (;;) {
        if (!limitWaitsToDeadline(socket.fd, clock, timeout)) {
            qWarning("The running instance did not take the connection in time");
            return Forwarding::failed;
        }
        if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0)
            break;
        const int error = errno;
        if (error == ENOENT || error == ECONNREFUSED)
            return Forwarding::nobodyListens;
        if (error != EINTR && error != EAGAIN) {
            qWarning("The running instance cannot be reached: %s", std::strerror(error));
            return Forwarding::failed;
        }
    }
    if (!peerIsThisUser(socket.fd)) {
        qWarning("%s belongs to another user", qPrintable(m_socketPath));
        return Forwarding::failed;
    }
    const QByteArray message = ForwardedArguments::encode(arguments);
    qsizetype written = 0;
    while (written < message.size()) {
        if (!limitWaitsToDeadline(socket.fd, clock, timeout)) {
            qWarning("The running instance did not take the arguments in time");
            return Forwarding::failed;
        }
        const ssize_t count =
            send(socket.fd, message.constData() + written, std::size_t(message.size() - written), MSG_NOSIGNAL);
        if (count > 0) {
            written += count;
        } else if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        } else {
            qWarning("The running instance did not take the arguments");
            return Forwarding::failed;
        }
    }
    return Forwarding::delivered;
}

bool SingleInstance::listen()
{
    const std::optional<sockaddr_un> address = addressOf(m_socketPath);
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!address || socket.fd < 0)
        return false;
    const QByteArray path = QFile::encodeName(m_socketPath);
    if (bind(socket.fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(socket.fd, SOMAXCONN) != 0) {
        qWarning("Cannot listen on %s: %s", qPrintable(m_socketPath), std::strerror(errno));
        return false;
    }
    m_listening = std::exchange(socket.fd, -1);
    auto* incoming = new QSocketNotifier(m_listening, QSocketNotifier::Read, this);
    connect(incoming, &QSocketNotifier::activated, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept()
{
    for (;;) {
        const int descriptor = accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        if (!peerIsThisUser(descriptor)) {
            close(descriptor);
            continue;
        }
        (new Connection(descriptor, *this))->read();
    }
}

} // namespace vorlix
