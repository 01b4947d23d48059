/*
 * Runs a private sway desktop for tests: headless sway with XWayland, a long-running wtype as
 * keyboard, a virtual pointer driven through two named pipes, a session bus, the desktop portal,
 * and optionally PipeWire and a bar with a tray. The constructor starts these one after another,
 * each waiting until it is usable, since later steps talk to sway's socket or to the bus. As root,
 * every process runs under an unused user id named through nss_wrapper, inside mount and network
 * namespaces that sway's process makes and later commands enter with nsenter. asUser and
 * asUserHere wrap each command in setpriv and env -i with the session's environment; the
 * destructor stops sway last.
 */
#include "support/desktop/WaylandSession.h"

#include "support/EventLoopWaits.h"
#include "support/desktop/DesktopTools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTimer>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace vorlix::test {

namespace {

using namespace std::chrono_literals;

// The account name written into the session's passwd and group files and given as USER and
// LOGNAME.
const QString userName = QStringLiteral("vorlix-test");

std::string text(const QString& value) { return value.toStdString(); }

// A user id that no account of the machine has.
uid_t unusedUserId()
{
    // The first id from 4242 upward that getpwuid does not know; the session's group id takes the
    // same number.
    for (uid_t id = 4242; id < 60000; ++id)
        if (!getpwuid(id))
            return id;
    throw std::runtime_error("no unused user id");
}

bool makeFolder(const QString& path, mode_t mode)
{
    // chmod after mkpath sets the exact mode, whatever the process's umask left on a freshly made
    // folder.
    return QDir().mkpath(path) && chmod(path.toLocal8Bit().constData(), mode) == 0;
}

bool writeFile(const QString& path, const QString& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(content.toUtf8());
    file.close();
    // 0644 lets the session's user read files that this process, possibly root, wrote.
    return chmod(path.toLocal8Bit().constData(), 0644) == 0;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, like an empty file, which suits the logs quoted
    // in error messages.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

WaylandSession::Result runCommand(const std::vector<std::string>& command, std::chrono::milliseconds timeout)
{
    QProcess process;
    // The first element is the program, so the command must not be empty.
    process.setProgram(QString::fromStdString(command.front()));
    QStringList arguments;
    for (auto part = command.begin() + 1; part != command.end(); ++part)
        arguments << QString::fromStdString(*part);
    process.setArguments(arguments);
    // Keeps the program's standard error apart from its standard output.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    return runToEnd(process, timeout);
}

// Walks sway's tree depth first through both tiled and floating children; any node that carries a
// "pid" key is collected as a window.
void collectWindows(const QJsonObject& node, std::vector<QJsonObject>& found)
{
    if (node.contains(QStringLiteral("pid")))
        found.push_back(node);
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray())
            collectWindows(child.toObject(), found);
}

// A bar along the bottom of every output with a tray, started by `command`.
QString trayBarConfiguration(const QString& command)
{
    // tray_output * puts a tray on every output; swaybar_command points at the wrapper script that
    // writeFiles lays out.
    return QStringLiteral("bar {\n  position bottom\n  tray_output *\n  swaybar_command %1\n}\n").arg(command);
}

} // namespace

std::optional<QString> WaylandSession::whyUnavailable()
{
    // Only root needs namespaces and another user id; any other user runs the session as itself.
    if (geteuid() != 0)
        return std::nullopt;
    // A container may forbid namespaces or the change of user even to root.
    const Result tried = runCommand({"unshare", "--mount", "--net", "--", "setpriv", "--reuid=4242", "--regid=4242",
                                     "--clear-groups", "--", "true"},
                                    10s);
    if (tried.exitCode != 0)
        return QStringLiteral("root here may not make namespaces of its own or take another user id "
                              "(unshare --mount --net setpriv true failed), which the Wayland session needs");
    // nullopt means the session can be started.
    return std::nullopt;
}

