#include "platform/WindowSystem.h"

#include "platform/WorkArea.h"

#include "platform/x11/X11Connection.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace vorlix {

namespace {

WindowSystem windowSystemOf(const QString& platformName)
{
    if (platformName == QLatin1String("xcb"))
        return WindowSystem::x11;
    // The plugin is "wayland", or "wayland-egl" and the like when named by its buffers.
    if (platformName.startsWith(QLatin1String("wayland")))
        return WindowSystem::wayland;
    return WindowSystem::none;
}

} // namespace

WindowSystem windowSystem()
{
    static const WindowSystem system = windowSystemOf(QGuiApplication::platformName());
    return system;
}

bool isXWayland()
{
    // Before its extension of that name (XWayland 23.1), XWayland named its outputs after itself.
    static const bool xwayland = windowSystem() == WindowSystem::x11 &&
                                 (isXWaylandServer(qtX11Connection()) ||
                                  std::ranges::any_of(QGuiApplication::screens(), [](const QScreen* screen) {
                                      return screen->name().startsWith(QLatin1String("XWAYLAND"));
                                  }));
    return xwayland;
}

int untoldReservedHeight()
{
    // A bar of 32 pixels and a title bar of as much.
    constexpr int reserved = 64;
    return windowSystem() == WindowSystem::wayland || isXWayland() ? reserved : 0;
}

} // namespace vorlix
