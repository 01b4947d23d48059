#include "app/shell/startup/InstanceSocket.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vorlix::InstanceSocket {

namespace {

using Clock = std::chrono::steady_clock;

// The socket's address; nothing when the path does not fit.
std::optional<sockaddr_un> addressOf(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

// Waits until the socket is ready for `events`, at most until `deadline`.
bool waitFor(int descriptor, short events, Clock::time_point deadline)
{
    pollfd watched{descriptor, events, 0};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        const int ready = poll(&watched, 1, int(left));
        if (ready > 0)
            return (watched.revents & events) != 0;
        if (ready < 0 && errno != EINTR)
            return false;
    }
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

void appendNumber(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((value >> shift) & 0xff));
}

} // namespace

std::string path(std::string_view folder, std::string_view applicationId)
{
    return std::string(folder) + '/' + std::string(applicationId) + '-' + std::to_string(geteuid()) + ".socket";
}

std::string message(const std::vector<std::string>& arguments)
{
    std::string out;
    appendNumber(out, std::uint32_t(arguments.size()));
    for (const std::string& argument : arguments) {
        appendNumber(out, std::uint32_t(argument.size()));
        out += argument;
    }
    return out;
}

Delivery deliver(const std::string& socketPath, std::string_view message, std::chrono::milliseconds timeout,
                 std::string& problem)
{
    const std::optional<sockaddr_un> address = addressOf(socketPath);
    if (!address) {
        problem = "the socket path " + socketPath + " is too long";
        return Delivery::failed;
    }
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.fd < 0) {
        problem = std::strerror(errno);
        return Delivery::failed;
    }
    const Clock::time_point deadline = Clock::now() + timeout;
    if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        if (errno == ENOENT || errno == ECONNREFUSED)
            return Delivery::nobodyListens;
        // A listener whose queue is full: wait for room as long as allowed.
        int error = errno;
        if (error == EAGAIN || error == EINPROGRESS) {
            socklen_t size = sizeof error;
            if (!waitFor(socket.fd, POLLOUT, deadline) ||
                getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                error = ETIMEDOUT;
        }
        if (error == ECONNREFUSED)
            return Delivery::nobodyListens;
        if (error != 0) {
            problem = std::string("the running instance cannot be reached: ") + std::strerror(error);
            return Delivery::failed;
        }
    }
    if (!peerIsThisUser(socket.fd)) {
        problem = socketPath + " belongs to another user";
        return Delivery::failed;
    }
    std::size_t written = 0;
    while (written < message.size()) {
        const ssize_t count = send(socket.fd, message.data() + written, message.size() - written, MSG_NOSIGNAL);
        if (count > 0) {
            written += std::size_t(count);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(socket.fd, POLLOUT, deadline)) {
            continue;
        } else {
            problem = "the running instance did not take the arguments";
            return Delivery::failed;
        }
    }
    return Delivery::delivered;
}

int listen(const std::string& socketPath, std::string& problem)
{
    const std::optional<sockaddr_un> address = addressOf(socketPath);
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!address || socket.fd < 0) {
        problem = "no socket at " + socketPath;
        return -1;
    }
    if (bind(socket.fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        chmod(socketPath.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(socket.fd, 16) != 0) {
        problem = "cannot listen on " + socketPath + ": " + std::strerror(errno);
        return -1;
    }
    return std::exchange(socket.fd, -1);
}

bool peerIsThisUser(int descriptor)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == geteuid();
}

} // namespace vorlix::InstanceSocket
