#pragma once
// The application's pop-up menus as a person sees them: the one shown now, and closing
// whatever is shown.

#include <QApplication>
#include <QMenu>

namespace vorlix::test {

// The menu popped up last, while it is shown.
inline QMenu* shownMenu()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            return menu;
    return nullptr;
}

inline void closeMenus()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            menu->close();
    QCoreApplication::processEvents();
}

} // namespace vorlix::test
