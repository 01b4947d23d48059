#include "platform/WindowSystem.h"

#include <QGuiApplication>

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

} // namespace vorlix
