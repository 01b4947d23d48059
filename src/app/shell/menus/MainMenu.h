#pragma once
// The menu bar of the editor windows: one function builds it for each window, so every
// window offers the same items. Items that act on a document act on the editor the bar
// belongs to; in a window without an editor they are disabled. Key equivalents are window
// shortcuts, shown the Linux way ("Ctrl+Maiusc+S").
//
// What the bar reaches outside the editor goes to its MenuHost, and the recent projects
// and the toolbar's labels are read from the settings; the editor's own commands are run
// and validated by the editor.

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <functional>
#include <optional>

class QMainWindow;
class QMenu;
class QMenuBar;

namespace vorlix {

class EditorWindow;
class MenuHost;
class Settings;

namespace MainMenu {

inline constexpr int recentShotCount = 12;

// A new menu bar for `window`; `editor` is the editor it acts on, or null.
QMenuBar* build(QMainWindow& window, EditorWindow* editor, MenuHost& host, Settings& settings);

// Fills the two recent submenus again, as when they are about to open.
void fillRecentProjects(QMenu& menu, MenuHost& host, Settings& settings);
void fillRecentShots(QMenu& menu, MenuHost& host, EditorWindow* editor);
// The same for any taker of a shot's file; without one the items are disabled.
void fillRecentShots(QMenu& menu, MenuHost& host, std::function<void(const QString& path)> addShot);

// The About window's build line: "build 42 - 09/12/2026 ore 14:05", or "build 42".
QString buildLine(const QString& buildNumber, const std::optional<QDateTime>& date, const QLocale& locale);
void showAbout();

} // namespace MainMenu
} // namespace vorlix
