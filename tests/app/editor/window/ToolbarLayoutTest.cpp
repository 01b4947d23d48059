// Which tools the toolbar row shows and which go to "Altri", for windows of many widths,
// with and without labels.

#include "app/editor/window/ToolbarLayout.h"

#include "ToolbarTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace vorlix;
using vorlix::test::toolbarToolsFrom;

namespace {

// The row without labels: every button 40 wide (41 with the stack's spacing), the
// information area 117 with the colour indicator and 61 without, six action buttons on
// their background 263 (48 for "Azioni" alone).
ToolbarMetrics unlabelledRow()
{
    ToolbarMetrics m;
    m.toolWidths.fill(41);
    m.separatorWidths = {10, 10, 10};
    m.moreButtonWidth = 41;
    m.barOrigin = 92;
    m.infoWidth = 117;
    m.infoWidthWithoutColor = 61;
    m.actionWidths.fill(41);
    m.actionsMenuWidth = 41;
    return m;
}

// With labels measured at 6 points a character, so that widths differ from tool to tool.
ToolbarMetrics labelledRow()
{
    ToolbarMetrics m = unlabelledRow();
    const auto tools = toolbarTools();
    for (std::size_t i = 0; i < tools.size(); ++i)
        m.toolWidths[i] = toolButtonSize(true, 6.0 * toolbarLabel(tools[i]).size()).width() + 1;
    m.moreButtonWidth = toolButtonSize(true, 6.0 * 5).width() + 1;
    for (double& action : m.actionWidths)
        action = toolButtonSize(true, 6.0 * 8).width() + 1;
    m.actionsMenuWidth = toolButtonSize(true, 6.0 * 6).width() + 1;
    m.showsLabels = true;
    return m;
}

// The room the shown tools take in the tool area: their widths, the separator in front of
// each group they show but the first, and "Altri" when any tool is hidden.
double roomTaken(const ToolbarMetrics& m, std::size_t hidden)
{
    const auto tools = toolbarTools();
    double room = hidden == 0 ? 0 : m.moreButtonWidth;
    for (std::size_t i = 0; i + hidden < tools.size(); ++i) {
        const auto group = std::size_t(toolRow(tools[i]).group);
        if (i > 0 && toolRow(tools[i - 1]).group != toolRow(tools[i]).group)
            room += m.separatorWidths[group - 1];
        room += m.toolWidths[i];
    }
    return room;
}

const std::pair<const char*, ToolbarMetrics> rows[] = {{"without labels", unlabelledRow()},
                                                       {"with labels", labelledRow()}};

} // namespace

TEST(ToolbarLayout, GroupsAndLabels)
{
    const auto tools = toolbarTools();
    ASSERT_EQ(tools.size(), toolCount);
    std::vector<Tool> sorted(tools.begin(), tools.end());
    std::ranges::sort(sorted);
    EXPECT_TRUE(std::ranges::adjacent_find(sorted) == sorted.end()) << "a tool appears twice";
    EXPECT_EQ(toolGroups().back().tools.front(), Tool::crop);
    EXPECT_EQ(tools.back(), Tool::ruler);
    EXPECT_EQ(toolGroups()[3].name, QStringLiteral("Utilità"));
    EXPECT_EQ(toolbarLabel(Tool::select), QStringLiteral("Mano"));
    EXPECT_EQ(toolbarLabel(Tool::arrow), title(Tool::arrow));
    EXPECT_EQ(toolbarToolTip(Tool::arrow), QStringLiteral("Freccia (A)"));
    EXPECT_EQ(toolButtonSize(false, 200), QSizeF(40, 36));
    EXPECT_EQ(toolButtonSize(true, 17.2), QSizeF(42, 48)); // "OCR": narrower than 42 - 8
    EXPECT_EQ(toolButtonSize(true, 40.3), QSizeF(49, 48));
}

// At every width the shown tools and "Altri" fit in the room the window leaves them and
// one tool more would not; the colour indicator gives way only where fewer than four tools
// would show beside it. The window's width and the tools' room convert both ways.
TEST(ToolbarLayout, TheShownToolsFitAndOneMoreWouldNot)
{
    for (const auto& [name, m] : rows) {
        SCOPED_TRACE(name);
        for (double w = 300; w <= 2000; w += 0.5) {
            const ToolbarFit fit = fitToolbar(m, w);
            const double room = m.toolsWidth(w, fit.colorShown);
            if (w >= m.minimumWidth()) {
                ASSERT_LE(roomTaken(m, fit.hiddenTools.size()), room) << w;
            }
            if (!fit.hiddenTools.empty()) {
                ASSERT_GT(roomTaken(m, fit.hiddenTools.size() - 1), room) << w;
            }
            const std::size_t besideColour = toolCount - m.toolsToHide(m.toolsWidth(w, true)).size();
            ASSERT_EQ(fit.colorShown, besideColour >= 4) << w;
        }
        const double wide = m.windowWidth(m.allToolsWidth(), true);
        EXPECT_TRUE(fitToolbar(m, wide).hiddenTools.empty());
        EXPECT_FALSE(fitToolbar(m, wide - 0.5).hiddenTools.empty());
        EXPECT_EQ(fitToolbar(m, m.minimumWidth()),
                  (ToolbarFit{toolbarToolsFrom(4), false, barActionCount, m.showsLabels}));
        EXPECT_LT(toolCount - fitToolbar(m, m.minimumWidth() - 1).hiddenTools.size(), 4u);
        for (const bool colour : {true, false})
            for (const double tools : {0.0, 120.5, m.allToolsWidth()})
                EXPECT_DOUBLE_EQ(m.toolsWidth(m.windowWidth(tools, colour), colour), tools);
    }
}

