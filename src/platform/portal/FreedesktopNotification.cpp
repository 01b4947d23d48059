#include "platform/DesktopNotification.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <QVariantMap>

#include <chrono>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// How long the service may take to answer: it may first have to be started.
constexpr std::chrono::milliseconds answerTimeout{5000};

} // namespace

void showDesktopNotification(const DesktopNotification& notification, QObject* context,
                             std::function<void(bool shown)> done, const QDBusConnection& bus)
{
    if (!bus.isConnected()) {
        QTimer::singleShot(0, context, [done = std::move(done)] { done(false); });
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(u"org.freedesktop.Notifications"_s, u"/org/freedesktop/Notifications"_s,
                                       u"org.freedesktop.Notifications"_s, u"Notify"_s);
    // Notify(app name, id it replaces, icon, summary, body, actions, hints, timeout): no
    // actions, and the time the desktop gives notifications of its own (-1).
    call << notification.applicationName << uint(0) << notification.icon << notification.summary << notification.body
         << QStringList() << QVariantMap() << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, int(answerTimeout.count())), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(!QDBusPendingReply<uint>(*watcher).isError());
    });
}

} // namespace vorlix
