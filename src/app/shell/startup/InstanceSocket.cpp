/*
 * Gives a later start of the program a way to hand its arguments to the running instance over a
 * Unix stream socket, using only POSIX calls. `path` names the socket and `message` frames the
 * arguments as 32-bit big-endian counts and lengths. `deliver` connects, checks that the peer runs
 * as the same user and sends the bytes, all within one deadline that `limitWaitsTo` re-applies
 * before each blocking call. `listen` makes the receiving end and hands its descriptor to the
 * caller.
 */
#include "app/shell/startup/InstanceSocket.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace vorlix::InstanceSocket {

namespace {

using Clock = std::chrono::steady_clock;

// The socket's address; nothing when the path does not fit.
std::optional<sockaddr_un> addressOf(const std::string& path)
{
    // Zero-initialised so the byte after the copied path stays 0, which ends the name in
    // `sun_path`.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // `>=` keeps one byte for that terminator: with Linux's 108-byte `sun_path`, a 107-character
    // path fits and a 108-character one does not. An empty path is refused too.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

// Lets the socket's blocking calls wait at most until `deadline`; false once it has passed.
bool limitWaitsTo(int descriptor, Clock::time_point deadline)
{
    // The time still left is recomputed on each call, so a connection and all its sends share a
    // single budget rather than each getting `timeout`.
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return false;
    // Splits the microseconds into seconds and the rest: 1,500,000 µs left gives `tv_sec` 1 and
    // `tv_usec` 500000.
    const timeval limit{.tv_sec = time_t(left / 1000000), .tv_usec = suseconds_t(left % 1000000)};
    return setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0;
}

// Closes its descriptor when it goes out of scope, so each early return above releases the socket.
// Copying is deleted so that one descriptor is never closed twice.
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

// Writes the value most significant byte first: 300 becomes the bytes 00 00 01 2C.
void appendNumber(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((value >> shift) & 0xff));
}

} // namespace

std::string path(std::string_view folder, std::string_view applicationId)
{
    // The effective user id in the name keeps users who share a folder apart: folder
    // "/run/user/1000", id "app" and uid 1000 give "/run/user/1000/app-1000.socket".
    return std::string(folder) + '/' + std::string(applicationId) + '-' + std::to_string(geteuid()) + ".socket";
}

std::string message(const std::vector<std::string>& arguments)
{
    // Arguments {"a", "bc"} give 00000002, 00000001 'a', 00000002 'b' 'c': 15 bytes.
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
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.fd < 0) {
        problem = std::strerror(errno);
        return Delivery::failed;
    }
    const Clock::time_point deadline = Clock::now() + timeout;
    // A listener whose queue is full keeps the connecting start waiting for room, up to the
    // deadline (a burst of starts while the instance is busy); only a connected socket has
    // a peer to check.
    for (;;) {
        if (!limitWaitsTo(socket.fd, deadline)) {
            problem = "the running instance did not take the connection in time";
            return Delivery::failed;
        }
        if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0)
            break;
        const int error = errno;
        // ENOENT means there is no socket file, and ECONNREFUSED means a file is there with no
        // listener. The caller may then become the running instance itself.
        if (error == ENOENT || error == ECONNREFUSED)
            return Delivery::nobodyListens;
        // EINTR and EAGAIN go round again. Once the deadline has passed, the next `limitWaitsTo`
        // ends the loop with a failure.
        if (error != EINTR && error != EAGAIN) {
            problem = std::string("the running instance cannot be reached: ") + std::strerror(error);
            return Delivery::failed;
        }
    }
    // Checked before any argument is sent, so the arguments never reach a process of another user.
    if (!peerIsThisUser(socket.fd)) {
        problem = socketPath + " belongs to another user";
        return Delivery::failed;
    }
    std::size_t written = 0;
    while (written < message.size()) {
        if (!limitWaitsTo(socket.fd, deadline)) {
            problem = "the running instance did not take the arguments in time";
            return Delivery::failed;
        }
        // MSG_NOSIGNAL turns a peer that closed early into an error return rather than a SIGPIPE
        // that would end this process.
        const ssize_t count = send(socket.fd, message.data() + written, message.size() - written, MSG_NOSIGNAL);
        if (count > 0) {
            written += std::size_t(count);
        } else if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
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
    // Non-blocking so that a loop of `accept4` calls returns once the queue is empty, instead of
    // blocking the event loop.
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!address || socket.fd < 0) {
        problem = "no socket at " + socketPath;
        return -1;
    }
    // `bind` creates the file and fails if the path already exists. `chmod` then narrows it to
    // owner read and write before `listen` lets any start connect.
    if (bind(socket.fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        chmod(socketPath.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(socket.fd, SOMAXCONN) != 0) {
        problem = "cannot listen on " + socketPath + ": " + std::strerror(errno);
        return -1;
    }
    // Takes the descriptor out of the guard so its destructor leaves it open; the caller now owns
    // it.
    return std::exchange(socket.fd, -1);
}

bool peerIsThisUser(int descriptor)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // SO_PEERCRED reports the credentials of the process at the other end. If the query fails, the
    // peer is treated as another user.
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == geteuid();
}

} // namespace vorlix::InstanceSocket
