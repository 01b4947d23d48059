// Tells the platform itself in the ways that name no call of Qt's platform name.
#include <QGuiApplication>
#include <QScreen>

#include <functional>

const std::function<QString()> pluginName = &QGuiApplication::platformName;

bool waylandSocketGiven() { return qEnvironmentVariableIsSet("WAYLAND_SOCKET"); }

bool onGnome() { return qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("GNOME")); }

bool throughXWayland(const QScreen& screen) { return screen.name().startsWith(QLatin1String("XWAYLAND")); }