WaylandSession::WaylandSession(QSize size, WaylandDesktop desktop)
    : m_size(size),
      m_desktop(desktop),
      m_root(QStringLiteral("/var/tmp/vorlix-wayland-XXXXXX")),
      m_dropsRoot(geteuid() == 0)
{
    if (!m_root.isValid())
        throw std::runtime_error("no folder for the Wayland session");
    m_uid = m_dropsRoot ? unusedUserId() : getuid();
    // When not root, the session runs with the caller's own ids.
    m_gid = m_dropsRoot ? gid_t(m_uid) : getgid();
    // The order matters: files before sway, sway before anything that reads its socket, the bus
    // before the portal, which the bus starts.
    writeFiles();
    startSway();
    // The layout starts as the first output's box at the origin; addOutput widens it and pointTo
    // scales against it.
    m_layout = QRect(QPoint(), m_size);
    startKeyboard();
    startPointer();
    startBus();
    if (m_desktop.pipeWire)
        startPipeWire();
    startPortal();
    if (m_desktop.trayBar)
        awaitTray();
}

WaylandSession::~WaylandSession()
{
    // The bus takes the portals it started with it; sway takes XWayland.
    m_pipeWire.stop();
    m_bus.stop();
    m_pointer.stop();
    for (const int pipe : {m_pointerCommands, m_pointerAnswers})
        if (pipe >= 0)
            close(pipe);
    m_keyboard.stop();
    m_sway.stop();
}

QString WaylandSession::temporaryFolder() const
{
    // As root, /tmp inside the namespaces is this folder, bind-mounted in startSway; otherwise the
    // machine's temporary folder.
    return m_dropsRoot ? m_root.filePath(QStringLiteral("tmp")) : QDir::tempPath();
}

void WaylandSession::writeFiles()
{
    const QString run = m_root.filePath(QStringLiteral("run"));
    // The root folder leads the session's user to its own folders; the runtime folder is
    // the user's alone, as the bus and PipeWire ask.
    bool made =
        chmod(m_root.path().toLocal8Bit().constData(), 0755) == 0 && makeFolder(home(), 0755) && makeFolder(run, 0700);
    // Only as root: a world-writable, sticky /tmp and .X11-unix for XWayland's socket, and passwd
    // and group files for nss_wrapper. If 4242 is free, the user's line reads
    // "vorlix-test:x:4242:4242:Vorlix test:" followed by the home folder and ":/bin/sh".
    if (m_dropsRoot)
        made = made && makeFolder(temporaryFolder(), 01777) &&
               makeFolder(temporaryFolder() + QStringLiteral("/.X11-unix"), 01777) &&
               writeFile(m_root.filePath(QStringLiteral("passwd")),
                         QStringLiteral("root:x:0:0:root:/root:/bin/sh\n%1:x:%2:%3:Vorlix test:%4:/bin/sh\n")
                             .arg(userName)
                             .arg(m_uid)
                             .arg(m_gid)
                             .arg(home())) &&
               writeFile(m_root.filePath(QStringLiteral("group")),
                         QStringLiteral("root:x:0:\n%1:x:%2:\n").arg(userName).arg(m_gid));
    // The bar's tray joins the session bus only as the bar starts: it waits for the bus,
    // which the session starts after sway.
    const QString barCommand = m_root.filePath(QStringLiteral("swaybar"));
    // The wrapper checks every 0.1 s for the bus socket in the runtime folder, then replaces
    // itself with swaybar and the arguments sway gave.
    made = made &&
           writeFile(barCommand, QStringLiteral("#!/bin/sh\n"
                                                "while [ ! -S %1/bus ]; do sleep 0.1; done\n"
                                                "exec swaybar \"$@\"\n")
                                     .arg(run)) &&
           chmod(barCommand.toLocal8Bit().constData(), 0755) == 0;
    // Sway tells its displays and its socket once it runs, to a file the test reads.
    made = made &&
           writeFile(m_root.filePath(QStringLiteral("sway.conf")),
                     QStringLiteral("output HEADLESS-1 resolution %1x%2 position 0 0\n"
                                    "exec printf '%s\\n%s\\n%s\\n' \"$WAYLAND_DISPLAY\" \"$DISPLAY\" \"$SWAYSOCK\" "
                                    "> %3/session.part && mv %3/session.part %3/session\n")
                             .arg(m_size.width())
                             .arg(m_size.height())
                             .arg(run) +
                         (m_desktop.trayBar ? trayBarConfiguration(barCommand) : QString()));
    if (!made)
        throw std::runtime_error("cannot prepare the Wayland session's folders");
    // Ownership is handed over only after everything inside has been written, so the user owns
    // those files too; the passwd and group files stay root's and are only read.
    giveToUser(home());
    giveToUser(run);
}

