#pragma once
// The arithmetic of the editor toolbar's row: the tool groups in bar order (from the
// tools' rows), the size of a tool button, and which tools fit into a window of a given width
// and which go to the overflow menu "Altri". Widths are in logical pixels (points); a
// `ToolbarMetrics` holds the measured widths of the bar's parts, so the rule can be
// worked out (and tested) without widgets.

#include "app/editor/tools/Tool.h"
#include "core/model/EnumerationTable.h"

#include <QSizeF>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vorlix {

struct ToolbarGroup {
    QString name; // the overflow menu's submenu title
    std::vector<Tool> tools;
    bool operator==(const ToolbarGroup&) const = default;
};

// "Disegno", "Marcatura", "Effetti", "Utilità", in bar order.
std::span<const ToolbarGroup> toolGroups();
// The groups concatenated: the 21 tools in bar order (not the declaration order of Tool).
std::span<const Tool> toolbarTools();

// A bar button's size: 40 × 36 without label; with one, max(ceil(label width) + 8, 42) × 48.
QSizeF toolButtonSize(bool showsLabel, double labelWidth);

// The action buttons at the bar's right end, in bar order: "Aggiungi", a separator, then
// "Copia" … "Esporta".
enum class BarAction : std::uint8_t { add, copy, drag, share, pin, export_ };
inline constexpr std::size_t barActionCount = enumeratorCount<BarAction>();

struct ToolbarMetrics {
    // Each tool's width in toolbar order: its button's width + 1 (the stack's spacing).
    std::array<double, toolCount> toolWidths{};
    // The separator in front of each group but the first: its width + 1.
    std::array<double, toolGroupCount - 1> separatorWidths{10, 10, 10};
    double moreButtonWidth = 45; // the overflow button's width + 1
    double barOrigin = 0;        // the bar's x in the window
    double infoWidth = 0;        // the information area with the colour indicator shown
    double infoWidthWithoutColor = 0;
    // Each action button's width + 1, in bar order, the separator's after the first, and
    // the button's of the menu the actions fold into.
    std::array<double, barActionCount> actionWidths{};
    double actionsSeparatorWidth = 10;
    double actionsMenuWidth = 41;
    bool showsLabels = false; // what the widths were measured with

    bool operator==(const ToolbarMetrics&) const = default;

    // The action area showing the first `shown` actions, the others folded into its menu:
    // its insets of 4, the buttons 1 apart and the separator after the first.
    double actionsWidth(std::size_t shown = barActionCount) const;
    // The window width that gives `toolsWidth` to the tool area, and its inverse.
    double windowWidth(double toolsWidth, bool colorShown, std::size_t actionsShown = barActionCount) const;
    double toolsWidth(double windowWidth, bool colorShown, std::size_t actionsShown = barActionCount) const;
    // The tool area's width that shows every tool.
    double allToolsWidth() const;
    // The tools that do not fit into `available`, in toolbar order: always a tail of it.
    std::vector<Tool> toolsToHide(double available) const;
    // The narrowest window that shows the first four tools and the overflow button
    // (without the colour indicator) beside every action, rounded up to a whole point.
    double minimumWidth() const;
};

struct ToolbarFit {
    std::vector<Tool> hiddenTools; // in toolbar order
    bool colorShown = true;
    std::size_t actionsShown = barActionCount; // the first ones in bar order; the rest in the menu
    bool showsLabels = false;
    bool operator==(const ToolbarFit&) const = default;
};

// The row for a window `windowWidth` wide, the bar measured as `metrics`. From the
// minimum width up, tools go to "Altri" from the end of the bar, and the colour indicator
// goes before fewer than four tools would remain. A narrower window, which only a
// tiling window manager makes, folds the tools further, down to "Altri" alone, and then the
// actions from the last into their menu, down to the menu alone.
ToolbarFit fitToolbar(const ToolbarMetrics& metrics, double windowWidth);
// The same for a bar measured as it is wanted and without labels: below the minimum
// width of the wanted one the labels give way to pictures before anything else folds.
ToolbarFit fitToolbar(const ToolbarMetrics& wanted, const ToolbarMetrics& unlabelled, double windowWidth);

// The zoom menu: "Adatta alla finestra" (no value: fit to the window), then the
// percentages 25 … 400.
inline constexpr std::array<int, 8> zoomMenuPercentages{25, 50, 75, 100, 150, 200, 300, 400};
// "125%": the magnification × 100, rounded.
QString zoomText(double magnification);

} // namespace vorlix
