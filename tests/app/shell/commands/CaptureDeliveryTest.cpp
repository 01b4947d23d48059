// Where the shots of a capture go, by what was asked for, how many shots there are and
// the settings.

#include "app/shell/commands/CaptureDelivery.h"

#include <gtest/gtest.h>

using namespace vorlix;

// The table below drives CaptureDelivery::plan through every request kind, with zero, one and
// several shots, both after-capture modes and the history on or off.
TEST(CaptureDelivery, FollowsTheRequestTheShotsAndTheSettings)
{
    using R = CaptureDelivery::Request;
    using D = CaptureDelivery::Destination;
    constexpr AfterCapture editor = AfterCapture::openEditor;
    constexpr AfterCapture preview = AfterCapture::quickPreview;
    // One row per situation: the four inputs plan takes and the delivery it must return, where
    // std::nullopt means the capture delivers nothing at all.
    struct Case {
        const char* what;
        R request;
        std::size_t shots;
        AfterCapture after;
        bool historyOn;
        std::optional<CaptureDelivery> delivery;
    };
    // Zero shots gives std::nullopt for each of the three requests. Three shots in preview mode
    // still go to a new editor. Text recognition expects a false first flag even with the history
    // on. The second flag is true only in the rows that go to the quick preview.
    const Case cases[] = {
        {"one shot, the editor", R::shots, 1, editor, true, CaptureDelivery{true, false, D::newEditor}},
        {"one shot, the preview", R::shots, 1, preview, true, CaptureDelivery{true, true, D::quickPreview}},
        {"history off", R::shots, 1, preview, false, CaptureDelivery{false, true, D::quickPreview}},
        {"several shots: one document", R::shots, 3, preview, true, CaptureDelivery{true, false, D::newEditor}},
        {"cancelled", R::shots, 0, preview, true, std::nullopt},
        {"for a document", R::addToDocument, 2, preview, true, CaptureDelivery{true, false, D::document}},
        {"for a document, history off", R::addToDocument, 1, editor, false, CaptureDelivery{false, false, D::document}},
        {"nothing for a document", R::addToDocument, 0, editor, true, std::nullopt},
        {"text, never kept", R::recognizeText, 1, preview, true, CaptureDelivery{false, false, D::textPanel}},
        {"no area for text", R::recognizeText, 0, editor, true, std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the failing row in gtest's output, since every row runs through the same
        // expectation.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CaptureDelivery::plan(c.request, c.shots, c.after, c.historyOn), c.delivery);
    }
}
