// The crop session as a value: which panel it opens on, how the pointer shapes its
// rectangle, how it follows its panel, and its one undo step; no widget.

#include "app/editor/canvas/sessions/CropSession.h"

#include "core/document/PanelRecrop.h"
#include "core/model/PanelGeometry.h"

#include "support/ModelBuilders.h"

#include <gtest/gtest.h>

using namespace vorlix;
using namespace Qt::StringLiterals;
using test::uuid;

namespace {

// Two panels of 300 x 200 pixels at one pixel a point, the second below the first, the
// first cropped to (50, 40, 100, 80).
DocumentModel twoPanels()
{
    DocumentModel model;
    for (int i = 0; i < 2; ++i) {
        Panel panel;
        panel.id = uuid(1 + i);
        panel.imageID = uuid(10 + i);
        panel.pixelSize = {300, 200};
        // The second panel starts at y 300, so with 200-pixel heights there is an empty gap from y
        // 200 to 300 between them.
        panel.origin = {0, 300.0 * i};
        model.panels.push_back(panel);
    }
    model.panels[0] = recropped(model.panels[0], Rect(50, 40, 100, 80));
    return model;
}

// Stands in for the canvas's pixel-per-point lookup: one pixel per point wherever it is asked.
double onePixelAPoint(Point) { return 1; }

TEST(CropSession, OpensOnThePanelUnderThePointerElseTheFirst)
{
    const DocumentModel model = twoPanels();
    struct Case {
        const char* name;
        std::optional<Point> pointer;
        QUuid panel;
    };
    // (100, 400) lies inside the second panel (y 300 to 500); (100, 260) lies in the gap, so the
    // first panel is chosen, as it is with no pointer.
    const Case cases[] = {
        {"over the second", Point{100, 400}, uuid(2)},
        {"between the panels", Point{100, 260}, uuid(1)},
        {"no pointer", std::nullopt, uuid(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CropSession> crop = CropSession::begin(model, c.pointer);
        ASSERT_TRUE(crop);
        EXPECT_EQ(crop->panelID(), c.panel);
    }
    const CropSession first = *CropSession::begin(model, std::nullopt);
    EXPECT_EQ(first.rect(), Rect(50, 40, 100, 80)) << "it starts from the panel's crop";
    // While cropping, the preview shows the whole uncropped image, and the session's rectangle
    // holds the old crop.
    EXPECT_EQ(first.preview().crop, std::nullopt);
    EXPECT_EQ(first.shownModel(model).panels[0], first.preview());
    // A document with no panels gives no session.
    EXPECT_FALSE(CropSession::begin(DocumentModel{}, Point{0, 0}));
}

TEST(CropSession, APressGrabsAHandleTheRectangleOrANewOne)
{
    const DocumentModel model = twoPanels();
    struct Case {
        const char* name;
        Point press; // image pixels of the first panel
        Point to;
        Rect expected;
    };
    // The handle sits at (50 + 100, 40 + 80) = (150, 120), so dragging it to (200, 150) gives 150
    // x 110; moving the rectangle by (30, 20) shifts its origin to (80, 60); outside it, the new
    // size is 230 - 170 = 60 by 90 - 20 = 70.
    const Case cases[] = {
        {"the bottom-right handle", {150, 120}, {200, 150}, {50, 40, 150, 110}},
        {"the rectangle", {100, 80}, {130, 100}, {80, 60, 100, 80}},
        {"outside: a new one", {170, 20}, {230, 90}, {170, 20, 60, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CropSession crop = *CropSession::begin(model, std::nullopt);
        // press and drag take canvas points, so image pixels are mapped through the uncropped
        // preview panel.
        const auto at = [&](Point image) { return canvasPointFromImage(crop.preview(), image); };
        EXPECT_FALSE(crop.isDragging());
        crop.press(at(c.press), model, 1);
        EXPECT_TRUE(crop.isDragging());
        EXPECT_TRUE(crop.drag(at(c.to), false, CropAspect::free, model, 1, onePixelAPoint));
        crop.release();
        EXPECT_FALSE(crop.isDragging());
        EXPECT_EQ(crop.rect(), c.expected);
        EXPECT_FALSE(crop.drag(at(c.to), false, CropAspect::free, model, 1, onePixelAPoint)) << "no gesture";
    }
}

TEST(CropSession, FollowsItsPanelUntilItIsGone)
{
    DocumentModel model = twoPanels();
    CropSession crop = *CropSession::begin(model, std::nullopt);
    // Moving the panel is followed: the preview becomes the moved panel without a crop; once the
    // panel is erased, follow reports false.
    model.panels[0].origin = {40, 0};
    ASSERT_TRUE(crop.follow(model));
    EXPECT_EQ(crop.preview(), recropped(model.panels[0], std::nullopt));
    model.panels.erase(model.panels.begin());
    EXPECT_FALSE(crop.follow(model));
}

TEST(CropSession, ApplyingIsOneStepAndAnUntouchedCropNone)
{
    DocumentEditor editor(twoPanels());
    CropSession crop = *CropSession::begin(editor.model(), std::nullopt);
    // Applying the crop the panel already has records nothing.
    crop.apply(editor);
    EXPECT_FALSE(editor.history().canUndo());

    // A crop covering the whole 300 x 200 image is stored as no crop; one undo restores the
    // original model.
    crop.setRect(Rect(0, 0, 300, 200));
    crop.apply(editor);
    EXPECT_EQ(editor.model().panels[0].crop, std::nullopt);
    EXPECT_EQ(editor.history().undoActionName(), u"Ritaglia"_s);
    editor.undo();
    EXPECT_EQ(editor.model(), twoPanels());
}

} // namespace
