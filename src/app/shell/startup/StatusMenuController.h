#pragma once
// The application's icon in the system tray and the menu that drops down from it. The
// icon is the application's only permanent presence on screen: the tray icon with the
// application's name as tool tip, a template drawn in the tray's text colour or, when
// the tray does not tell it, the application icon, whose own ground shows on any panel. The
// menu is built again each time it is about to open, so that what it shows is always
// current. While an update is available the icon carries a red dot and the tool tip
// says so. A click on the icon opens the menu where it was clicked: through XWayland, where
// the tray tells the icon the place; under a Wayland compositor, which places the menu
// itself, as a window of its own size that floats over the others.

#include "app/shell/menus/StatusMenu.h"
#include "platform/PointerPlace.h"

#include <QObject>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace vorlix {

class MenuHost;
class Settings;
class TrayClickPlace;
class TrayColors;
class UpdateChecker;

class StatusMenuController : public QObject {
    Q_OBJECT

public:
    // The red dot follows `updates`; the menu asks `host` for what it shows and runs.
    StatusMenuController(Settings& settings, UpdateChecker& updates, MenuHost& host, QObject* parent = nullptr);
    ~StatusMenuController() override;

    // Empties the menu and fills it again.
    void rebuild();

    QSystemTrayIcon& statusItem() { return *m_statusItem; }
    QMenu& menu() { return m_content.menu(); }
    StatusMenu& content() { return m_content; }

    // Shows the red dot and its tool tip while an update is available, hides them else.
    void refreshUpdateBadge();
    bool updateBadgeShown() const { return m_badgeShown; }

private:
    void refreshIcon();
    // Opens the menu at `at`, in global logical pixels.
    void popUp(QPoint at);

    UpdateChecker& m_updates;
    TrayColors* m_trayColors;
    PointerPlace m_pointer;
    TrayClickPlace* m_trayClicks = nullptr; // where the pointer's place is not told
    bool m_badgeShown = false;
    StatusMenu m_content;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
};

} // namespace vorlix
