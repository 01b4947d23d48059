// Tells the platform itself instead of asking what src/platform/ chose.
#include <QGuiApplication>

// A comment may name platformName() and "WAYLAND_DISPLAY".
bool onWayland()
{
    return QGuiApplication::platformName() == QLatin1String("wayland") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}
