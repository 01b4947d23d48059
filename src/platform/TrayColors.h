#pragma once
// The colour the system tray asks its icons to draw in: its panel's text colour, which a
// template icon takes so that it shows on a dark panel as on a light one. On X11 the tray
// (the owner of the screen's _NET_SYSTEM_TRAY_S0 selection) may publish it in
// _NET_SYSTEM_TRAY_COLORS, and `changed` follows what it publishes. Other sessions, and
// trays that publish nothing, give nothing. Main thread only.

#include <QColor>
#include <QObject>

#include <memory>
#include <optional>

namespace vorlix {

class TrayColors : public QObject {
    Q_OBJECT

public:
    explicit TrayColors(QObject* parent = nullptr);
    ~TrayColors() override;

    // The tray's text colour, as it publishes it now.
    std::optional<QColor> foreground() const;

signals:
    // The tray published other colours.
    void changed();

private:
    class Watch;
    std::unique_ptr<Watch> m_watch;
};

} // namespace vorlix
