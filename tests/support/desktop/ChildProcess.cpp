/*
 * Starts an external program as a child process and ends it with its helpers, for tests that must
 * not leave programs behind. The constructor resolves the program on PATH, merges the caller's
 * environment entries over the test program's, and builds argv and envp before forking, so the
 * child runs only async-signal-safe calls until execve. The child gets a process group of its own
 * and a SIGKILL on the test program's death. `stop` sends SIGTERM to the group, waits up to a
 * grace period, then kills and reaps it. `processAlive` reads /proc to tell a live process from an
 * ended one.
 */
#include "support/desktop/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace vorlix::test {

namespace {

// A name holding '/' is used as given; otherwise the first executable match among PATH's folders
// wins. For example, "Xvfb" with PATH "/usr/local/bin:/usr/bin" tries /usr/local/bin/Xvfb first.
std::string findOnPath(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return program;
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = folder + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    throw std::runtime_error(program + " is not installed (scripts/install-deps installs it)");
}

} // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const Options& options)
{
    // Everything the child needs is prepared here: after fork only async-signal-safe
    // calls are allowed, as other threads of the test program may hold locks.
    const std::string path = findOnPath(program);
    // argv[0] is the resolved path, which execve also takes as the file to run.
    std::vector<std::string> argStrings{path};
    argStrings.insert(argStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers stay valid only because argStrings is not changed again before execve.
    for (std::string& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStrings;
    // An inherited entry is dropped when any option entry has the same name, whether "NAME=value"
    // or bare "NAME". For example, "DISPLAY=:5" replaces an inherited "DISPLAY=:0", while a bare
    // "DISPLAY" removes it and is then not added back below.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& extra : options.environment)
            replaced = replaced || extra.substr(0, extra.find('=')) == name;
        if (!replaced)
            envStrings.push_back(entry);
    }
    for (const std::string& extra : options.environment)
        if (extra.find('=') != std::string::npos)
            envStrings.push_back(extra);
    std::vector<char*> envp;
    for (std::string& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // Taken before fork so the child can tell whether its parent ended before the death signal was
    // armed.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
    if (pid == 0) {
        // A group of its own lets kill(-pid) reach the child and whatever it starts, but never the
        // test program.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127); // the test program died before the line above took effect
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(options.standardError >= 0 ? options.standardError : null, STDERR_FILENO);
        // dup2 of a descriptor onto itself would keep close-on-exec (Desktop's pipe has it), so
        // descriptor 3 has the flag cleared directly; dup2 onto 3 gives a copy without it.
        if (options.passAsFd3 >= 0) {
            if (options.passAsFd3 == 3)
                fcntl(3, F_SETFD, 0);
            else
                dup2(options.passAsFd3, 3);
        }
        // The signal mask survives fork and execve, so signals the test program blocks, SIGTERM
        // among them, would otherwise stay blocked in the program.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails.
        _exit(127);
    }
    // Also from this side, so that a stop right after the start reaches the group.
    setpgid(pid, pid);
    m_pid = pid;
}

// The moved-from object keeps -1, so its destructor stops nothing.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept : m_pid(other.m_pid) { other.m_pid = -1; }

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    if (this != &other) {
        // The process this object held is ended before it takes over the other's.
        stop();
        m_pid = other.m_pid;
        other.m_pid = -1;
    }
    return *this;
}

ChildProcess::~ChildProcess() { stop(); }

// waitpid with WNOHANG returns 0 while the child runs; once the child has ended it reaps it and
// returns its id, so this and any later call answer false.
bool ChildProcess::isRunning()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    return waitpid(m_pid, &status, WNOHANG) == 0;
}

// m_pid is cleared first, so a second call, or the destructor after an explicit stop, does
// nothing. The child is polled every 2 ms; with the default 1000 ms grace, a child ignoring
// SIGTERM gets SIGKILL after about a second and is then waited for without a limit.
void ChildProcess::stop(std::chrono::milliseconds grace)
{
    if (m_pid <= 0)
        return;
    const pid_t pid = m_pid;
    m_pid = -1;
    kill(-pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Whatever else of the group is left (helpers the child started).
    kill(-pid, SIGKILL);
}

// For a line such as "1234 (my prog) S 1 ...", the last ')' ends the name, and the state letter
// sits two characters after it. A missing /proc entry counts as not alive.
bool processAlive(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // The state follows the command name in parentheses, which may itself hold spaces.
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z' && line[close + 2] != 'X';
}

} // namespace vorlix::test
