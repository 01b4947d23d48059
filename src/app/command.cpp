// The `vorlix` command, as people, desktop shortcuts and the URL handler run it. It answers
// --help and --version itself, refuses options it does not know, and tells on its error
// output which of the files it was given cannot be opened (missing, unreadable, a folder
// that is no project), so that none of that starts or reaches the running program.
// Given URL commands ("vorlix://capture/area") while the program runs, it hands them over
// itself and ends. It loads nothing but the C++ library, where a start of the program
// spends most of its time loading its own libraries, so that what the URL asks for (a
// capture, its confirmation) shows at once. For anything else (the first start, files, no
// runtime folder) it becomes the program, which hands over what needs more care.

#include "app/URLCommandList.h"
#include "app/shell/startup/InstanceSocket.h"
#include "app/support/AppConfigValues.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

using namespace vorlix;

// Exit statuses: a file that cannot be opened, and a command line that makes no sense.
constexpr int exitUnopenedFiles = 1;
constexpr int exitUsage = 2;

// A URL command as the running instance takes one: "vorlix:" and printable ASCII only.
bool isURLCommand(std::string_view argument)
{
    if (argument.size() > std::size_t(InstanceSocket::maximumArgumentBytes) || argument.size() < 7 ||
        strncasecmp(argument.data(), "vorlix:", 7) != 0)
        return false;
    return std::all_of(argument.begin(), argument.end(), [](char c) { return c >= 0x21 && c <= 0x7e; });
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
bool handedOver(const std::vector<std::string>& arguments)
{
    if (arguments.empty() || arguments.size() > std::size_t(InstanceSocket::maximumArguments) ||
        !std::all_of(arguments.begin(), arguments.end(), [](const std::string& a) { return isURLCommand(a); }))
        return false;
    const std::string folder = runtimeFolder();
    if (folder.empty())
        return false;
    std::string problem;
    return InstanceSocket::deliver(InstanceSocket::path(folder, VORLIX_APPLICATION_ID),
                                   InstanceSocket::message(arguments), std::chrono::seconds(3),
                                   problem) == InstanceSocket::Delivery::delivered;
}

// This command's folder.
std::string ownFolder()
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return {};
    const std::string command(self, std::size_t(length));
    return command.substr(0, command.rfind('/'));
}

// A file installed beside this command (`relative` to its folder), else the one of the
// build; by its plain path, without the ".." that leads there from this command's folder.
std::string installedOr(const std::string& relative, int mode, const char* built)
{
    const std::string folder = ownFolder();
    if (!folder.empty()) {
        const std::string installed = folder + "/" + relative;
        if (access(installed.c_str(), mode) == 0) {
            char plain[PATH_MAX];
            return realpath(installed.c_str(), plain) ? std::string(plain) : installed;
        }
    }
    return built;
}

std::string program() { return installedOr("../lib/vorlix/vorlix", X_OK, VORLIX_PROGRAM); }

void printUsage()
{
    const char* name = buildconfig::name;
    std::printf("Uso: vorlix [FILE…] [LINK…]\n"
                "     vorlix --help | --version\n"
                "\n"
                "Avvia %s, che resta nell'area di notifica del desktop: le catture partono\n"
                "dalle scorciatoie da tastiera, dal menu della sua icona e dai link vorlix://.\n"
                "Se %s è già in esecuzione, gli passa i file e i link e termina.\n"
                "\n"
                "FILE  un'immagine o un progetto (.%s) da aprire nell'editor\n"
                "\n"
                "LINK\n",
                name, name, buildconfig::projectExtension);
    std::size_t widest = 0;
    for (const URLCommandList::Entry& entry : URLCommandList::entries)
        widest = std::max(widest, std::strlen(entry.link));
    for (const URLCommandList::Entry& entry : URLCommandList::entries)
        if (*entry.sameAs)
            std::printf("  %-*s  come %s\n", int(widest), entry.link, entry.sameAs);
        else
            std::printf("  %-*s  %s%s\n", int(widest), entry.link, entry.title,
                        entry.confirmed ? " (con conferma)" : "");
    std::printf("  «capture/» si può omettere: vorlix://area è vorlix://capture/area.\n"
                "\n"
                "Opzioni\n"
                "  -h, --help  mostra questo aiuto\n"
                "  --version   mostra la versione\n"
                "  --          ciò che segue è un file, anche se comincia con «-»\n"
                "\n"
                "Termina con 1 se un file non si può aprire, con 2 per un'opzione sconosciuta.\n"
                "Per saperne di più: %s\n",
                installedOr("../share/doc/vorlix/README.md", R_OK, VORLIX_README).c_str());
}

