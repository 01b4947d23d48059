#pragma once
// What a person would see wrong in an editor window's top bar as it shows now: a control
// outside the window or over another, a tool or an action reached neither by its button
// nor by its menu ("Altri", "Azioni"). One line per fault.

#include "app/editor/window/BarIndicator.h"
#include "app/editor/window/EditorToolbar.h"
#include "app/editor/window/EditorWindow.h"
#include "app/editor/window/ToolButton.h"

#include <QMenu>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace vorlix::test {

// Where `widget` lies in `window`.
inline QRect placeIn(const QWidget& widget, const QWidget& window)
{
    return {widget.mapTo(&window, QPoint()), widget.size()};
}

// The faults of the bar as `window` shows it now: a control outside the window or over
// another, a tool or an action reachable neither by its button nor by its menu.
inline QStringList barFaults(EditorWindow& window)
{
    EditorToolbar& bar = window.toolbar();
    QStringList faults;
    std::vector<std::pair<QString, QRect>> controls;
    for (const QWidget* control : bar.findChildren<QWidget*>()) {
        const bool isControl = dynamic_cast<const ToolButton*>(control) || dynamic_cast<const BarIndicator*>(control);
        if (isControl && control->isVisibleTo(&window))
            controls.emplace_back(control->accessibleName(), placeIn(*control, window));
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const auto& [name, place] = controls[i];
        if (place.left() < 0 || place.right() >= window.width())
            faults << QStringLiteral("%1 at %2…%3 lies outside").arg(name).arg(place.left()).arg(place.right());
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            if (place.intersects(controls[j].second))
                faults << QStringLiteral("%1 and %2 overlap").arg(name, controls[j].first);
    }
    const std::unique_ptr<QMenu> overflow = bar.makeOverflowMenu();
    QStringList inOverflow;
    for (const QAction* group : overflow->actions())
        for (const QAction* tool : group->menu()->actions())
            inOverflow << tool->data().toString();
    for (const Tool tool : toolbarTools())
        if (!bar.toolButton(tool)->isVisibleTo(&window) &&
            !(bar.moreButton()->isVisibleTo(&window) && inOverflow.contains(rawValue(tool))))
            faults << title(tool) + QStringLiteral(" cannot be reached");
    const std::unique_ptr<QMenu> actions = bar.makeActionsMenu();
    QStringList inActions;
    for (const QAction* action : actions->actions())
        inActions << action->text();
    for (const BarAction action : allEnumerators<BarAction>()) {
        const ToolButton* button = bar.actionButton(action);
        if (!button->isVisibleTo(&window) &&
            !(bar.actionsMenuButton()->isVisibleTo(&window) && inActions.contains(button->title())))
            faults << button->title() + QStringLiteral(" cannot be reached");
    }
    return faults;
}

} // namespace vorlix::test
