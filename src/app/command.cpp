// The `vorlix` command, as people, desktop shortcuts and the URL handler run it. Given URL
// commands ("vorlix://capture/area") while the program runs, it hands them over itself and
// ends. It loads nothing but the C++ library, where a start of the program spends most of
// its time loading its own libraries, so that what the URL asks for (a capture, its
// confirmation) shows at once. For anything else (the first start, files, options, no
// runtime folder) it becomes the program, which hands over what needs more care.

#include "app/shell/startup/InstanceSocket.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vorlix;

// A URL command as the running instance takes one: "vorlix:" and printable ASCII only.
bool isURLCommand(const char* argument)
{
    const std::size_t length = std::strlen(argument);
    if (length > std::size_t(InstanceSocket::maximumArgumentBytes) || strncasecmp(argument, "vorlix:", 7) != 0)
        return false;
    for (std::size_t i = 0; i < length; ++i)
        if (argument[i] < 0x21 || argument[i] > 0x7e)
            return false;
    return true;
}

// The user's runtime folder when it is one the program uses too: its own, private to it.
std::string runtimeFolder()
{
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (!folder || folder[0] != '/' || stat(folder, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 0777) != 0700)
        return {};
    return folder;
}

// Hands the arguments to the running instance; false when they are all URL commands but
// nobody took them, or when they are not.
bool handedOver(int argc, char** argv)
{
    if (argc < 2 || argc - 1 > InstanceSocket::maximumArguments)
        return false;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        if (!isURLCommand(argv[i]))
            return false;
        arguments.emplace_back(argv[i]);
    }
    const std::string folder = runtimeFolder();
    if (folder.empty())
        return false;
    std::string problem;
    return InstanceSocket::deliver(InstanceSocket::path(folder, VORLIX_APPLICATION_ID),
                                   InstanceSocket::message(arguments), std::chrono::seconds(3),
                                   problem) == InstanceSocket::Delivery::delivered;
}

// The program: beside this command's folder once installed (../lib/vorlix/vorlix), else
// where the build put it.
std::string program()
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        const std::string command(self, std::size_t(length));
        const std::string installed = command.substr(0, command.rfind('/')) + "/../lib/vorlix/vorlix";
        if (access(installed.c_str(), X_OK) == 0)
            return installed;
    }
    return VORLIX_PROGRAM;
}

} // namespace

int main(int argc, char** argv)
{
    if (handedOver(argc, argv))
        return 0;
    const std::string path = program();
    argv[0] = const_cast<char*>(path.c_str());
    execv(path.c_str(), argv);
    std::fprintf(stderr, "vorlix: cannot run %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
}
