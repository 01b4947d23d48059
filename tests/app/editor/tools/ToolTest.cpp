/*
 * Checks the tool table's lookups and derived facts: single-letter keys and raw names that map
 * back to their tool exactly, which annotation kind each tool draws, display texts, icons, the
 * tools that work on panels alone, and the tools that return to select when idle. Each check walks
 * allTools(), so adding a tool is enough for it to be covered.
 */
#include "app/editor/tools/Tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

using namespace vorlix;

TEST(Tool, KeysAndNamesAreFoundOnlyExactly)
{
    for (Tool tool : allTools()) {
        SCOPED_TRACE(rawValue(tool).toStdString());
        // Every key is one lowercase ASCII letter.
        EXPECT_TRUE(key(tool) >= 'a' && key(tool) <= 'z');
        EXPECT_EQ(toolRow(tool).tool, tool);
        // Key and raw name must both map back to the same tool.
        EXPECT_EQ(toolForKey(key(tool)), tool);
        EXPECT_EQ(toolNamed(rawValue(tool)), tool);
    }
    EXPECT_EQ(toolForKey('v'), Tool::select);
    EXPECT_EQ(toolForKey('e'), Tool::ocr);
    // Lookup is case-sensitive: 'v' finds select but 'V' finds nothing.
    EXPECT_FALSE(toolForKey('V'));
    EXPECT_FALSE(toolForKey('y'));
    EXPECT_EQ(toolNamed("colorPicker"), Tool::colorPicker);
    // Raw names match exactly, so a capitalised "Select" is not found.
    EXPECT_FALSE(toolNamed("Select"));
}

// Each kind is drawn by one tool of its own, but blur, which the pixelate tool's style
// chooses; the tools that draw nothing are listed.
TEST(Tool, DrawingToolsCoverEveryKindButBlurOnce)
{
    std::map<AnnotationKind, Tool> drawnBy;
    std::set<Tool> drawingNothing;
    for (Tool tool : allTools()) {
        if (const std::optional<AnnotationKind> kind = annotationKind(tool)) {
            // emplace leaves the map alone when the kind is already present; first is then false
            // and other points at the tool that claimed it earlier.
            const auto [other, first] = drawnBy.emplace(*kind, tool);
            EXPECT_TRUE(first) << testing::PrintToString(*kind) << ": drawn by " << testing::PrintToString(tool)
                               << " and by " << testing::PrintToString(other->second);
        } else {
            drawingNothing.insert(tool);
        }
    }
    for (const AnnotationKind kind : allCases<AnnotationKind>())
        EXPECT_EQ(drawnBy.contains(kind), kind != AnnotationKind::blur)
            << testing::PrintToString(kind)
            << (drawnBy.contains(kind) ? ": drawn by a tool, yet only the pixelate tool's style chooses it"
                                       : ": no tool draws it; give it one, a row in src/app/editor/tools/Tool.h");
    // Every tool expected to draw no kind; the loop below checks this set in both directions.
    const std::set<Tool> listed{Tool::select,   Tool::colorPicker, Tool::ruler, Tool::crop,
                                Tool::cutStrip, Tool::cutOut,      Tool::ocr};
    for (const Tool tool : allTools())
        EXPECT_EQ(drawingNothing.contains(tool), listed.contains(tool))
            << testing::PrintToString(tool)
            << (listed.contains(tool) ? ": listed here as drawing nothing, yet its row draws a kind"
                                      : ": draws no kind; its row in src/app/editor/tools/Tool.h names none (list it "
                                        "here if it should)");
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
        // Compares icon addresses, so two tools sharing one Icon object fail even if the drawings
        // look alike.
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
    // Exactly these four tools report working on panels alone.
    EXPECT_EQ(onPanels, (std::set{Tool::pixelate, Tool::spotlight, Tool::lens, Tool::cutStrip}));
}

TEST(Tool, OnlyTheDrawingToolsReturnToSelectWhenIdle)
{
    for (Tool tool : allTools()) {
        SCOPED_TRACE(rawValue(tool).toStdString());
        // returnsWhenIdle must be true exactly for the tools that draw a kind.
        EXPECT_EQ(toolRow(tool).returnsWhenIdle, annotationKind(tool).has_value());
    }
}
