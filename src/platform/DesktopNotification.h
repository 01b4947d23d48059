#pragma once
// A notification shown by the desktop's notification service (org.freedesktop.Notifications
// on the session bus), where one answers: the desktop draws it, in its own place and
// style, and lets it go by itself.

#include <QDBusConnection>
#include <QString>

#include <functional>

class QObject;

namespace vorlix {

struct DesktopNotification {
    QString applicationName;
    QString icon; // a name of the icon theme; empty: none
    QString summary;
    QString body; // plain text

    bool operator==(const DesktopNotification&) const = default;
};

// Asks the service on `bus` to show the notification. `done` runs once, later, on the
// event loop of `context`, with whether the service took it: false without a session bus or
// without a notification service on it. It does not run once `context` is gone.
void showDesktopNotification(const DesktopNotification& notification, QObject* context,
                             std::function<void(bool shown)> done,
                             const QDBusConnection& bus = QDBusConnection::sessionBus());

} // namespace vorlix
