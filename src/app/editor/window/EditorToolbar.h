#pragma once
// The editor window's top bar, one widget the window puts into its tool bar: the tool
// buttons in four groups, the overflow button "Altri" for the tools that do not fit, the
// colour and zoom indicators, and six action buttons on a tinted background. A window
// narrower than the bar's minimum, which only a tiling window manager makes, gets the
// buttons without labels, and then "Azioni" for the actions that do not fit either.
//
// The bar reports through callbacks that its owner sets, and is told the current tool,
// the colour under the pointer and the zoom. Choosing a tool never changes `activeTool`
// by itself: the owner makes the tool current and sets `activeTool` back. Widths are in
// logical pixels.

#include "app/editor/window/ToolbarLayout.h"
#include "core/model/Color.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QMenu;

namespace vorlix {

class BarIndicator;
class ColorIndicator;
class DragButton;
class EditorControlsOwner;
class Settings;
class ToolButton;
class ValueIndicator;

namespace Pasteboard {
class Clipboard;
}

class EditorToolbar : public QWidget {
public:
    // `settings` gives the initial label state and, with the colour menu, the palette; the
    // colour menu copies to `clipboard`. Both outlive the bar.
    EditorToolbar(Settings& settings, Pasteboard::Clipboard& clipboard, QWidget* parent = nullptr);
    ~EditorToolbar() override;

    // Whom the buttons and menus of the bar ask; without one they do nothing.
    void setOwner(EditorControlsOwner* owner) { m_owner = owner; }

    Tool activeTool() const { return m_activeTool; }
    void setActiveTool(Tool tool);

    // Every button of the bar in creation order: the tools group by group, "Altri", the
    // six action buttons, then "Azioni".
    const std::vector<ToolButton*>& allButtons() const { return m_allButtons; }
    ToolButton* toolButton(Tool tool) const { return m_toolButtons.at(tool); }
    ToolButton* moreButton() const { return m_moreButton; }
    ToolButton* shareButton() const { return m_shareButton; }
    ToolButton* actionButton(BarAction action) const { return m_actionButtons[std::size_t(action)]; }
    // The button of the menu of the actions that do not fit, "Azioni"; shown only then.
    ToolButton* actionsMenuButton() const { return m_actionsMenuButton; }
    ColorIndicator* colorIndicator() const { return m_colorInfo; }
    ValueIndicator* zoomIndicator() const { return m_zoomLabel; }

    // Shows or hides every button's label, as the setting asks, and resizes the buttons. A
    // window too narrow for the bar with labels shows pictures only (fitTools).
    void setShowsLabels(bool shows);

    // The widths of the bar's parts with the labels the setting asks for, or as `labels`
    // says.
    ToolbarMetrics metrics() const;
    ToolbarMetrics metrics(bool labels) const;
    double windowWidth(double toolsWidth) const;
    double toolsWidth(double windowWidth) const;
    double allToolsWidth() const;
    double minimumWidth() const;
    // Lays the row out for a window `windowWidth` wide: which tools go to "Altri", whether
    // the colour indicator and the labels stay, and, in a window narrower than the bar's
    // minimum, which actions go to "Azioni".
    void fitTools(double windowWidth);
    const std::vector<Tool>& hiddenTools() const { return m_hiddenTools; }
    // How many actions, the first ones in bar order, show as buttons.
    std::size_t actionsShown() const { return m_actionsShown; }

    // The overflow menu of the hidden tools, one submenu per group; made anew each time.
    std::unique_ptr<QMenu> makeOverflowMenu();
    // The colour menu for `color`: its hex, rgb and oklch codes to copy, and "Metti nella
    // palette" with one item per palette slot, which stores the colour there.
    std::unique_ptr<QMenu> makeColorMenu(const RGBAColor& color);
    // The zoom menu: "Adatta alla finestra", then 25 … 400 %.
    std::unique_ptr<QMenu> makeZoomMenu();
    // The menu of the actions that do not fit, in bar order; "Trascina" is dragged out of
    // it, the others are chosen. Made anew each time.
    std::unique_ptr<QMenu> makeActionsMenu();

    // The colour indicator's swatch and caption (the hex code, or "Colore").
    void showColor(const std::optional<RGBAColor>& color);
    // "125%".
    void showZoom(double magnification);

private:
    ToolButton* addButton(ToolButton* button);
    QWidget* makeTools();
    QWidget* makeInfo();
    QWidget* makeActions();
    void syncActiveTool();
    void showLabels(bool shows);
    void runAction(BarAction action, QWidget* anchor);
    std::optional<std::pair<QByteArray, QString>> imageFile() const;
    void popUp(std::unique_ptr<QMenu> menu, QWidget* anchor, int gap);
    void colorPressed();
    double barOrigin() const;

    Settings& m_settings;
    Pasteboard::Clipboard& m_clipboard;
    EditorControlsOwner* m_owner = nullptr;
    Tool m_activeTool = Tool::select;
    std::map<Tool, ToolButton*> m_toolButtons;
    std::vector<ToolButton*> m_allButtons;
    std::vector<QWidget*> m_groupViews;
    std::map<int, QWidget*> m_separators;
    ToolButton* m_moreButton = nullptr;
    DragButton* m_dragButton = nullptr;
    ToolButton* m_shareButton = nullptr;
    std::array<ToolButton*, barActionCount> m_actionButtons{};
    QWidget* m_actionsSeparator = nullptr;
    ToolButton* m_actionsMenuButton = nullptr;
    std::size_t m_actionsShown = barActionCount;
    bool m_labelsWanted = true;
    ColorIndicator* m_colorInfo = nullptr;
    ValueIndicator* m_zoomLabel = nullptr;
    QWidget* m_infoView = nullptr;
    QWidget* m_actionsView = nullptr;
    std::vector<Tool> m_hiddenTools;
    // The items of the overflow menu made last, which goes when it closes.
    std::map<Tool, QPointer<QAction>> m_toolMenuItems;
    QPointer<QMenu> m_openMenu;
};

} // namespace vorlix
