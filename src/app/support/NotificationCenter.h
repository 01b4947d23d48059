#pragma once
// Where the program's notifications (Notification.h) are posted and observed. Posting
// emits `posted(notification)` at once, on the calling (main) thread; `postLater` emits it
// on the next turn of the event loop, after the caller has returned. Observers name the
// notification they wait for with `observe`.

#include "app/support/Notification.h"

#include <QObject>

#include <utility>

namespace vorlix {

class NotificationCenter : public QObject {
    Q_OBJECT

public:
    explicit NotificationCenter(QObject* parent = nullptr);

    void post(Notification notification);
    void postLater(Notification notification);

    // Calls `react` each time `notification` is posted, for as long as `receiver` lives.
    template <class React>
    QMetaObject::Connection observe(Notification notification, const QObject* receiver, React react)
    {
        return connect(this, &NotificationCenter::posted, receiver,
                       [notification, react = std::move(react)](Notification posted) {
                           if (posted == notification)
                               react();
                       });
    }

signals:
    void posted(vorlix::Notification notification);
};

} // namespace vorlix