std::vector<std::string> WaylandSession::environment(const std::vector<std::string>& changes) const
{
    const QString run = m_root.filePath(QStringLiteral("run"));
    // WAYLAND_DISPLAY and DISPLAY follow only once startSway has read them, so the command that
    // starts sway carries neither.
    std::vector<std::string> entries = {
        "HOME=" + text(home()),
        "USER=" + text(userName),
        "LOGNAME=" + text(userName),
        "PATH=/usr/local/bin:/usr/bin:/bin",
        "LANG=C.UTF-8",
        "XDG_RUNTIME_DIR=" + text(run),
        "XDG_CURRENT_DESKTOP=sway",
        "XDG_SESSION_TYPE=wayland",
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + text(run) + "/bus",
    };
    if (!m_waylandDisplay.isEmpty())
        entries.push_back("WAYLAND_DISPLAY=" + text(m_waylandDisplay));
    if (!m_display.isEmpty())
        entries.push_back("DISPLAY=" + text(m_display));
    if (m_dropsRoot) {
        // Makes the unused user id resolve through the session's own passwd and group files.
        entries.push_back("LD_PRELOAD=libnss_wrapper.so");
        entries.push_back("NSS_WRAPPER_PASSWD=" + text(m_root.filePath(QStringLiteral("passwd"))));
        entries.push_back("NSS_WRAPPER_GROUP=" + text(m_root.filePath(QStringLiteral("group"))));
    }
    // A change replaces every entry with the same name before the text up to its first '='.
    // Example: "PATH=/opt/bin" removes the base PATH and appends itself; a change with no '='
    // matches nothing and is simply appended.
    for (const std::string& change : changes) {
        const std::string name = change.substr(0, change.find('=')) + '=';
        std::erase_if(entries, [&](const std::string& entry) { return entry.starts_with(name); });
        entries.push_back(change);
    }
    return entries;
}

std::vector<std::string> WaylandSession::asUser(const std::vector<std::string>& command,
                                                const std::vector<std::string>& changes) const
{
    std::vector<std::string> line;
    // Enters the namespaces of sway's process, so this must come after startSway; when not root
    // there are no namespaces to enter.
    if (m_dropsRoot)
        line = {"nsenter", "--target", std::to_string(m_sway.pid()), "--mount", "--net", "--"};
    const std::vector<std::string> user = asUserHere(command, changes);
    line.insert(line.end(), user.begin(), user.end());
    return line;
}

std::vector<std::string> WaylandSession::asUserHere(const std::vector<std::string>& command,
                                                    const std::vector<std::string>& changes) const
{
    // Used directly only for sway, which is started before there are namespaces to enter.
    std::vector<std::string> line;
    if (m_dropsRoot) {
        // The parent's death still ends the command under the other user id.
        line = {"setpriv",
                "--reuid=" + std::to_string(m_uid),
                "--regid=" + std::to_string(m_gid),
                "--clear-groups",
                "--pdeathsig",
                "keep",
                "--"};
    }
    // env -i clears the inherited environment, so the command sees only the entries built by
    // environment().
    line.push_back("env");
    line.push_back("-i");
    for (const std::string& entry : environment(changes))
        line.push_back(entry);
    line.insert(line.end(), command.begin(), command.end());
    return line;
}

