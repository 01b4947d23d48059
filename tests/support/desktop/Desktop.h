#pragma once
// A private X11 desktop for a test: an Xvfb server on a display number of its own
// (depth 24 unless asked for another, no reset when the last client leaves), and on request
// a window manager (openbox, or another one of those people use: icewm, fluxbox, i3, xfwm4),
// a system tray (trayer) and a compositing manager (xcompmgr, or one that fades windows and
// draws their shadows, or xfwm4's own). The window managers run with a home folder of the
// desktop's own, which holds their configuration and goes with the desktop; xfwm4, without
// the rest of its desktop, reads its settings through a session bus of the desktop's own.
// Each extra counts as started once it owns its manager
// selection. Everything it started ends with
// it, and with the test program if that dies first.

#include "support/desktop/ChildProcess.h"
#include "support/desktop/DesktopKinds.h"

#include <QSize>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlix::test {

class PrivateBus;

// The window manager a name such as "i3" gives; none for a name that is no window manager.
std::optional<WindowManager> windowManagerNamed(std::string_view name);
const char* windowManagerName(WindowManager manager);
// Whether the window manager's own bar holds a system tray.
bool hasTrayOfItsOwn(WindowManager manager);

struct DesktopOptions {
    QSize size{1280, 800};
    // The screen's depth: 24, or 15, 16 or 30 as VNC sessions and 10-bit monitors run.
    int depth = 24;
    WindowManager windowManager = WindowManager::none;
    bool tray = false;
    Compositor compositor = Compositor::none;
    // The root painted in a plain colour once everything is up, so that every pixel of the
    // server's framebuffer has been written, as on a desktop in use. Otherwise the pages of
    // an idle Xvfb's framebuffer are only written by the first full-screen window, which then
    // pays for them.
    bool wallpaper = false;
};

class Desktop {
public:
    // Starts the server and the extras asked for; throws std::runtime_error when one
    // does not come up in time.
    explicit Desktop(const DesktopOptions& options = {});
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    int displayNumber() const { return m_display; }
    // ":<number>", the value of DISPLAY for this desktop.
    QString displayName() const;
    QSize size() const { return m_size; }

    // xfwm4 without its compositing manager.
    void startWindowManager(WindowManager manager = WindowManager::openbox);
    void startTray();
    void startCompositor(Compositor compositor = Compositor::plain);
    void paintWallpaper();
    // Ends every process of the desktop, the server last.
    void stop();

    // Whether a client of the desktop owns `selection` ("_NET_SYSTEM_TRAY_S0") now.
    bool hasSelectionOwner(const std::string& selection) const;

    // The ids of the processes running for this desktop, the server first.
    std::vector<pid_t> processIds() const;
    // Stops the window manager, or lets it go on: what is asked of it meanwhile waits, as
    // on a desktop too busy to answer at once.
    void holdWindowManager(bool held);

    // A program of the desktop, started once it owns `selection` (if it names one).
    struct Client {
        std::string program;
        std::vector<std::string> arguments;
        std::string selection;
        // Whether it is the window manager, which counts as started once it also manages a
        // window.
        bool managesWindows = false;
        // Entries of its environment ("NAME=value") beside the desktop's.
        std::vector<std::string> environment = {};
    };

private:
    void startClients(const std::vector<Client>& clients);
    // Waits until `selection` has an owner on this display.
    bool waitForSelectionOwner(const std::string& selection, std::chrono::milliseconds timeout) const;
    // Waits until the window manager takes a mapped window into its frame.
    bool waitForManagedWindow(std::chrono::milliseconds timeout) const;
    std::vector<std::string> clientEnvironment() const;
    // The window manager, with its own compositing manager when `compositor` is builtIn.
    Client windowManagerClient(WindowManager manager, Compositor compositor);

    int m_display = -1;
    QSize m_size;
    // The home folder of the desktop's programs; empty until one needs it.
    std::string m_home;
    ChildProcess m_server;
    std::vector<ChildProcess> m_clients;
    pid_t m_windowManager = -1;
    // The session bus of the window manager's settings service, for xfwm4.
    std::unique_ptr<PrivateBus> m_bus;
};

// The desktop the test program's main started and its QGuiApplication runs on.
Desktop& processDesktop();
void setProcessDesktop(Desktop* desktop);

} // namespace vorlix::test
