#pragma once
// Collects the names of the notifications posted on a notification center.

#include "app/support/NotificationCenter.h"

#include <QStringList>

namespace vorlix::test {

class NotificationRecorder {
public:
    explicit NotificationRecorder(NotificationCenter& center)
    {
        m_connection = QObject::connect(&center, &NotificationCenter::posted,
                                        [this](Notification posted) { names << posted.text(); });
    }
    ~NotificationRecorder() { QObject::disconnect(m_connection); }

    QStringList names;

private:
    QMetaObject::Connection m_connection;
};

} // namespace vorlix::test
