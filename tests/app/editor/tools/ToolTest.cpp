#include "app/editor/tools/Tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

using namespace vorlix;

TEST(Tool, KeysAndNamesAreFoundOnlyExactly)
{
    for (Tool tool : allTools()) {
        SCOPED_TRACE(rawValue(tool).toStdString());
        EXPECT_TRUE(key(tool) >= 'a' && key(tool) <= 'z');
        EXPECT_EQ(toolRow(tool).tool, tool);
        EXPECT_EQ(toolForKey(key(tool)), tool);
        EXPECT_EQ(toolNamed(rawValue(tool)), tool);
    }
    EXPECT_EQ(toolForKey('v'), Tool::select);
    EXPECT_EQ(toolForKey('e'), Tool::ocr);
    EXPECT_FALSE(toolForKey('V'));
    EXPECT_FALSE(toolForKey('y'));
    EXPECT_EQ(toolNamed("colorPicker"), Tool::colorPicker);
    EXPECT_FALSE(toolNamed("Select"));
}

TEST(Tool, DrawingToolsCoverEveryKindButBlurOnce)
{
    std::set<AnnotationKind> kinds;
    std::set<Tool> drawingNothing;
    for (Tool tool : allTools()) {
        if (const std::optional<AnnotationKind> kind = annotationKind(tool))
            EXPECT_TRUE(kinds.insert(*kind).second);
        else
            drawingNothing.insert(tool);
    }
    EXPECT_EQ(kinds.size(), annotationKindCount - 1);
    EXPECT_FALSE(kinds.contains(AnnotationKind::blur));
    EXPECT_EQ(drawingNothing, (std::set{Tool::select, Tool::colorPicker, Tool::ruler, Tool::crop, Tool::cutStrip,
                                        Tool::cutOut, Tool::ocr}));
}

TEST(Tool, TextsFollowTheRows)
{
    EXPECT_EQ(title(Tool::select), "Mano (seleziona e sposta)");
    EXPECT_EQ(toolbarLabel(Tool::select), "Mano");
    EXPECT_EQ(toolbarLabel(Tool::arrow), "Freccia");
    EXPECT_EQ(toolbarToolTip(Tool::arrow), "Freccia (A)");
    EXPECT_EQ(menuTitle(Tool::colorPicker), "Contagocce\tI");
    EXPECT_EQ(groupTitle(ToolGroup::utility), "Utilità");
}

TEST(Tool, EachToolHasAPictureOfItsOwnAndSelectTheHand)
{
    std::set<const Icon*> drawings;
    for (Tool tool : allTools()) {
        SCOPED_TRACE(rawValue(tool).toStdString());
        EXPECT_TRUE(drawings.insert(&icon(tool)).second);
    }
    EXPECT_EQ(&icon(Tool::select), &drawing(Picture::hand));
}

TEST(Tool, OnlyStripsAndFiltersWorkOnPanelsAlone)
{
    std::set<Tool> onPanels;
    for (Tool tool : allTools())
        if (worksOnPanels(tool))
            onPanels.insert(tool);
    EXPECT_EQ(onPanels, (std::set{Tool::pixelate, Tool::spotlight, Tool::lens, Tool::cutStrip}));
}

TEST(Tool, OnlyTheDrawingToolsReturnToSelectWhenIdle)
{
    for (Tool tool : allTools()) {
        SCOPED_TRACE(rawValue(tool).toStdString());
        EXPECT_EQ(toolRow(tool).returnsWhenIdle, annotationKind(tool).has_value());
    }
}
