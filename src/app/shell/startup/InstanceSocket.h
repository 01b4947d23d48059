#pragma once
// The local socket through which a later start of the program hands its arguments to the
// running instance: where it lies, the message that carries the arguments, its delivery,
// and the listening end. Plain C++ and POSIX without Qt, so that the `vorlix` command,
// which hands URL commands over, loads next to nothing.
//
// The message: the number of arguments, then for each its length and bytes, every number
// a 32-bit unsigned big-endian integer.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace vorlix::InstanceSocket {

// The most a message may carry; the receiver refuses a message beyond these whole.
inline constexpr int maximumArguments = 64;
inline constexpr int maximumArgumentBytes = 4096;

// "<folder>/<application id>-<user id>.socket", private to the user as the folder is.
std::string path(std::string_view folder, std::string_view applicationId);

// The message for `arguments`, which the caller keeps within the receiver's limits.
std::string message(const std::vector<std::string>& arguments);

enum class Delivery {
    delivered,
    nobodyListens, // no socket there, or nobody answers on it
    failed,        // `problem` says why
};

// Hands `message` to the instance listening at `socketPath` once it is known to run as
// this user, waiting at most `timeout` for room in its queue of connections and on the
// socket.
Delivery deliver(const std::string& socketPath, std::string_view message, std::chrono::milliseconds timeout,
                 std::string& problem);

// A socket listening at `socketPath` (which must not exist), readable by this user only;
// -1, with the `problem`, when there can be none.
int listen(const std::string& socketPath, std::string& problem);

// True when the process at the other end of the connected socket runs as this user.
bool peerIsThisUser(int descriptor);

} // namespace vorlix::InstanceSocket
