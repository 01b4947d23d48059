#pragma once
// Where the tray's icon of this program was last clicked, as a status-notifier host (the
// tray of most Wayland desktops) tells the icon: its Activate and ContextMenu calls carry the
// place, which Qt's tray icon does not pass on. The calls are heard on a connection of its own
// to the session bus, as a monitor of the calls made to this program's connection; where the
// bus lets no program monitor it, nothing is heard. Main thread only.

#include <QObject>
#include <QPoint>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vorlix {

class TrayClickPlace : public QObject {
public:
    // How long after it a click still counts as the one the tray tells of, and how long the
    // program waits for it after the tray told of a click.
    static constexpr std::chrono::milliseconds freshness{1000};
    static constexpr std::chrono::milliseconds wait{250};

    explicit TrayClickPlace(QObject* parent = nullptr);
    ~TrayClickPlace() override;

    // The place of the click the tray just told of, in global logical pixels, or nothing once
    // `wait` has passed without one; `done` runs once, on the main thread, and not at all once
    // this is gone.
    void lastClick(std::function<void(std::optional<QPoint>)> done);

private:
    class Monitor;
    std::unique_ptr<Monitor> m_monitor;
};

} // namespace vorlix