ChildProcess WaylandSession::start(const std::vector<std::string>& command, const std::vector<std::string>& changes,
                                   const QString& errorFile) const
{
    const std::vector<std::string> line = asUser(command, changes);
    int error = -1;
    // Without an error file no descriptor is opened and -1 is passed on.
    if (!errorFile.isEmpty())
        error = open(errorFile.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ChildProcess process(line.front(), {line.begin() + 1, line.end()},
                         {.environment = {}, .passAsFd3 = -1, .standardError = error});
    // The file is opened only for the child's standard error; once the child is started, this
    // process closes its descriptor.
    if (error >= 0)
        close(error);
    return process;
}

WaylandSession::Result WaylandSession::run(const QStringList& command, const std::vector<std::string>& changes,
                                           std::chrono::milliseconds timeout) const
{
    std::vector<std::string> parts;
    for (const QString& part : command)
        parts.push_back(text(part));
    // The command's parts are turned into standard strings and wrapped as the session's user, in
    // its namespaces when root.
    return runCommand(asUser(parts, changes), timeout);
}

QString WaylandSession::busAddress() const
{
    // The same socket that DBUS_SESSION_BUS_ADDRESS names in environment().
    return QStringLiteral("unix:path=") + m_root.filePath(QStringLiteral("run/bus"));
}

void WaylandSession::giveToUser(const QString& path) const
{
    if (!m_dropsRoot)
        return;
    namespace fs = std::filesystem;
    // lchown changes a symbolic link itself rather than what it points to.
    const auto give = [&](const fs::path& entry) { lchown(entry.c_str(), m_uid, m_gid); };
    const fs::path top(path.toStdString());
    give(top);
    std::error_code failed;
    // A folder is walked recursively so everything under it changes owner too.
    if (fs::is_directory(top, failed))
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top, failed))
            give(entry.path());
}

