#pragma once
// The base of the settings window's pages. A page builds its view (`loadView`) when it
// is first about to appear, as a table of rows whose controls are mostly bound to their
// keys through `bindings()`; every time it is about to appear the stored settings are
// copied into its controls (the bindings', then the page's own `reload`) and it works out
// the size it wants: its view's full size, capped by the height the screen leaves
// (SettingsWindowController::pageSize).

#include "app/settings/SettingsBindings.h"

#include <QSize>
#include <QWidget>

namespace vorlix {

class Settings;
class SettingsWindowController;
class SettingsHost;

class SettingsTabController : public QWidget {
    Q_OBJECT

public:
    explicit SettingsTabController(SettingsWindowController& window);

    // Loads the view when needed, reloads and refits.
    void viewWillAppear();
    // Works out the wanted size again, without reloading.
    void refit();
    // Copies the stored settings into the controls that are not bound.
    virtual void reload() {}

    // The page's controls bound to their keys.
    SettingsBindings& bindings() { return m_bindings; }

    bool isViewLoaded() const { return m_view != nullptr; }
    QWidget* view();
    QSize preferredContentSize() const { return m_preferredContentSize; }

signals:
    void preferredContentSizeChanged(QSize size);

protected:
    // The page's view, made once.
    virtual QWidget* loadView() = 0;

    Settings& settings() const;
    SettingsHost& host() const;
    SettingsWindowController& windowController() const { return m_window; }

private:
    SettingsWindowController& m_window;
    SettingsBindings m_bindings;
    QWidget* m_view = nullptr;
    QSize m_preferredContentSize;
};

} // namespace vorlix
