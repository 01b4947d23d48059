#pragma once
// The menu of the tray icon, built afresh each time it is about to open, so hot keys,
// history, pinned images, the clipboard, the login item and the fixed sizes are always
// current, and again when the capture delay or the history switch changes: every capture, opening images and projects, the five newest shots with
// thumbnails, the pinned-image commands, the login item, the settings, the update item
// and Esci. The thumbnails are made on a worker thread and take their place as they come.
//
// What the menu reads of the rest of the program, and the commands it runs, go through
// its MenuHost.

#include "core/formats/CaptureSize.h"
#include "core/formats/HistoryEntry.h"
#include "core/formats/KeyCombo.h"

#include <QDateTime>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QString>

class QStyle;

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorlix {

class MenuHost;
class Settings;

class StatusMenu {
public:
    static constexpr int recentShotCount = 5;
    static constexpr int thumbnailPixelSize = 160;
    static constexpr QSize thumbnailSize{54, 34};

    StatusMenu(Settings& settings, MenuHost& host);
    ~StatusMenu();
    StatusMenu(const StatusMenu&) = delete;
    StatusMenu& operator=(const StatusMenu&) = delete;

    // The menu; rebuilt each time it is about to show.
    QMenu& menu() { return m_menu; }
    // Empties the menu and fills it again; the recent shots are titled by the calendar of
    // `now`.
    void rebuild(const QDateTime& now = QDateTime::currentDateTime());

    // The submenu of fixed capture sizes, with the hot key of the fixed-area capture.
    void fillFixedSizeMenu(QMenu& menu, const std::optional<KeyCombo>& hotkey) const;

    // "Oggi, 14:05", "Ieri, 09:30", or "7 dic, 18:00", by the calendar of `now`.
    static QString title(const HistoryEntry& entry, const QDateTime& now);
    // The thumbnail centred in 54 × 34 points, keeping its proportions, with a thin frame;
    // an icon of that one size, which the menu shows whole.
    static QIcon thumbnail(const QImage& image);
    // 54 × 34 transparent points: the place of a thumbnail still being made.
    static QIcon emptyThumbnail();

private:
    void addRecentShots(const std::vector<HistoryEntry>& entries, bool historyEnabled, const QDateTime& now);

    Settings& m_settings;
    MenuHost& m_host;
    // The menu's look, which outlives the menu.
    std::unique_ptr<QStyle> m_style;
    QMenu m_menu;
};

} // namespace vorlix
