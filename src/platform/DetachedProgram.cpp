/*
 * Starts a program through posix_spawnp without copying this process: the arguments are encoded as
 * file names into an argv, standard input comes from /dev/null, and the child gets a session of
 * its own with no signals blocked and every signal at its default handling. A detached thread then
 * waits for the child so its exit is reaped.
 */
#include "platform/DetachedProgram.h"

#include <QFile>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>
#include <vector>

extern char** environ;

namespace vorlix {

bool startDetachedProgram(const QString& program, const QStringList& arguments)
{
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        words.push_back(QFile::encodeName(argument));
    // argv points into the buffers of `words`, which must stay alive and unresized until the spawn
    // has returned.
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Signals as a program expects them: none blocked, none ignored as this one may.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    // posix_spawnp returns its error instead of setting errno, and looks the name up in PATH.
    const int error = posix_spawnp(&child, argv.front(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return false;
    std::thread([child] {
        // Retries when a signal interrupts the wait; any other failure ends the thread.
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
    }).detach();
    return true;
}

} // namespace vorlix
