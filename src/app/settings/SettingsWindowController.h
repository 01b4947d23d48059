#pragma once
// The application's one preferences window: a toolbar of three tabs, "Generale",
// "Scatti" and "Scorciatoie", over the selected page. The application shell makes it when
// it is first asked for and keeps it for the whole run; closing only hides it, and the
// selected tab survives.
//
// The window takes the size its selected page wants (its content's full height, capped by
// the height of the screen's available area less the window manager's frame and the tabs)
// and, each time it is opened from hidden, hangs from the top edge of that area, centred;
// its frame always lies within the area, and a page taller than it scrolls. The frame is
// known once the window manager has put the window in it: until then, the one it had last
// time, or the style's guess, and the window fits itself again when the real one shows.
// A window manager that gives the window a size no page asked for (a tiling one puts it in
// a tile) has the last word: from then on the window takes every size it is given, asks
// for none and moves nowhere, and the page fills it, scrolling when it is too short.
// Pages read the stored settings again each time they are about to appear.
//
// Adding a page: a SettingsTabController subclass, made and added with `addPage` in the
// constructor, in tab order. What the pages ask of the rest of the program goes through
// the SettingsHost the window is made with.

#include "app/settings/SettingsHost.h"
#include "app/settings/SettingsWindow.h"
#include "app/support/Picture.h"

#include <QIcon>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QActionGroup;
class QStackedWidget;
class QToolBar;
class QAction;

namespace vorlix {

class Settings;
class SettingsTabController;

class SettingsWindowController : public QObject {
    Q_OBJECT

public:
    struct Tab {
        SettingsTabController* page;
        QAction* action;
    };

    SettingsWindowController(Settings& settings, SettingsHost& host);
    ~SettingsWindowController() override;

    // Brings the window up: placed at the top of the screen when it was hidden, then in
    // front with no field focused.
    void show();
    // The size a page of `size` may take: its width, and its height capped by the height
    // the screen leaves under the window's title and toolbar.
    QSize pageSize(QSize size) const;

    void selectTab(int index);
    int selectedTab() const;

    SettingsWindow& window() const { return *m_window; }
    const std::vector<Tab>& tabs() const { return m_tabs; }
    QToolBar& toolbar() const { return *m_toolbar; }
    Settings& settings() const { return m_settings; }
    SettingsHost& host() const { return m_host; }

    // The top-left corner of a window `frame` wide hanging from the top edge of
    // `available`, centred, its left edge on a whole pixel (halves away from zero).
    static QPoint topCentre(const QRect& available, int frameWidth);
    // `size` with its height capped at the available height less the title's.
    static QSize capped(QSize size, int availableHeight, int titleHeight);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addPage(SettingsTabController* page, const QString& label, Picture picture);
    void placeAtTop();
    void fitWindow(QSize pageSize);
    QSize largestPage() const;
    // Moves the window the least that puts its whole frame within the available area.
    void keepOnScreen();
    // The frame as the window manager has it now, once it has framed the window.
    std::optional<QMargins> shownFrame() const;
    // The window manager's frame around the window: as it is while the window is framed;
    // before, as it was the last time, or the style's guess at a title bar.
    QMargins frameMargins() const;
    // Once the window is framed, takes a frame that differs from the one the window was
    // fitted with: fits the page again, and places the window again when it was opening.
    void takeFrame();
    // The window manager gave the window a size of its own choosing.
    void takeWindowManagersSize();
    QScreen* screen(bool windowsFirst) const;
    int titleHeight() const;

    Settings& m_settings;
    SettingsHost& m_host;
    std::unique_ptr<SettingsWindow> m_window;
    QToolBar* m_toolbar;
    QStackedWidget* m_stack;
    QActionGroup* m_tabGroup;
    std::vector<Tab> m_tabs;
    // The frame the window manager gave the window when it last showed it.
    std::optional<QMargins> m_knownFrame;
    // Opened from hidden, it still waits for the frame it is to hang by.
    bool m_awaitingFrame = false;
    bool m_watchingFrame = false;
    // The sizes the window asked for while shown; the window manager answers them late.
    std::vector<QSize> m_askedSizes;
    bool m_sizedByWindowManager = false;
};

} // namespace vorlix