// At any width the hidden tools are a tail of the toolbar order, shrink as the window
// grows, and never swallow the first four above the minimum width. (Where the colour
// indicator comes back, a wider window shows one or two tools fewer than a narrower one
// without it.)
TEST(ToolbarLayout, NeverLosesATool)
{
    for (const auto& [name, m] : rows) {
        SCOPED_TRACE(name);
        std::size_t previous = toolCount;
        bool colorShown = false;
        for (double w = 300; w <= 1800; w += 0.5) {
            const ToolbarFit fit = fitToolbar(m, w);
            ASSERT_EQ(fit.hiddenTools, toolbarToolsFrom(toolCount - fit.hiddenTools.size())) << w;
            if (fit.colorShown == colorShown) {
                ASSERT_LE(fit.hiddenTools.size(), previous) << w;
            }
            colorShown = fit.colorShown;
            if (w >= m.minimumWidth()) {
                ASSERT_GE(toolCount - fit.hiddenTools.size(), 4u) << w;
            }
            previous = fit.hiddenTools.size();
        }
        EXPECT_TRUE(fitToolbar(m, m.windowWidth(m.allToolsWidth(), true)).hiddenTools.empty());
    }
}

// A group's separator is paid with its first shown tool, once.
TEST(ToolbarLayout, SeparatorPaidOnce)
{
    const auto tools = toolbarTools();
    for (const auto& [name, m] : rows) {
        SCOPED_TRACE(name);
        double ahead = m.moreButtonWidth;
        for (std::size_t i = 0; i < tools.size(); ++i) {
            const bool starts = i > 0 && toolRow(tools[i - 1]).group != toolRow(tools[i]).group;
            const double separator = starts ? m.separatorWidths[std::size_t(toolRow(tools[i]).group) - 1] : 0;
            if (starts) {
                SCOPED_TRACE(groupTitle(toolRow(tools[i]).group).toStdString());
                const double withFirst = ahead + separator + m.toolWidths[i];
                EXPECT_EQ(m.toolsToHide(withFirst - 0.5), toolbarToolsFrom(i));
                EXPECT_EQ(m.toolsToHide(withFirst), toolbarToolsFrom(i + 1));
                if (i + 1 < tools.size() && toolRow(tools[i + 1]).group == toolRow(tools[i]).group) {
                    EXPECT_EQ(m.toolsToHide(withFirst + m.toolWidths[i + 1]),
                              toolbarToolsFrom(std::min(i + 2, tools.size())));
                }
            }
            ahead += separator + m.toolWidths[i];
        }
    }
}

// Narrower than the minimum width, as only a tiling window manager makes a window, the
// labels give way to pictures, then the tools fold into "Altri" down to none, then the
// actions into "Azioni" from the last; each step only where the richer row does not fit,
// and what shows always fits, down to "Altri", the zoom and "Azioni" alone.
TEST(ToolbarLayout, BelowTheMinimumLabelsThenToolsThenActionsGiveWay)
{
    const ToolbarMetrics labelled = labelledRow();
    const ToolbarMetrics unlabelled = unlabelledRow();
    ASSERT_EQ(unlabelled.actionsWidth(0), 48);
    ASSERT_EQ(unlabelled.actionsWidth(1), 48 + 41 + 10);
    const double poorest = unlabelled.windowWidth(unlabelled.moreButtonWidth, false, 0);
    std::size_t actionsBefore = 0;
    for (double w = 100; w <= 2000; w += 0.5) {
        SCOPED_TRACE(w);
        const ToolbarFit fit = fitToolbar(labelled, unlabelled, w);
        const ToolbarMetrics& m = fit.showsLabels ? labelled : unlabelled;
        ASSERT_EQ(fit.showsLabels, w >= labelled.minimumWidth());
        ASSERT_EQ(fit.hiddenTools, toolbarToolsFrom(toolCount - fit.hiddenTools.size()));
        const double taken = m.windowWidth(roomTaken(m, fit.hiddenTools.size()), fit.colorShown, fit.actionsShown);
        if (w >= poorest) {
            ASSERT_LE(taken, w) << "the bar is wider than its window";
        }
        if (fit.actionsShown < barActionCount) {
            ASSERT_EQ(fit.hiddenTools.size(), toolCount) << "actions fold once every tool has";
            ASSERT_FALSE(fit.colorShown);
            if (w >= poorest) {
                ASSERT_GT(m.windowWidth(m.moreButtonWidth, false, fit.actionsShown + 1), w)
                    << "one action more would have fitted";
            }
        }
        ASSERT_GE(fit.actionsShown, actionsBefore) << "a wider window shows no fewer actions";
        actionsBefore = fit.actionsShown;
    }
    EXPECT_EQ(fitToolbar(labelled, unlabelled, poorest).actionsShown, 0u);
    EXPECT_EQ(fitToolbar(labelled, unlabelled, unlabelled.minimumWidth()),
              (ToolbarFit{toolbarToolsFrom(4), false, barActionCount, false}));
}

TEST(ToolbarLayout, ZoomText)
{
    for (const auto& [m, text] :
         {std::pair{1.0, "100%"}, {1.25, "125%"}, {1.0 / 3, "33%"}, {8.0, "800%"}, {0.05, "5%"}}) {
        SCOPED_TRACE(m);
        EXPECT_EQ(zoomText(m), QString::fromUtf8(text));
    }
}
