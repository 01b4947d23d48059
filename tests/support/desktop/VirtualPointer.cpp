// A pointer for a wlroots compositor that has none, as a mouse plugged in gives one: it joins
// the seat through the compositor's virtual-pointer protocol and moves and presses as told.
//
//   vorlix_virtual_pointer COMMANDS ANSWERS
//
// COMMANDS and ANSWERS are named pipes. Each line read from COMMANDS is one of
//   move X Y WIDTH HEIGHT   to X, Y of a layout of WIDTH × HEIGHT pixels (the outputs' box)
//   press                   the left button down
//   release                 the left button up
// and once the compositor has taken it, "ok" (or "error") is written to ANSWERS. The
// program stays until the compositor goes or it is ended.
//
// Only these requests of the protocol are sent; its interfaces are written out here, as its
// description file comes with no package.

#include <wayland-client.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

extern "C" {

extern const wl_interface virtualPointerInterface;

const wl_interface* const creationTypes[] = {&wl_seat_interface, &virtualPointerInterface};
const wl_interface* const noTypes[5] = {};

const wl_message managerRequests[] = {
    {"create_virtual_pointer", "?on", const_cast<const wl_interface**>(creationTypes)},
    {"destroy", "", const_cast<const wl_interface**>(noTypes)},
};

const wl_interface managerInterface = {"zwlr_virtual_pointer_manager_v1", 1, 2, managerRequests, 0, nullptr};

const wl_message pointerRequests[] = {
    {"motion", "uff", const_cast<const wl_interface**>(noTypes)},
    {"motion_absolute", "uuuuu", const_cast<const wl_interface**>(noTypes)},
    {"button", "uuu", const_cast<const wl_interface**>(noTypes)},
    {"axis", "uuf", const_cast<const wl_interface**>(noTypes)},
    {"frame", "", const_cast<const wl_interface**>(noTypes)},
    {"axis_source", "u", const_cast<const wl_interface**>(noTypes)},
    {"axis_stop", "uu", const_cast<const wl_interface**>(noTypes)},
    {"axis_discrete", "uufi", const_cast<const wl_interface**>(noTypes)},
    {"destroy", "", const_cast<const wl_interface**>(noTypes)},
};

const wl_interface virtualPointerInterface = {"zwlr_virtual_pointer_v1", 1, 9, pointerRequests, 0, nullptr};

} // extern "C"

enum Request : std::uint32_t { motionAbsolute = 1, button = 2, frame = 4 };
constexpr std::uint32_t leftButton = 0x110; // BTN_LEFT

wl_proxy* manager = nullptr;

void announced(void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t)
{
    if (std::strcmp(interface, managerInterface.name) == 0)
        manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &managerInterface, 1));
}

void withdrawn(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener registryListener = {announced, withdrawn};

std::uint32_t now()
{
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return std::uint32_t(time.tv_sec * 1000 + time.tv_nsec / 1000000);
}

// Sends one command's requests; false for a line that is none.
bool perform(wl_proxy* pointer, const std::string& line)
{
    unsigned x = 0, y = 0, width = 0, height = 0;
    if (std::sscanf(line.c_str(), "move %u %u %u %u", &x, &y, &width, &height) == 4 && width > 0 && height > 0)
        wl_proxy_marshal(pointer, motionAbsolute, now(), x, y, width, height);
    else if (line == "press" || line == "release")
        wl_proxy_marshal(pointer, button, now(), leftButton, line == "press" ? 1u : 0u);
    else
        return false;
    wl_proxy_marshal(pointer, frame);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s COMMANDS ANSWERS\n", argv[0]);
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "no Wayland display to join\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (!manager) {
        std::fprintf(stderr, "the compositor offers no virtual pointers\n");
        return 1;
    }
    // On the compositor's own seat.
    wl_proxy* pointer = wl_proxy_marshal_constructor(manager, 0, &virtualPointerInterface, nullptr, nullptr);
    if (!pointer || wl_display_roundtrip(display) < 0) {
        std::fprintf(stderr, "the compositor gave no pointer\n");
        return 1;
    }
    // Read and written both ways, so that neither waits for the other side to open them.
    const int commands = open(argv[1], O_RDWR | O_CLOEXEC);
    const int answers = open(argv[2], O_RDWR | O_CLOEXEC);
    if (commands < 0 || answers < 0) {
        std::fprintf(stderr, "cannot open the pipes\n");
        return 1;
    }
    std::string pending;
    while (true) {
        pollfd watched[] = {{wl_display_get_fd(display), POLLIN, 0}, {commands, POLLIN, 0}};
        wl_display_flush(display);
        if (poll(watched, 2, -1) < 0)
            return 1;
        if ((watched[0].revents & POLLIN) && wl_display_dispatch(display) < 0)
            return 0; // the compositor is gone
        if (watched[0].revents & (POLLHUP | POLLERR))
            return 0;
        if (!(watched[1].revents & POLLIN))
            continue;
        char buffer[256];
        const ssize_t got = read(commands, buffer, sizeof buffer);
        if (got <= 0)
            return 1;
        pending.append(buffer, std::size_t(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const bool done = perform(pointer, pending.substr(0, end)) && wl_display_roundtrip(display) >= 0;
            const char* answer = done ? "ok\n" : "error\n";
            if (write(answers, answer, std::strlen(answer)) < 0)
                return 1;
        }
    }
}
