#pragma once
// A Wayland desktop of the test's own, as a person on a wlroots desktop has one: sway on
// its headless backend (drawn by the processor, one output), XWayland, a session bus on
// which the desktop portal and its backends for such desktops start (-wlr, which takes the
// screenshots, and -gtk, without which the portal offers none), asked once the session is
// up, as a desktop starts them at login, and PipeWire, without which the -wlr backend does
// not start. Keys come from wtype, the pointer from a virtual one of the tests' own, as a
// mouse plugged in gives one. Pictures of the outputs come from grim, the windows' places
// from swaymsg; more outputs are made with swaymsg too.
//
// Sway refuses to run as root: run by root, the session runs as a user id of its own that
// no account uses, named by nss_wrapper (the bus asks for the name), in namespaces of its
// own whose /tmp is a folder of the session's (the -wlr backend writes every screenshot
// to /tmp/out.png, which another test's session would share) and whose network is its own
// (XWayland's display number is then always free). Run by anyone else, it runs as that user
// with the machine's /tmp. Every process the session starts ends with it, and when the test
// program dies.

#include "support/desktop/ChildProcess.h"
#include "support/desktop/DesktopTools.h"

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vorlix::test {

// What the session's desktop has; a person's may lack a piece, and the program then says so.
struct WaylandDesktop {
    // The portal's -gtk backend, without which Debian 12's portal offers no screenshots.
    bool gtkPortal = true;
    // PipeWire, without which the portal's -wlr backend does not start.
    bool pipeWire = true;
    // A bar along the bottom of every output with a tray (swaybar, its own status-notifier
    // host, which draws no menus of the icons').
    bool trayBar = false;
};

class WaylandSession {
public:
    using Result = ToolResult; // exit code -1 when the command did not start or did not finish in time

    // Why no session can be made here; nothing when one can. Root without the right to take
    // another user id, or to make namespaces (a container that forbids them), is such a case.
    static std::optional<QString> whyUnavailable();

    // Starts the whole session with one output of `size`, with the pieces of `desktop`;
    // throws std::runtime_error, saying what failed and with sway's own words, when it cannot.
    explicit WaylandSession(QSize size, WaylandDesktop desktop = {});
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    QSize size() const { return m_size; }
    // The home of the session's user, which may write there.
    QString home() const { return m_root.filePath(QStringLiteral("home")); }
    // What the session's processes see as /tmp, seen from the test program.
    QString temporaryFolder() const;

    // The environment of the session's programs: its user, home, runtime folder, displays
    // and bus; `changes` ("NAME=value") come over it.
    std::vector<std::string> environment(const std::vector<std::string>& changes = {}) const;
    // Starts `command` in the session as its user, standard error into `errorFile` (none:
    // nowhere).
    ChildProcess start(const std::vector<std::string>& command, const std::vector<std::string>& changes = {},
                       const QString& errorFile = {}) const;
    // Runs `command` in the session as its user and waits for it, keeping the test program's
    // event loop turning.
    Result run(const QStringList& command, const std::vector<std::string>& changes = {},
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // The session bus, which the test program may join too.
    QString busAddress() const;

    // Gives `path` and everything below it to the session's user.
    void giveToUser(const QString& path) const;

    // Every output as it shows now, in their layout (grim); null when grim fails.
    QImage screenshot() const;
    // The outputs once nothing on them has changed for `quiet`; null when they never settle
    // within `timeout`.
    QImage settledScreenshot(std::chrono::milliseconds quiet = std::chrono::milliseconds(400),
                             std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Keys through wtype: its arguments, such as {"-k", "Return"} or {"-M", "shift", "-k", "Right"}.
    bool type(const QStringList& arguments) const;
    // The pointer moved to `point` of the layout (the first output's top-left corner is 0, 0),
    // as a person moves it: the window under it hears of it, to a quarter of a pixel.
    bool pointTo(QPointF point) const;
    // The left button pressed or released where the pointer is.
    bool press() const;
    bool release() const;
    // Makes another output of `size` pixels at `scale`, right of those there are; its place
    // in the layout (in points: its size over its scale), or nothing when sway made none.
    std::optional<QRect> addOutput(QSize size, int scale = 1);
    // The output's pixels as it shows now (grim); null when grim fails.
    QImage outputShot(const QString& name) const;
    // Where sway lays out the windows of the output's workspace in the layout: the output less
    // its bar; empty when sway names no such output.
    QRect workspaceOf(const QString& name) const;
    // Runs one of sway's commands (swaymsg); whether sway did it.
    bool sway(const QStringList& command) const;
    // Gives the keyboard to the output's focused window, as a person does with the keys of
    // the desktop: "HEADLESS-1" is the first output, "HEADLESS-2" the next one made.
    bool focusOutput(const QString& name) const;
    // The windows sway manages (tiled, floating or full screen), from its tree: each node with
    // a "pid".
    std::vector<QJsonObject> windows() const;
    // Has sway run `command`, as a person's key binding would; whether it did.
    bool swayCommand(const QString& command) const;

    // The sway log, for a failure's message.
    QByteArray swayLog() const;

private:
    // `command` as the session's user in its namespaces, with its environment.
    std::vector<std::string> asUser(const std::vector<std::string>& command,
                                    const std::vector<std::string>& changes) const;
    // The same from within the namespaces.
    std::vector<std::string> asUserHere(const std::vector<std::string>& command,
                                        const std::vector<std::string>& changes) const;
    void writeFiles();
    void startSway();
    void startKeyboard();
    void startPointer();
    // Hands one line to the virtual pointer and waits until sway has taken it.
    bool tellPointer(const QByteArray& command) const;
    void startBus();
    void startPipeWire();
    void startPortal();
    // Waits until the bar's tray (its status-notifier watcher) is on the bus.
    void awaitTray();

    QSize m_size;
    WaylandDesktop m_desktop;
    QTemporaryDir m_root;
    bool m_dropsRoot = false;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    QString m_waylandDisplay;
    QString m_display;
    QString m_swaySocket;
    ChildProcess m_sway;
    ChildProcess m_keyboard;
    ChildProcess m_pointer;
    int m_pointerCommands = -1;
    int m_pointerAnswers = -1;
    QRect m_layout; // the box of the outputs
    ChildProcess m_bus;
    ChildProcess m_pipeWire;
};

} // namespace vorlix::test
