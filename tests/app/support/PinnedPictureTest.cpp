/*
 * Tests pinnedPicture, which turns a Pasteboard::Drawing into the picture a pin shows. It is given
 * a limit on the pixels it may hold. Three cases cover an undrawn picture, a drawn one within the
 * limit and a drawn one over it. Each result is compared with what Exporter::renderImage draws of
 * the same document.
 */
#include "app/support/PinnedPicture.h"

#include "core/imaging/Exporter.h"
#include "support/RenderFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace vorlix;
using namespace vorlix::test;

// A pin holds the picture itself when it is drawn as it is, a drawn picture whole up to the
// pixels it holds, and a larger drawn one reduced to about them, its drawing kept for the copy.
TEST(PinnedPicture, HoldsThePictureItselfOrWhatIsDrawnReducedToThePixelsItHolds)
{
    QImage picture(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, (y * 3) % 256, (x * y) % 256));
    // A line drawn across the panel makes the rendered picture differ from the source, so the
    // picture itself can no longer be shown.
    const auto drawnOver = [](DocumentModel& doc) {
        doc.panels[0].annotations = {opaqueAnnotation(5, AnnotationKind::line, {{10, 150}, {290, 190}})};
    };
    struct Case {
        const char* what;
        std::function<void(DocumentModel&)> change;
        qsizetype heldPixels;
        bool shared;
        bool reduced;
    };
    // 60000 is exactly 300 times 200, so the middle case sits at the limit and is not reduced.
    // 10000 is a sixth of the pixels.
    const Case cases[] = {
        {"as it is, larger than held", [](DocumentModel&) {}, 10000, true, false},
        {"drawn over, within what is held", drawnOver, 60000, false, false},
        {"drawn over, larger than held", drawnOver, 10000, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto images = std::make_shared<TestImages>();
        DocumentModel doc;
        doc.panels = {imagePanel(1, {0, 0}, {300, 200})};
        images->add(doc.panels[0].imageID, picture);
        c.change(doc);
        ExportOptions options;
        options.resolution = ExportOptions::Native{};
        const Pasteboard::Drawing drawing{doc, images, options};

        const std::optional<PinnedPicture> pinned = pinnedPicture(drawing, c.heldPixels);

        ASSERT_TRUE(pinned);
        // The pixel buffers are the same only when nothing is drawn over the picture, even though
        // that case exceeds the limit.
        EXPECT_EQ(pinned->shown.constBits() == picture.constBits(), c.shared);
        EXPECT_EQ(pinned->whole.has_value(), c.reduced);
        if (!c.reduced) {
            EXPECT_EQ(pinned->shown, *Exporter::renderImage(doc, *images, options));
            continue;
        }
        EXPECT_EQ(pinned->whole->options, options);
        EXPECT_EQ(pinned->whole->images, images);
        ExportOptions reduced = options;
        // The scale keeps the pixel count near the limit. With 10000 pixels, sqrt(10000 / 60000)
        // is about 0.408, which gives 300 × 0.408 ≈ 122.5 and 200 × 0.408 ≈ 81.6, so a size of 122
        // by 82 follows.
        reduced.resolution = ExportOptions::Scale{std::sqrt(double(c.heldPixels) / (300 * 200))};
        EXPECT_EQ(pinned->shown.size(), QSize(122, 82));
        EXPECT_EQ(pinned->shown, *Exporter::renderImage(doc, *images, reduced));
    }
}
