#include "app/editor/window/ToolbarLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vorlix {

std::span<const ToolbarGroup> toolGroups()
{
    static const std::vector<ToolbarGroup> groups = [] {
        std::vector<ToolbarGroup> all;
        for (const ToolRow& row : toolRows()) {
            while (all.size() <= std::size_t(row.group))
                all.push_back({groupTitle(ToolGroup(all.size())), {}});
            all.back().tools.push_back(row.tool);
        }
        return all;
    }();
    return groups;
}

std::span<const Tool> toolbarTools()
{
    static constexpr std::array<Tool, toolCount> tools = [] {
        std::array<Tool, toolCount> all{};
        std::ranges::transform(toolRows(), all.begin(), &ToolRow::tool);
        return all;
    }();
    return tools;
}

QSizeF toolButtonSize(bool showsLabel, double labelWidth)
{
    if (!showsLabel)
        return {40, 36};
    return {std::max(std::ceil(labelWidth) + 8, 42.0), 48};
}

double ToolbarMetrics::actionsWidth(std::size_t shown) const
{
    shown = std::min(shown, barActionCount);
    // The insets of 4, less the spacing the last part does not have.
    double width = 4 + 4 - 1;
    for (std::size_t i = 0; i < shown; ++i)
        width += actionWidths[i];
    if (shown > 0)
        width += actionsSeparatorWidth;
    if (shown < barActionCount)
        width += actionsMenuWidth;
    return width;
}

// The bar's right part (information and action areas, their 6-point gap and 2 of slack)
// and the margins: the bar starts at the bar origin and ends 12 from the window's right
// edge, less the action area's 9-point overhang.
double ToolbarMetrics::windowWidth(double tools, bool colorShown, std::size_t actionsShown) const
{
    const double info = colorShown ? infoWidth : infoWidthWithoutColor;
    return tools + barOrigin + (info + actionsWidth(actionsShown) + 6 + 2) - 9 + 12;
}

double ToolbarMetrics::toolsWidth(double window, bool colorShown, std::size_t actionsShown) const
{
    const double info = colorShown ? infoWidth : infoWidthWithoutColor;
    return window - barOrigin - 12 + 9 - (info + actionsWidth(actionsShown) + 6 + 2);
}

double ToolbarMetrics::allToolsWidth() const
{
    return std::accumulate(separatorWidths.begin(), separatorWidths.end(), 0.0) +
           std::accumulate(toolWidths.begin(), toolWidths.end(), 0.0);
}

std::vector<Tool> ToolbarMetrics::toolsToHide(double available) const
{
    if (available >= allToolsWidth())
        return {};
    const double budget = available - moreButtonWidth;
    const auto tools = toolbarTools();
    std::vector<Tool> hidden;
    std::array<bool, toolGroupCount> groupShown{};
    double used = 0;
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const int group = int(toolRow(tools[i]).group);
        if (!hidden.empty()) {
            hidden.push_back(tools[i]);
            continue;
        }
        // A group's separator is paid once, with its first shown tool.
        const double separator = (group == 0 || groupShown[group]) ? 0 : separatorWidths[group - 1];
        if (used + separator + toolWidths[i] <= budget) {
            used += separator + toolWidths[i];
            groupShown[group] = true;
        } else {
            hidden.push_back(tools[i]);
        }
    }
    return hidden;
}

double ToolbarMetrics::minimumWidth() const
{
    const double fourTools = toolWidths[0] + toolWidths[1] + toolWidths[2] + toolWidths[3];
    return std::ceil(windowWidth(fourTools + moreButtonWidth, false));
}

ToolbarFit fitToolbar(const ToolbarMetrics& metrics, double windowWidth)
{
    const auto fit = [&](bool colorShown) {
        return ToolbarFit{metrics.toolsToHide(metrics.toolsWidth(windowWidth, colorShown)), colorShown, barActionCount,
                          metrics.showsLabels};
    };
    if (ToolbarFit shown = fit(true); toolCount - shown.hiddenTools.size() >= 4)
        return shown;
    ToolbarFit shown = fit(false);
    // Narrower than the minimum: once "Altri" alone does not fit beside the actions, they
    // fold from the last, the tools all staying in "Altri".
    while (shown.actionsShown > 0 &&
           metrics.toolsWidth(windowWidth, false, shown.actionsShown) < metrics.moreButtonWidth) {
        shown.hiddenTools.assign(toolbarTools().begin(), toolbarTools().end());
        --shown.actionsShown;
    }
    return shown;
}

ToolbarFit fitToolbar(const ToolbarMetrics& wanted, const ToolbarMetrics& unlabelled, double windowWidth)
{
    return fitToolbar(windowWidth >= wanted.minimumWidth() ? wanted : unlabelled, windowWidth);
}

QString zoomText(double magnification) { return QString::number(std::llround(magnification * 100)) + QLatin1Char('%'); }

} // namespace vorlix