// Why the file at `path` cannot be opened; nothing when it can be, as far as this command
// can tell: a project package is a folder, anything else a file.
std::optional<std::string> unopenable(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return errno == EACCES ? "non hai il permesso di raggiungerlo" : "il file non esiste";
    if (S_ISDIR(info.st_mode)) {
        const std::string extension = std::string(".") + buildconfig::projectExtension;
        const bool namedAsProject = path.size() > extension.size() &&
                                    strcasecmp(path.c_str() + path.size() - extension.size(), extension.c_str()) == 0;
        struct stat document {};
        const bool holdsDocument = stat((path + "/document.json").c_str(), &document) == 0;
        if (!namedAsProject && !holdsDocument)
            return "è una cartella, non un progetto";
        if (access(path.c_str(), R_OK | X_OK) != 0)
            return "non hai il permesso di leggerlo";
        return std::nullopt;
    }
    if (access(path.c_str(), R_OK) != 0)
        return "non hai il permesso di leggerlo";
    return std::nullopt;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The path of a local file URL, as the desktop hands files over ("file:///a%20b.png"); nothing
// for any other text.
std::optional<std::string> localFilePath(const std::string& argument)
{
    std::string_view rest = argument;
    if (rest.size() < 7 || strncasecmp(rest.data(), "file://", 7) != 0)
        return std::nullopt;
    rest.remove_prefix(7);
    if (rest.size() >= 9 && strncasecmp(rest.data(), "localhost", 9) == 0)
        rest.remove_prefix(9);
    if (rest.empty() || rest.front() != '/' || rest.find_first_of("?#") != std::string_view::npos)
        return std::nullopt;
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size() && hexValue(rest[i + 1]) >= 0 && hexValue(rest[i + 2]) >= 0) {
            path += char(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    return path;
}

// A scheme of two characters or more followed by ':' ("vorlix:", "https:"), as the program
// tells URLs from paths.
bool looksLikeURL(const std::string& argument)
{
    const std::size_t colon = argument.find(':');
    if (colon == std::string::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(argument[0])))
        return false;
    return std::all_of(argument.begin(), argument.begin() + std::ptrdiff_t(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '.' || c == '-';
    });
}

// The program run as this command's child, which the signals that would end this command
// end as well.
pid_t child = 0;

void passOn(int signal)
{
    if (child > 0)
        kill(child, signal);
}

// Runs the program with `arguments`: in place of this command, or, `waitForIt`, as its child,
// whose exit status it gives. 1 when the program could not run.
int runProgram(const std::string& path, const std::vector<std::string>& arguments, bool waitForIt)
{
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (!waitForIt) {
        execv(path.c_str(), argv.data());
        std::fprintf(stderr, "vorlix: impossibile avviare %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    if (const int error = posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ); error != 0) {
        std::fprintf(stderr, "vorlix: impossibile avviare %s: %s\n", path.c_str(), std::strerror(error));
        return 1;
    }
    for (const int signal : {SIGHUP, SIGINT, SIGTERM})
        std::signal(signal, passOn);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            operands.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            printUsage();
            return 0;
        } else if (argument == "--version") {
            std::printf("%s %s\n", buildconfig::name, buildconfig::version);
            return 0;
        } else {
            std::fprintf(stderr, "vorlix: opzione sconosciuta «%s»\nL'elenco delle opzioni: vorlix --help\n",
                         argument.c_str());
            return exitUsage;
        }
    }

    // Files that cannot be opened are told here and left out; URLs (the desktop's file URLs
    // included) go on as they are.
    std::vector<std::string> handed;
    bool unopened = false;
    for (const std::string& operand : operands) {
        if (operand.empty())
            continue;
        struct stat info {};
        const bool isPath = stat(operand.c_str(), &info) == 0 || !looksLikeURL(operand);
        const std::optional<std::string> path = isPath ? operand : localFilePath(operand);
        if (path)
            if (const std::optional<std::string> why = unopenable(*path)) {
                std::fprintf(stderr, "vorlix: impossibile aprire «%s»: %s\n", operand.c_str(), why->c_str());
                unopened = true;
                continue;
            }
        handed.push_back(operand);
    }
    if (unopened && handed.empty())
        return exitUnopenedFiles;
    if (handedOver(handed))
        return unopened ? exitUnopenedFiles : 0;
    // With files left out the command still ends with their failure, once the program has
    // taken the rest: at once after handing it over, or when it quits if it is the first.
    const int status = runProgram(program(), handed, unopened);
    return unopened ? std::max(status, exitUnopenedFiles) : status;
}
