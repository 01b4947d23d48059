/*
 * `post` emits `posted` at once to every observer; `postLater` queues that same call on this
 * object's event loop, copying the notification.
 */
#include "app/support/NotificationCenter.h"

#include <QMetaObject>

namespace vorlix {

NotificationCenter::NotificationCenter(QObject* parent) : QObject(parent) {}

void NotificationCenter::post(Notification notification) { emit posted(notification); }

void NotificationCenter::postLater(Notification notification)
{
    QMetaObject::invokeMethod(
        this, [this, notification] { post(notification); }, Qt::QueuedConnection);
}

} // namespace vorlix
