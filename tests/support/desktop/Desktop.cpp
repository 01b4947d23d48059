/*
 * Builds a private X desktop for a test: Xvfb is started and reports its display number through a
 * pipe, then a temporary home folder is made and the requested window manager, tray and
 * compositing manager are started together. The desktop waits until each owns its X selection, and
 * the window manager has also reparented a probe window. A table maps each window manager to its
 * name and whether its own bar holds a tray. `stop` tears down in reverse: it resumes a held
 * window manager, ends clients newest first, then the session bus and the server, and removes the
 * home folder. A process-wide pointer, set by `setProcessDesktop`, gives tests the desktop their
 * program's main started.
 */
#include "support/desktop/Desktop.h"
#include "support/desktop/PrivateBus.h"
#include "support/desktop/ServerPixels.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>

namespace vorlix::test {

namespace {

// Each wait ends as soon as what it waits for is there: a machine loaded with other tests and
// builds may take seconds (an X server took 3 to 4 s beside a build on two cores, and more
// than 10 s now and then).
constexpr auto serverTimeout = std::chrono::seconds(60);
constexpr auto clientTimeout = std::chrono::seconds(60);
// A window manager's own bar is a program it starts once it runs itself: on two busy cores
// i3's took more than the ten seconds a client once got, and once more than thirty.
constexpr auto ownTrayTimeout = std::chrono::seconds(90);

// Not owned here; it stays null until `setProcessDesktop` is called.
Desktop* theProcessDesktop = nullptr;

// i3 on its own defaults, less the first-start wizard that asks for a modifier: windows in
// tiles with title bars, and its bar at the bottom, which holds the system tray.
constexpr const char* i3Configuration = R"(# i3 config file (v4)
font pango:DejaVu Sans 8
bar {
    status_command exec sleep infinity
    tray_output screen
}
)";

// One row per window manager serves both name lookups and the tray question, so a new manager
// needs only a new row.
struct WindowManagerRow {
    WindowManager manager;
    const char* name;
    bool trayOfItsOwn;
};
constexpr WindowManagerRow windowManagerRows[] = {
    {.manager = WindowManager::none, .name = "none", .trayOfItsOwn = false},
    {.manager = WindowManager::openbox, .name = "openbox", .trayOfItsOwn = false},
    {.manager = WindowManager::icewm, .name = "icewm", .trayOfItsOwn = true},
    {.manager = WindowManager::fluxbox, .name = "fluxbox", .trayOfItsOwn = true},
    {.manager = WindowManager::i3, .name = "i3", .trayOfItsOwn = true},
    {.manager = WindowManager::xfwm4, .name = "xfwm4", .trayOfItsOwn = false},
};
// trayer counts as started once it owns the system tray selection of screen 0.
const Desktop::Client trayClient{
    "trayer",
    {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120", "--height", "24"},
    "_NET_SYSTEM_TRAY_S0"};

// Every external compositing manager counts as started once it owns the compositing selection of
// screen 0. `none` leaves the switch and reaches the logic_error below.
Desktop::Client compositorClient(Compositor compositor)
{
    const std::string selection = "_NET_WM_CM_S0";
    switch (compositor) {
    case Compositor::none:
        break;
    case Compositor::plain:
        return {"xcompmgr", {}, selection};
    case Compositor::xcompmgrFading:
        return {"xcompmgr", {"-c", "-f"}, selection};
    case Compositor::picomFading:
        // Its defaults, not the user's configuration; Xvfb has no OpenGL.
        return {"picom", {"--config", "/dev/null", "--backend", "xrender", "--shadow", "--fading"}, selection};
    case Compositor::builtIn:
        throw std::logic_error("only the window manager runs its own compositing manager, as it starts");
    }
    throw std::logic_error("no compositing manager to start");
}

struct ConnectionCloser {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

} // namespace

// The lookup is linear over the table; a name it does not hold gives nullopt.
std::optional<WindowManager> windowManagerNamed(std::string_view name)
{
    for (const WindowManagerRow& row : windowManagerRows)
        if (name == row.name)
            return row.manager;
    return std::nullopt;
}

const char* windowManagerName(WindowManager manager)
{
    for (const WindowManagerRow& row : windowManagerRows)
        if (row.manager == manager)
            return row.name;
    // Only a value missing from the table reaches this.
    return "?";
}

bool hasTrayOfItsOwn(WindowManager manager)
{
    for (const WindowManagerRow& row : windowManagerRows)
        if (row.manager == manager)
            return row.trayOfItsOwn;
    return false;
}

// Checked before the switch, so for example openbox with builtIn throws, and only xfwm4 may take
// builtIn.
Desktop::Client Desktop::windowManagerClient(WindowManager manager, Compositor compositor)
{
    if (compositor == Compositor::builtIn && manager != WindowManager::xfwm4)
        throw std::logic_error(std::string(windowManagerName(manager)) + " has no compositing manager of its own");
    switch (manager) {
    case WindowManager::none:
        break;
    case WindowManager::openbox:
        return {"openbox", {"--sm-disable"}, "WM_S0", true};
    case WindowManager::icewm:
        return {"icewm", {}, "WM_S0", true};
    case WindowManager::fluxbox:
        // It takes no manager selection: it counts as started once it manages a window.
        return {"fluxbox", {}, "", true};
    case WindowManager::i3: {
        // m_home must already exist, as the constructor makes it first. The configuration is
        // rewritten on each call.
        const std::filesystem::path configuration = std::filesystem::path(m_home) / "i3.conf";
        std::ofstream(configuration) << i3Configuration;
        return {"i3", {"-c", configuration.string()}, "WM_S0", true};
    }
    case WindowManager::xfwm4: {
        // Its settings service, started by the bus when asked for, keeps them in the
        // desktop's home; the accessibility bus it would look for is not there.
        if (!m_bus)
            m_bus = std::make_unique<PrivateBus>(PrivateBus::Activation{.services = {QStringLiteral("org.xfce.Xfconf")},
                                                                        .environment = clientEnvironment()});
        const bool compositing = compositor == Compositor::builtIn;
        return {"xfwm4",
                {compositing ? "--compositor=on" : "--compositor=off", "--sm-client-disable"},
                "WM_S0",
                true,
                {"DBUS_SESSION_BUS_ADDRESS=" + m_bus->address().toStdString(), "NO_AT_BRIDGE=1"}};
    }
    }
    throw std::logic_error("no window manager to start");
}

Desktop::Desktop(const DesktopOptions& options) : m_size(options.size)
{
    int pipe[2];
    // O_CLOEXEC keeps both ends out of every child; only Xvfb gets the write end, as its
    // descriptor 3 through passAsFd3.
    if (pipe2(pipe, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe for the X server's display number");
    const std::string screen =
        std::to_string(m_size.width()) + "x" + std::to_string(m_size.height()) + "x" + std::to_string(options.depth);
    try {
        m_server = ChildProcess("Xvfb", {"-displayfd", "3", "-noreset", "-nolisten", "tcp", "-screen", "0", screen},
                                {.environment = {}, .passAsFd3 = pipe[1]});
    } catch (...) {
        close(pipe[0]);
        close(pipe[1]);
        throw;
    }
    // With the parent's write end closed, a server that exits without writing gives end of file,
    // which ends the loop below.
    close(pipe[1]);

    // The server writes its display number once it accepts connections.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + serverTimeout;
    // The number may arrive in pieces, so the reads are gathered until a newline; each poll waits
    // only for the time left. For example, "5\n" gives display 5.
    while (number.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd fd{pipe[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[16];
        const ssize_t n = read(pipe[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipe[0]);
    if (number.find('\n') == std::string::npos) {
        m_server.stop();
        throw std::runtime_error("Xvfb did not start");
    }
    m_display = std::stoi(number);

    // mkdtemp replaces the trailing XXXXXX in place, which is why the string's own buffer is
    // passed.
    std::string home = (std::filesystem::temp_directory_path() / "vorlix-desktop-XXXXXX").string();
    if (!mkdtemp(home.data())) {
        m_server.stop();
        throw std::runtime_error("no home folder for the desktop's programs");
    }
    m_home = home;

    // The extras start side by side: none waits for another.
    std::vector<Client> extras;
    // None of the extras waits for another to start; a compositor of builtIn is left out here
    // because the window manager's client already carries it.
    if (options.windowManager != WindowManager::none)
        extras.push_back(windowManagerClient(options.windowManager, options.compositor));
    if (options.tray)
        extras.push_back(trayClient);
    if (options.compositor != Compositor::none && options.compositor != Compositor::builtIn)
        extras.push_back(compositorClient(options.compositor));
    startClients(extras);
    // A window manager's own tray (i3's bar) may come up well after the manager: a program
    // started before it would find no tray.
    if (hasTrayOfItsOwn(options.windowManager) && !waitForSelectionOwner(trayClient.selection, ownTrayTimeout))
        throw std::runtime_error(std::string(windowManagerName(options.windowManager)) + " did not start its tray");
    if (options.compositor == Compositor::builtIn && !waitForSelectionOwner("_NET_WM_CM_S0", clientTimeout))
        throw std::runtime_error(std::string(windowManagerName(options.windowManager)) +
                                 " did not start its compositing manager");
    // Painted last, once every extra is up.
    if (options.wallpaper)
        paintWallpaper();
}

Desktop::~Desktop() { stop(); }

QString Desktop::displayName() const { return QStringLiteral(":%1").arg(m_display); }

// The programs keep their settings in the desktop's home, never the user's.
std::vector<std::string> Desktop::clientEnvironment() const
{
    return {"DISPLAY=:" + std::to_string(m_display), "HOME=" + m_home, "XDG_CONFIG_HOME=" + m_home + "/.config",
            "XDG_CACHE_HOME=" + m_home + "/.cache", "XDG_DATA_HOME=" + m_home + "/.local/share"};
}

// All clients are started before any wait, so slow programs come up side by side. A client with an
// empty selection, such as fluxbox, skips the selection wait and relies on the managed-window wait
// alone. When a wait throws, the started clients are already in m_clients, so `stop` and the
// destructor still end them.
void Desktop::startClients(const std::vector<Client>& clients)
{
    for (const Client& client : clients) {
        std::vector<std::string> environment = clientEnvironment();
        environment.insert(environment.end(), client.environment.begin(), client.environment.end());
        m_clients.emplace_back(client.program, client.arguments,
                               ChildProcess::Options{.environment = environment, .passAsFd3 = -1});
        if (client.managesWindows)
            m_windowManager = m_clients.back().pid();
    }
    for (const Client& client : clients)
        if (!client.selection.empty() && !waitForSelectionOwner(client.selection, clientTimeout))
            throw std::runtime_error(client.program + " did not take " + client.selection);
    for (const Client& client : clients)
        if (client.managesWindows && !waitForManagedWindow(clientTimeout))
            throw std::runtime_error(client.program + " owns its selection but does not manage windows");
}

void Desktop::startWindowManager(WindowManager manager)
{
    // Here the window manager starts without a compositing manager of its own.
    startClients({windowManagerClient(manager, Compositor::none)});
}

void Desktop::startTray() { startClients({trayClient}); }

void Desktop::startCompositor(Compositor compositor) { startClients({compositorClient(compositor)}); }

void Desktop::paintWallpaper()
{
    const std::string display = ":" + std::to_string(m_display);
    std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(xcb_connect(display.c_str(), nullptr));
    if (xcb_connection_has_error(connection.get()))
        throw std::runtime_error("no connection to paint the wallpaper");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data->root;
    // The colour is packed for the root visual, so it comes out right at depths 15, 16, 24 and 30.
    const std::uint32_t slateBlue = packedColour(qRgb(0x3a, 0x6e, 0xa5), rootVisual(connection.get()));
    xcb_change_window_attributes(connection.get(), root, XCB_CW_BACK_PIXEL, &slateBlue);
    // A width and height of zero clear the whole root in its new background.
    xcb_clear_area(connection.get(), 0, root, 0, 0, 0, 0);
    // The round trip returns only after the server has handled the requests before it, so the
    // painting is done before the connection closes.
    std::free(xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()), nullptr));
}

void Desktop::stop()
{
    // A stopped process leaves SIGTERM pending until it continues, so the window manager is
    // resumed first; without this it would wait out the whole grace period and be killed.
    holdWindowManager(false);
    m_windowManager = -1;
    // Clients are ended newest first, while their server still runs.
    while (!m_clients.empty()) {
        m_clients.back().stop();
        m_clients.pop_back();
    }
    m_bus.reset();
    m_server.stop();
    // A second call finds no clients, no server and an empty home, and does nothing.
    if (!m_home.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_home, ignored);
        m_home.clear();
    }
}

std::vector<pid_t> Desktop::processIds() const
{
    std::vector<pid_t> ids;
    // After `stop` the server's id is -1 and is skipped, so an ended desktop lists no ids.
    if (m_server.pid() > 0)
        ids.push_back(m_server.pid());
    for (const ChildProcess& client : m_clients)
        ids.push_back(client.pid());
    return ids;
}

void Desktop::holdWindowManager(bool held)
{
    // The signal goes to the window manager's process alone, not its group, so its bar and other
    // helpers keep running.
    if (m_windowManager > 0)
        ::kill(m_windowManager, held ? SIGSTOP : SIGCONT);
}

// Each call opens a connection of its own. Interning with only_if_exists 0 creates the atom when
// needed, so a selection nobody has taken yet still gets an atom to poll. Polls come every 5 ms
// until the deadline; a timeout of zero makes one check, which is what `hasSelectionOwner` uses.
bool Desktop::waitForSelectionOwner(const std::string& selection, std::chrono::milliseconds timeout) const
{
    const std::string display = ":" + std::to_string(m_display);
    std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(xcb_connect(display.c_str(), nullptr));
    if (xcb_connection_has_error(connection.get()))
        return false;
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection.get(),
        xcb_intern_atom(connection.get(), 0, static_cast<std::uint16_t>(selection.size()), selection.c_str()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selectionAtom = atom->atom;
    std::free(atom);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
            connection.get(), xcb_get_selection_owner(connection.get(), selectionAtom), nullptr);
        const bool owned = owner && owner->owner != XCB_NONE;
        std::free(owner);
        if (owned)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool Desktop::hasSelectionOwner(const std::string& selection) const
{
    return waitForSelectionOwner(selection, std::chrono::milliseconds(0));
}

bool Desktop::waitForManagedWindow(std::chrono::milliseconds timeout) const
{
    // Openbox owns its selection before it reads requests, and a window mapped in that
    // moment may stay unmapped for good: a probe window is mapped again until the manager
    // has taken it into a frame of its own.
    const std::string display = ":" + std::to_string(m_display);
    std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(xcb_connect(display.c_str(), nullptr));
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c))
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t probe = xcb_generate_id(c);
    // The probe is a 10 by 10 window left unmapped at first.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    bool managed = false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The probe is mapped again after every twenty checks 5 ms apart, about every 100 ms. It
    // counts as managed once its parent is no longer the root, that is, once the window manager
    // has put it in a frame.
    while (!managed && std::chrono::steady_clock::now() < deadline) {
        xcb_map_window(c, probe);
        xcb_flush(c);
        for (int i = 0; i < 20 && !managed; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, probe), nullptr);
            managed = tree && tree->parent != root;
            std::free(tree);
        }
    }
    // The probe is destroyed whatever the outcome, so it never stays on the desktop.
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return managed;
}

Desktop& processDesktop()
{
    if (!theProcessDesktop)
        throw std::logic_error("this test program has no desktop: declare it with vorlix_add_desktop_test");
    return *theProcessDesktop;
}

void setProcessDesktop(Desktop* desktop) { theProcessDesktop = desktop; }

} // namespace vorlix::test
