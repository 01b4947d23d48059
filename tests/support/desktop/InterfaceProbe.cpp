/*
 * Measures how soon a window's owner answers _NET_WM_PING, and how much memory a process holds.
 * The constructor only checks that $DISPLAY is reachable; start resets the process's peak resident
 * set and starts a thread that pings the window every 5 ms over its own connection, timing each
 * answer by its serial. answering reads the send time of the oldest unanswered ping, which the
 * thread updates on every pass. stop ends and joins the thread and returns the longest wait, the
 * number of answers and the peak resident size.
 */
#include "support/desktop/InterfaceProbe.h"

#include "support/EventLoopWaits.h"

#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace vorlix::test {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto pingInterval = std::chrono::milliseconds(5);

// Milliseconds since the steady clock's epoch, so a time point fits in the integer shared with
// answering().
long long millisecondsOf(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// The number after `key` in /proc/<pid>/status, divided by 1024: "VmRSS:   204800 kB" gives 200.0.
// std::stod skips the blanks and stops at " kB"; a missing file or key gives 0.
double statusMiB(pid_t pid, const std::string& key)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024;
    return 0;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

// The probe pings the test program's own window, so answers come only while processEventsFor turns
// the event loop.
std::chrono::milliseconds idleLongestWait(std::uint32_t window, std::chrono::milliseconds duration)
{
    InterfaceProbe probe(getpid(), window);
    probe.start();
    processEventsFor(duration);
    return probe.stop().longestWait;
}

double residentMiB(pid_t pid) { return statusMiB(pid, "VmRSS:"); }
double peakResidentMiB(pid_t pid) { return statusMiB(pid, "VmHWM:"); }

InterfaceProbe::InterfaceProbe(pid_t pid, std::uint32_t window) : m_pid(pid), m_window(window)
{
    // Only a check: the thread opens its own connection later.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool connected = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (!connected)
        throw std::runtime_error("no X server on $DISPLAY");
}

InterfaceProbe::~InterfaceProbe()
{
    if (m_running)
        stop();
}

void InterfaceProbe::start()
{
    // Writing 5 to clear_refs sets the peak resident set back to the present one.
    std::ofstream("/proc/" + std::to_string(m_pid) + "/clear_refs") << "5";
    // Figures from an earlier run are cleared, and 0 means no ping is waiting.
    m_figures = {};
    m_oldestWaiting = 0;
    m_running = true;
    m_thread = std::thread([this] { run(); });
}

bool InterfaceProbe::answering() const
{
    const long long oldest = m_oldestWaiting;
    // No waiting ping, or an oldest one sent under 100 ms ago, counts as answering: sent at 10000
    // ms, checked at 10150 ms, gives false.
    return oldest == 0 || millisecondsOf(Clock::now()) - oldest < 100;
}

InterfaceProbe::Figures InterfaceProbe::stop()
{
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
    // Read after the join, so the peak covers everything since start reset it.
    m_figures.peakMiB = peakResidentMiB(m_pid);
    return m_figures;
}

void InterfaceProbe::run()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t protocols = internAtom(connection, "WM_PROTOCOLS");
    const xcb_atom_t ping = internAtom(connection, "_NET_WM_PING");
    // The answer goes to the root window, to whoever listens for changes of its structure.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    std::map<std::uint32_t, Clock::time_point> waiting; // by serial
    std::uint32_t serial = 0;
    Clock::time_point nextPing = Clock::now();
    std::chrono::milliseconds longest{0};
    const auto waited = [](Clock::time_point since) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since);
    };
    while (m_running) {
        if (Clock::now() >= nextPing) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = m_window;
            event.type = protocols;
            event.data.data32[0] = ping;
            event.data.data32[1] = ++serial; // the time field, handed back unchanged
            event.data.data32[2] = m_window;
            xcb_send_event(connection, 0, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
            xcb_flush(connection);
            waiting.emplace(serial, Clock::now());
            nextPing = Clock::now() + pingInterval;
        }
        pollfd watched{xcb_get_file_descriptor(connection), POLLIN, 0};
        // poll waits at most 1 ms, so pings go out close to every 5 ms even when no events arrive.
        poll(&watched, 1, 1);
        while (xcb_generic_event_t* generic = xcb_poll_for_event(connection)) {
            if ((generic->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* answer = reinterpret_cast<const xcb_client_message_event_t*>(generic);
                // Only an echo of this probe's ping for this window counts, and only while its
                // serial is waiting; a repeated answer finds nothing and is dropped.
                if (answer->type == protocols && answer->data.data32[0] == ping && answer->data.data32[2] == m_window) {
                    if (const auto found = waiting.find(answer->data.data32[1]); found != waiting.end()) {
                        longest = std::max(longest, waited(found->second));
                        waiting.erase(found);
                        ++m_figures.answered;
                    }
                }
            }
            std::free(generic);
        }
        // The map is ordered by serial and serials rise with each ping, so its first entry is the
        // oldest unanswered one.
        m_oldestWaiting = waiting.empty() ? 0 : millisecondsOf(waiting.begin()->second);
        // A broken connection ends the loop; the figures gathered so far are kept.
        if (xcb_connection_has_error(connection))
            break;
    }
    // Pings still unanswered at stop count with their wait so far, so a window that stopped
    // answering shows a long wait rather than none.
    for (const auto& [unused, sent] : waiting)
        longest = std::max(longest, waited(sent));
    m_figures.longestWait = longest;
    xcb_disconnect(connection);
}

} // namespace vorlix::test
