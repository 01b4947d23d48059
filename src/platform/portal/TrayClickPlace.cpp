/*
 * Finds where the user last clicked the program's own tray icon by listening in on the session
 * bus. A second connection, private to the Monitor, learns from the status-notifier watcher which
 * registered item belongs to this process. It then becomes a bus monitor for the Activate and
 * ContextMenu calls sent to that item. Each call heard records its point. `lastClick` hands out a
 * recent point at once, or holds the handler until the next click or the wait runs out.
 */
#include "platform/TrayClickPlace.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QTimer>

#include <vector>

using namespace Qt::StringLiterals;

namespace vorlix {

// The status-notifier item's calls, as a monitor hears them: it never answers them, which the
// program's own connection does.
class TrayClickPlace::Monitor : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")

public:
    // The connection name is unique to this object, so `connectToBus` opens a new connection
    // rather than reusing one; the program's usual connection is never the one turned into a
    // monitor.
    Monitor()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                              u"vorlix-tray-clicks-%1"_s.arg(quintptr(this))))
    {
        m_wait.setSingleShot(true);
        // When the wait runs out, every handler still waiting gets no point.
        connect(&m_wait, &QTimer::timeout, this, [this] { tell(std::nullopt); });
        if (!m_bus.isConnected())
            return;
        // Qt's tray icon has a connection of its own, which the watcher lists among the items
        // once the icon is registered.
        const QString watcher = u"org.kde.StatusNotifierWatcher"_s;
        m_bus.connect(watcher, u"/StatusNotifierWatcher"_s, watcher, u"StatusNotifierItemRegistered"_s, this,
                      SLOT(itemRegistered(QString)));
        QDBusMessage items = QDBusMessage::createMethodCall(watcher, u"/StatusNotifierWatcher"_s,
                                                            u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
        items << watcher << u"RegisteredStatusNotifierItems"_s;
        m_bus.callWithCallback(items, this, SLOT(itemsListed(QDBusVariant)));
    }

    ~Monitor() override { QDBusConnection::disconnectFromBus(m_bus.name()); }

    void lastClick(std::function<void(std::optional<QPoint>)> done)
    {
        // A click heard within `freshness` is handed out once; invalidating the timer keeps the
        // same click from being handed out twice.
        if (m_heard.isValid() && m_heard.elapsed() < freshness.count()) {
            m_heard.invalidate();
            done(m_place);
            return;
        }
        // Handlers that arrive while the timer runs share its first deadline rather than
        // restarting it.
        m_waiting.push_back(std::move(done));
        if (!m_wait.isActive())
            m_wait.start(wait);
    }

public slots:
    // Monitored calls reach these slots through the object registered at /StatusNotifierItem.
    void Activate(int x, int y) { heard(QPoint(x, y)); }
    void itemsListed(const QDBusVariant& items)
    {
        for (const QString& item : items.variant().toStringList())
            itemRegistered(item);
    }
    // An item of a program: its connection's name, maybe followed by the item's path.
    void itemRegistered(const QString& item)
    {
        // Keeps the part before the first slash, so ":1.42/StatusNotifierItem" gives ":1.42";
        // well-known names, which do not start with a colon, are skipped.
        const QString connection = item.section(u'/', 0, 0);
        if (!connection.startsWith(u':'))
            return;
        const QDBusMessage process =
            QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                           u"org.freedesktop.DBus"_s, u"GetConnectionUnixProcessID"_s)
            << connection;
        m_bus.callWithCallback(process, this, SLOT(processFound(uint)));
        // `processFound` pairs each answer with the front of this list, so the order of appends
        // must match the order of calls.
        m_asked.append(connection);
    }
    void processFound(uint pid)
    {
        // The answers come in the order asked.
        const QString connection = m_asked.isEmpty() ? QString() : m_asked.takeFirst();
        if (pid == uint(QCoreApplication::applicationPid()) && !connection.isEmpty())
            ownerFound(connection);
    }
    void ownerFound(const QString& owner)
    {
        // Only the first connection found to be this process's sets up monitoring.
        if (m_monitoring)
            return;
        m_monitoring = true;
        m_bus.registerObject(u"/StatusNotifierItem"_s, this, QDBusConnection::ExportAllSlots);
        QStringList rules;
        for (const char* member : {"Activate", "ContextMenu"})
            rules << u"type='method_call',interface='org.kde.StatusNotifierItem',member='%1',destination='%2'"_s.arg(
                QLatin1String(member), owner);
        QDBusMessage become = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                             u"org.freedesktop.DBus.Monitoring"_s, u"BecomeMonitor"_s);
        become << rules << 0u;
        m_bus.asyncCall(become);
    }
    void ContextMenu(int x, int y) { heard(QPoint(x, y)); }

private:
    void heard(QPoint place)
    {
        // Keeps Qt from sending a reply to a call it only overheard.
        setDelayedReply(true); // a monitor sends nothing
        m_place = place;
        m_heard.start();
        // A click that goes straight to waiting handlers is not also kept for a later `lastClick`.
        if (!m_waiting.empty()) {
            m_heard.invalidate();
            tell(place);
        }
    }

    void tell(std::optional<QPoint> place)
    {
        m_wait.stop();
        // Moving the list out first lets a handler call `lastClick` again without changing the
        // list being walked.
        std::vector<std::function<void(std::optional<QPoint>)>> waiting = std::move(m_waiting);
        m_waiting.clear();
        for (const auto& done : waiting)
            done(place);
    }

    QDBusConnection m_bus;
    bool m_monitoring = false;
    QStringList m_asked; // the connections whose process was asked for
    QPoint m_place;
    QElapsedTimer m_heard;
    QTimer m_wait;
    std::vector<std::function<void(std::optional<QPoint>)>> m_waiting;
};

TrayClickPlace::TrayClickPlace(QObject* parent) : QObject(parent), m_monitor(std::make_unique<Monitor>()) {}

TrayClickPlace::~TrayClickPlace() = default;

void TrayClickPlace::lastClick(std::function<void(std::optional<QPoint>)> done)
{
    m_monitor->lastClick(std::move(done));
}

} // namespace vorlix

#include "TrayClickPlace.moc"