void WaylandSession::startSway()
{
    const QString log = m_root.filePath(QStringLiteral("sway.log"));
    // wlroots with no real display, software rendering and no input devices of its own; keyboard
    // and pointer come later from wtype and the virtual pointer.
    const std::vector<std::string> sway = {"WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"};
    std::vector<std::string> line =
        asUserHere({"sway", "-c", text(m_root.filePath(QStringLiteral("sway.conf")))}, sway);
    if (m_dropsRoot) {
        // Sway makes the namespaces that every later command enters, with the session's /tmp
        // over the machine's.
        line.insert(line.begin(), {"unshare", "--mount", "--net", "--propagation", "private", "--", "sh", "-c",
                                   "mount --bind \"$0\" /tmp && exec \"$@\"", text(temporaryFolder())});
    }
    // Sway's standard error goes to sway.log, which swayLog reads for error messages.
    const int error = open(log.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    m_sway = ChildProcess(line.front(), {line.begin() + 1, line.end()},
                          {.environment = {}, .passAsFd3 = -1, .standardError = error});
    close(error);

    const QString told = m_root.filePath(QStringLiteral("run/session"));
    // Sway runs its configuration's commands once Xwayland is up: on two busy cores that has
    // taken over 20 seconds.
    waitUntil([&] { return QFile::exists(told) || !m_sway.isRunning(); }, 90s);
    if (!QFile::exists(told))
        throw std::runtime_error(
            std::string(m_sway.isRunning() ? "sway did not start within 90 s:\n" : "sway ended before it started:\n") +
            swayLog().toStdString());
    // The file only appears by renaming session.part, so once it exists its three lines are whole:
    // WAYLAND_DISPLAY, DISPLAY and SWAYSOCK. Only the Wayland display is required; DISPLAY may be
    // empty.
    const QStringList lines = QString::fromUtf8(readFile(told)).split(u'\n');
    m_waylandDisplay = lines.value(0);
    m_display = lines.value(1);
    m_swaySocket = lines.value(2);
    if (m_waylandDisplay.isEmpty())
        throw std::runtime_error("sway named no Wayland display:\n" + swayLog().toStdString());
}

void WaylandSession::startKeyboard()
{
    // A keyboard on the seat for the whole session: where a wtype brings the first one, its
    // keys reach a program before the program has taken the keyboard, and are lost. One
    // started while sway is still setting up its seat may find no seat to join.
    const auto seatHasKeyboard = [&] {
        const Result seats = run({QStringLiteral("swaymsg"), QStringLiteral("-s"), m_swaySocket, QStringLiteral("-r"),
                                  QStringLiteral("-t"), QStringLiteral("get_seats")});
        // A text search in swaymsg's raw JSON output; it relies on that output's exact spacing
        // around the colon.
        return seats.exitCode == 0 && seats.output.contains("\"type\": \"keyboard\"");
    };
    for (int attempt = 0; attempt < 5; ++attempt) {
        // -s 86400000 asks wtype to sleep that many milliseconds, a day, keeping it and its
        // keyboard on the seat for the session.
        m_keyboard = start({"wtype", "-s", "86400000"}, {}, m_root.filePath(QStringLiteral("keyboard.log")));
        // Success needs both the keyboard on the seat and wtype still running; a wtype that found
        // no seat exits, which ends the wait without success and starts the next attempt after a
        // 200 ms pause.
        if (waitUntil([&] { return !m_keyboard.isRunning() || seatHasKeyboard(); }, 5s) && m_keyboard.isRunning())
            return;
        processEventsFor(200ms);
    }
    // After five failed attempts wtype's own log is quoted.
    throw std::runtime_error("wtype gave sway no keyboard: " +
                             readFile(m_root.filePath(QStringLiteral("keyboard.log"))).toStdString());
}

void WaylandSession::startPointer()
{
    // The session's user runs it from a folder of the session's, as the build's may be
    // closed to other users; it is told what to do through two named pipes.
    const QString program = m_root.filePath(QStringLiteral("virtual-pointer"));
    const QString commands = m_root.filePath(QStringLiteral("pointer-commands"));
    const QString answers = m_root.filePath(QStringLiteral("pointer-answers"));
    if (!QFile::copy(QStringLiteral(VORLIX_VIRTUAL_POINTER), program) ||
        chmod(program.toLocal8Bit().constData(), 0755) != 0 || mkfifo(commands.toLocal8Bit().constData(), 0600) != 0 ||
        mkfifo(answers.toLocal8Bit().constData(), 0600) != 0)
        throw std::runtime_error("cannot lay out the virtual pointer for the session's user");
    // Both pipes are created 0600 by this process; handing them over lets the helper, running as
    // the session's user, open them.
    giveToUser(commands);
    giveToUser(answers);
    // Opening a named pipe for reading and writing does not wait for another end to appear; the
    // answers pipe is also non-blocking, so tellPointer can poll it.
    m_pointerCommands = open(commands.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
    m_pointerAnswers = open(answers.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_pointerCommands < 0 || m_pointerAnswers < 0)
        throw std::runtime_error("cannot open the virtual pointer's pipes");
    const QString log = m_root.filePath(QStringLiteral("pointer.log"));
    m_pointer = start({text(program), text(commands), text(answers)}, {}, log);
    const auto seatHasPointer = [&] {
        const Result seats = run({QStringLiteral("swaymsg"), QStringLiteral("-s"), m_swaySocket, QStringLiteral("-r"),
                                  QStringLiteral("-t"), QStringLiteral("get_seats")});
        return seats.exitCode == 0 && seats.output.contains("\"type\": \"pointer\"");
    };
    // Fails when the helper exits or after 10 s without a pointer on sway's seat, quoting the
    // helper's log.
    if (!waitUntil([&] { return !m_pointer.isRunning() || seatHasPointer(); }, 10s) || !m_pointer.isRunning())
        throw std::runtime_error("the virtual pointer did not join sway's seat: " + readFile(log).toStdString());
}

bool WaylandSession::tellPointer(const QByteArray& command) const
{
    const QByteArray line = command + '\n';
    // One command per line, as the helper splits its input at newlines.
    if (write(m_pointerCommands, line.constData(), std::size_t(line.size())) != line.size())
        return false;
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    // Polls for up to 5 s, processing events for 10 ms whenever nothing has arrived, until a
    // newline ends the answer; only exactly "ok\n" counts as success.
    while (!answer.endsWith('\n') && clock.elapsed() < 5000) {
        char buffer[16];
        const ssize_t got = read(m_pointerAnswers, buffer, sizeof buffer);
        if (got > 0)
            answer.append(buffer, got);
        else
            processEventsFor(10ms);
    }
    return answer == "ok\n";
}

bool WaylandSession::sway(const QStringList& command) const
{
    return run(QStringList{QStringLiteral("swaymsg"), QStringLiteral("-s"), m_swaySocket} + command).exitCode == 0;
}

bool WaylandSession::pointTo(QPointF point) const
{
    // In quarters of a pixel of the layout.
    constexpr int parts = 4;
    // Coordinates are sent in quarter pixels against the whole layout. Example: (100.5, 20.25) in
    // a 1280 × 720 layout sends "move 402 81 5120 2880".
    return tellPointer(QStringLiteral("move %1 %2 %3 %4")
                           .arg(std::lround(point.x() * parts))
                           .arg(std::lround(point.y() * parts))
                           .arg(m_layout.width() * parts)
                           .arg(m_layout.height() * parts)
                           .toLatin1());
}

bool WaylandSession::press() const { return tellPointer("press"); }

bool WaylandSession::release() const { return tellPointer("release"); }

std::optional<QRect> WaylandSession::addOutput(QSize size, int scale)
{
    const Result outputs = run({QStringLiteral("swaymsg"), QStringLiteral("-s"), m_swaySocket, QStringLiteral("-r"),
                                QStringLiteral("-t"), QStringLiteral("get_outputs")});
    // The new output is named from the count of existing ones: with one output it becomes
    // HEADLESS-2.
    const int count = int(QJsonDocument::fromJson(outputs.output).array().size());
    const QString name = QStringLiteral("HEADLESS-%1").arg(count + 1);
    // The new output sits to the right of the layout at the top, its size given in logical pixels.
    // Example: a 1280 × 720 layout and a 1920 × 1080 output at scale 2 give QRect(1280, 0, 960,
    // 540), after which the layout is 2240 × 720.
    const QRect place(QPoint(m_layout.right() + 1, 0), size / scale);
    if (!sway({QStringLiteral("create_output")}) ||
        !sway({QStringLiteral("output"), name, QStringLiteral("resolution"),
               QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), QStringLiteral("position"),
               QString::number(place.x()), QString::number(place.y()), QStringLiteral("scale"),
               QString::number(scale)}))
        return std::nullopt;
    m_layout |= place;
    return place;
}

bool WaylandSession::focusOutput(const QString& name) const
{
    return sway({QStringLiteral("focus"), QStringLiteral("output"), name});
}

void WaylandSession::startBus()
{
    const QString socket = m_root.filePath(QStringLiteral("run/bus"));
    // The session's configuration, which also lets the test program in: it answers for
    // services the session has not (notifications) and asks the portal whether it is there.
    const QString config = m_root.filePath(QStringLiteral("bus.conf"));
    // service_start_timeout, in milliseconds, lets the bus wait two minutes for a service it
    // starts, such as the portal.
    if (!writeFile(config, QStringLiteral("<busconfig>\n"
                                          "  <type>session</type>\n"
                                          "  <keep_umask/>\n"
                                          "  <listen>unix:path=%1</listen>\n"
                                          "  <auth>EXTERNAL</auth>\n"
                                          "  <standard_session_servicedirs/>\n"
                                          "  <limit name=\"service_start_timeout\">120000</limit>\n"
                                          "  <policy context=\"default\">\n"
                                          "    <allow user=\"*\"/>\n"
                                          "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                          "    <allow eavesdrop=\"true\"/>\n"
                                          "    <allow own=\"*\"/>\n"
                                          "  </policy>\n"
                                          "</busconfig>\n")
                               .arg(socket)))
        throw std::runtime_error("cannot write the bus configuration");
    // The portal reads which backends there are from a folder that the bus, which starts it,
    // may name: without the -gtk one, a folder holding the others only.
    std::vector<std::string> portals;
    if (!m_desktop.gtkPortal) {
        const QString folder = m_root.filePath(QStringLiteral("portals"));
        const QString shipped = QStringLiteral("/usr/share/xdg-desktop-portal/portals");
        bool copied = makeFolder(folder, 0755);
        // Every shipped backend description except gtk.portal is copied into the session's folder.
        for (const QString& backend : QDir(shipped).entryList({QStringLiteral("*.portal")}, QDir::Files))
            if (backend != QStringLiteral("gtk.portal"))
                copied = copied && QFile::copy(shipped + u'/' + backend, folder + u'/' + backend);
        if (!copied)
            throw std::runtime_error("cannot lay out the portal's backends");
        portals.push_back("XDG_DESKTOP_PORTAL_DIR=" + text(folder));
    }
    // The portal folder goes into the bus's own environment, which the services it starts take
    // over.
    m_bus = start({"dbus-daemon", "--config-file=" + text(config), "--nofork"}, portals,
                  m_root.filePath(QStringLiteral("bus.log")));
    // The socket's appearance is taken to mean the bus is listening.
    if (!waitUntil([&] { return QFile::exists(socket); }, 10s))
        throw std::runtime_error("the session bus did not start: " +
                                 readFile(m_root.filePath(QStringLiteral("bus.log"))).toStdString());
}

void WaylandSession::startPipeWire()
{
    const QString socket = m_root.filePath(QStringLiteral("run/pipewire-0"));
    m_pipeWire = start({"pipewire"}, {}, m_root.filePath(QStringLiteral("pipewire.log")));
    // PipeWire makes its socket in XDG_RUNTIME_DIR, the session's run folder; its appearance ends
    // the wait.
    if (!waitUntil([&] { return QFile::exists(socket); }, 10s))
        throw std::runtime_error("PipeWire did not start: " +
                                 readFile(m_root.filePath(QStringLiteral("pipewire.log"))).toStdString());
}

void WaylandSession::startPortal()
{
    // As a desktop starts its portal at login, so that a program's first shot does not wait
    // for the portal and its backends to start, which on two busy cores took half a minute.
    // The portal answers once it has tried every backend, whether it offers screenshots or not.
    const QStringList ask{QStringLiteral("dbus-send"),
                          QStringLiteral("--bus=") + busAddress(),
                          QStringLiteral("--print-reply"),
                          QStringLiteral("--reply-timeout=120000"),
                          QStringLiteral("--dest=org.freedesktop.portal.Desktop"),
                          QStringLiteral("/org/freedesktop/portal/desktop"),
                          QStringLiteral("org.freedesktop.DBus.Peer.Ping")};
    // A Ping to the portal makes the bus start it; dbus-send gives up after 120 s, matching the
    // bus's start timeout, and the command's own 125 s limit lets that reply arrive first.
    const Result answer = run(ask, {}, 125s);
    if (answer.exitCode != 0)
        throw std::runtime_error("the desktop portal did not start: " + answer.output.toStdString());
}

void WaylandSession::awaitTray()
{
    const QStringList ask{QStringLiteral("dbus-send"),
                          QStringLiteral("--bus=") + busAddress(),
                          QStringLiteral("--print-reply"),
                          QStringLiteral("--dest=org.freedesktop.DBus"),
                          QStringLiteral("/org/freedesktop/DBus"),
                          QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                          QStringLiteral("string:org.kde.StatusNotifierWatcher")};
    // Polled for up to 30 s: the tray is up once some client owns org.kde.StatusNotifierWatcher on
    // the session bus.
    if (!waitUntil([&] { return run(ask).output.contains("boolean true"); }, 30s))
        throw std::runtime_error("the bar's tray did not start:\n" + swayLog().toStdString());
}

QImage WaylandSession::screenshot() const
{
    const Result shot = run({QStringLiteral("grim"), QStringLiteral("-")});
    // grim writes a PNG of the whole layout to standard output; any failure gives a null image.
    return shot.exitCode == 0 ? QImage::fromData(shot.output, "PNG") : QImage();
}

QImage WaylandSession::outputShot(const QString& name) const
{
    // The same, for one output only.
    const Result shot = run({QStringLiteral("grim"), QStringLiteral("-o"), name, QStringLiteral("-")});
    return shot.exitCode == 0 ? QImage::fromData(shot.output, "PNG") : QImage();
}

QRect WaylandSession::workspaceOf(const QString& name) const
{
    const Result tree = run({QStringLiteral("swaymsg"), QStringLiteral("-s"), m_swaySocket, QStringLiteral("-r"),
                             QStringLiteral("-t"), QStringLiteral("get_workspaces")});
    for (const QJsonValue workspace : QJsonDocument::fromJson(tree.output).array()) {
        const QJsonObject shown = workspace.toObject();
        // The first workspace that is visible on the named output; an empty rectangle when there
        // is none.
        if (shown.value(QStringLiteral("output")).toString() != name ||
            !shown.value(QStringLiteral("visible")).toBool())
            continue;
        const QJsonObject rect = shown.value(QStringLiteral("rect")).toObject();
        return {rect.value(QStringLiteral("x")).toInt(), rect.value(QStringLiteral("y")).toInt(),
                rect.value(QStringLiteral("width")).toInt(), rect.value(QStringLiteral("height")).toInt()};
    }
    return {};
}

QImage WaylandSession::settledScreenshot(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) const
{
    QImage last = screenshot();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeout.count()) {
        processEventsFor(quiet);
        QImage now = screenshot();
        // Two equal, non-null shots taken `quiet` apart end the wait; each round lasts `quiet`
        // plus the time a shot takes, and a null image is returned once `timeout` has passed.
        if (!now.isNull() && now == last)
            return now;
        last = std::move(now);
    }
    return {};
}

bool WaylandSession::type(const QStringList& arguments) const
{
    // A one-off wtype run, separate from the long-running one that holds the keyboard.
    return run(QStringList{QStringLiteral("wtype")} + arguments).exitCode == 0;
}

std::vector<QJsonObject> WaylandSession::windows() const
{
    const Result tree = run({QStringLiteral("swaymsg"), QStringLiteral("-s"), m_swaySocket, QStringLiteral("-r"),
                             QStringLiteral("-t"), QStringLiteral("get_tree")});
    std::vector<QJsonObject> found;
    // An empty list when swaymsg fails.
    if (tree.exitCode == 0)
        collectWindows(QJsonDocument::fromJson(tree.output).object(), found);
    return found;
}

bool WaylandSession::swayCommand(const QString& command) const
{
    // The whole command is passed to swaymsg as a single argument, unlike sway(), which passes
    // each word separately.
    return run({QStringLiteral("swaymsg"), QStringLiteral("-s"), m_swaySocket, command}).exitCode == 0;
}

// Sway's standard error, as captured since startSway.
QByteArray WaylandSession::swayLog() const { return readFile(m_root.filePath(QStringLiteral("sway.log"))); }

} // namespace vorlix::test
