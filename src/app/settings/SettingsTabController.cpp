/*
 * Runs one tab of the settings window: its page is made once, on first need, into an otherwise
 * empty layout, and each time the tab is about to show, the bindings and the tab's own state
 * reload before the page is measured again.
 */
#include "app/settings/SettingsTabController.h"

#include "app/settings/SettingsWindowController.h"

#include <QVBoxLayout>

namespace vorlix {

SettingsTabController::SettingsTabController(SettingsWindowController& window)
    : m_window(window), m_bindings(window.settings())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

QWidget* SettingsTabController::view()
{
    if (!m_view) {
        m_view = loadView();
        layout()->addWidget(m_view);
    }
    return m_view;
}

void SettingsTabController::viewWillAppear()
{
    view();
    m_bindings.reload();
    reload();
    refit();
}

void SettingsTabController::refit()
{
    QWidget* page = view();
    page->updateGeometry();
    if (QLayout* own = page->layout())
        own->activate();
    const QSize size = m_window.pageSize(page->sizeHint());
    // An unchanged size is not signalled again.
    if (size == m_preferredContentSize)
        return;
    m_preferredContentSize = size;
    emit preferredContentSizeChanged(size);
}

Settings& SettingsTabController::settings() const { return m_window.settings(); }

SettingsHost& SettingsTabController::host() const { return m_window.host(); }

} // namespace vorlix
