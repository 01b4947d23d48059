#pragma once
// Without a system tray the program would run unseen: its icon has nowhere to go. When
// there is none (no XEmbed tray, no status-notifier host) a moment after the start, this
// tells the person once that the program runs and how it is reached (its hot keys and
// "vorlix:" links), on the error output and in a desktop notification, or in an alert
// where no notification service answers. A tray that comes later shows the icon as usual.

#include "core/formats/HotkeyConfiguration.h"
#include "platform/DesktopNotification.h"
#include "platform/ScreenCapabilities.h"

#include <QObject>
#include <QTimer>

#include <chrono>

namespace vorlix {

class Settings;

class NoTrayNotice : public QObject {
    Q_OBJECT

public:
    // How long after the start the tray is looked for: a desktop's panel may start beside
    // the program at the start of a session.
    static constexpr std::chrono::seconds grace{3};

    // For a session of `capabilities`.
    NoTrayNotice(Settings& settings, ScreenCapabilities capabilities, QObject* parent = nullptr);

    // Looks for a tray once `grace` has passed.
    void start();

    // What the person is told: the hot keys set, or, where the session hears none of the
    // program's own (Wayland), how a desktop shortcut reaches it.
    static DesktopNotification notification(const HotkeyConfiguration& hotkeys, const ScreenCapabilities& capabilities);

private:
    void check();

    Settings& m_settings;
    ScreenCapabilities m_capabilities;
    QTimer m_timer;
};

} // namespace vorlix
