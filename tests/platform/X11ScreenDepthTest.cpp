// Screens of the depths X servers run at (16 bits as VNC and remote-desktop sessions often
// run, 24, and 30 as 10-bit monitors run), on a bare server and under a window manager and a
// compositing manager: every level of each of the screen's channels comes back as the
// nearest 8-bit level from the screen, an area, every screen at once, a window's own pixels
// and the pixels beneath, whatever the server's spare bits hold; a window with alpha comes
// back premultiplied; and every picture keeps its format's promise.

#include "ForeignWindow.h"
#include "ScreenSourceContract.h"
#include "X11Source.h"
#include "core/imaging/FormatPromise.h"
#include "platform/ScreenSource.h"
#include "support/desktop/FixtureWindow.h"
#include "support/desktop/ProgramDesktop.h"
#include "support/desktop/ServerPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <optional>
#include <vector>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

bool managed() { return programDesktop.windowManager != WindowManager::none; }
bool composited() { return programDesktop.compositor != Compositor::none; }

QImage grabbed(const ScreenGrab& grab)
{
    if (const auto* error = std::get_if<ScreenGrabError>(&grab)) {
        ADD_FAILURE() << "no picture: " << error->message().toStdString();
        return {};
    }
    QImage picture = std::get<QImage>(grab);
    picture.setDevicePixelRatio(1);
    return picture;
}

// Each colour channel of the screen's visual in a band of rows, its levels from the left
// (all of them: 32 or 64 at depth 16, 256 at 24, 1024 at 30), the other channels 0; the bits
// no channel takes (the top two of a depth-30 pixel, the fourth byte of a depth-24 one) set
// in every other column, as the server may leave them.
struct Ramps {
    static constexpr int bandRows = 8;
    int width = 0;
    std::vector<std::uint32_t> pixels;
    QImage expected; // as the harness reads them

    QSize size() const { return {width, 3 * bandRows}; }
};

Ramps rampsOf(const ServerVisual& visual)
{
    const std::uint32_t masks[] = {visual.red, visual.green, visual.blue};
    const std::uint32_t depthBits = visual.depth >= 32 ? 0xffffffffu : (1u << visual.depth) - 1;
    const std::uint32_t pixelBits = visual.bitsPerPixel >= 32 ? 0xffffffffu : (1u << visual.bitsPerPixel) - 1;
    const std::uint32_t spare = pixelBits & ~depthBits;
    Ramps ramps;
    for (const std::uint32_t mask : masks)
        ramps.width = std::max(ramps.width, int(mask >> std::countr_zero(mask)) + 1);
    ramps.expected = QImage(ramps.size(), QImage::Format_RGB32);
    for (int y = 0; y < ramps.size().height(); ++y) {
        const std::uint32_t mask = masks[y / Ramps::bandRows];
        const std::uint32_t largest = mask >> std::countr_zero(mask);
        for (int x = 0; x < ramps.width; ++x) {
            const std::uint32_t level = std::min(std::uint32_t(x), largest);
            const std::uint32_t pixel = level << std::countr_zero(mask) | (x % 2 ? spare : 0);
            ramps.pixels.push_back(pixel);
            ramps.expected.setPixel(x, y, readPixel(pixel, visual) | 0xff000000u);
        }
    }
    return ramps;
}

// The pixels of a window's client in a picture of its frame.
QImage clientPart(const QImage& framePicture, ForeignClient& other, xcb_window_t window, QSize size)
{
    const QPoint offset = other.rootRect(window).topLeft() - other.frameRect(window).topLeft();
    return framePicture.copy(QRect(offset, size));
}

std::optional<QImage> everyScreenAtOnce(ScreenSource& source, const ScreenInfo& screen)
{
    std::optional<ScreensGrab> atOnce;
    source.grabScreensAtOnce({screen}, [&](ScreensGrab grab) { atOnce = std::move(grab); });
    if (!waitUntil([&] { return atOnce.has_value(); }))
        return std::nullopt;
    const auto* pictures = std::get_if<ScreenPictures>(&*atOnce);
    if (!pictures || !pictures->contains(screen.id))
        return std::nullopt;
    return pictures->at(screen.id);
}

TEST(X11ScreenDepth, EveryLevelOfEachChannelComesBackAsTheNearest8BitLevel)
{
    ForeignClient other;
    const ServerVisual& visual = other.screenVisual();
    ASSERT_EQ(visual.depth, programDesktop.depth);
    const Ramps ramps = rampsOf(visual);
    const QRect place(QPoint(20, 120), ramps.size());
    const xcb_window_t window = other.showPixels(
        place, ramps.pixels, managed() ? ForeignClient::Managed::framed : ForeignClient::Managed::no, u"livelli"_s);
    const QRect shown(other.rootRect(window).topLeft(), ramps.size());
    const std::unique_ptr<ScreenSource> source = x11Source();
    const ScreenInfo screen = source->screens().front();

    // A few levels as numbers: each channel's intensity, rounded to the nearest 8-bit level.
    struct Level {
        int depth;
        int channel; // red, green, blue
        int level;
        int eightBit;
    };
    const Level levels[] = {
        {16, 0, 1, 8},     {16, 0, 16, 132},  {16, 1, 1, 4}, {16, 1, 32, 130}, {16, 2, 31, 255},  {24, 0, 1, 1},
        {24, 1, 128, 128}, {24, 2, 255, 255}, {30, 0, 2, 0}, {30, 0, 3, 1},    {30, 1, 514, 128}, {30, 2, 1023, 255},
    };
    const QImage area = grabbed(source->grab(screen, QRectF(shown)));
    ASSERT_FALSE(area.isNull());
    for (const Level& l : levels) {
        if (l.depth != visual.depth)
            continue;
        SCOPED_TRACE(testing::Message() << "channel " << l.channel << ", level " << l.level);
        const QRgb pixel = area.pixel(l.level, l.channel * Ramps::bandRows);
        const int channels[] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
        EXPECT_EQ(channels[l.channel], l.eightBit);
    }

    // Every level, whichever way the picture leaves the source.
    std::vector<std::pair<const char*, QImage>> pictures{
        {"the area", area},
        {"the whole screen", grabbed(source->grabScreen(screen)).copy(shown)},
        {"every screen at once", everyScreenAtOnce(*source, screen).value_or(QImage()).copy(shown)},
    };
    const WindowGrab own = source->grabWindow(window);
    if (composited()) {
        ASSERT_TRUE(std::holds_alternative<QImage>(own)) << "the compositing manager keeps the window's pixels";
        pictures.emplace_back("the window's own pixels",
                              clientPart(std::get<QImage>(own), other, window, ramps.size()));
        pictures.emplace_back("the pixels beneath", source->grabBeneath(screen, QRectF(shown), {}).value_or(QImage()));
    } else {
        EXPECT_EQ(own, WindowGrab(WindowGrabError{WindowGrabError::Kind::notKept}));
    }
    for (const auto& [way, picture] : pictures) {
        SCOPED_TRACE(way);
        EXPECT_EQ(picture.format(), QImage::Format_RGB32);
        EXPECT_EQ(picture, ramps.expected);
        EXPECT_EQ(FormatPromise::firstBreach(picture), std::nullopt);
    }
    other.destroy(window);
}

// A window of the server's visual with alpha (depth 32), on a screen of any depth: its own
// pixels come back with their colour lowered to their alpha, kept apart by the server itself
// or by a compositing manager; and every picture of a scene that tempts the source keeps its
// format's promise.
TEST(X11ScreenDepth, WindowsWithAlphaComeBackPremultipliedAndEveryPictureKeepsItsPromise)
{
    ForeignClient other;
    const Ramps ramps = rampsOf(other.screenVisual());
    const xcb_window_t levels = other.showPixels(QRect(QPoint(20, 20), ramps.size()), ramps.pixels,
                                                 managed() ? ForeignClient::Managed::yes : ForeignClient::Managed::no);
    const QImage overflowing = colourAboveAlpha(QSize(200, 150));
    const QRect unframedPlace(700, 400, 200, 150);
    const xcb_window_t unframed = other.showPicture(unframedPlace, overflowing, 32, ForeignClient::Managed::no);
    std::vector<xcb_window_t> shown{levels, unframed};
    if (managed())
        shown.push_back(other.showPicture(QRect(400, 400, 200, 150), overflowing, 32, ForeignClient::Managed::yes));
    shown.push_back(other.show(QRect(100, 400, 200, 150), Qt::blue, u"piano"_s, {}, managed()));
    FixtureWindow ours(FixtureWindow::quadrants(QSize(120, 90)), QPoint(1000, 100), u"nostra"_s);
    ASSERT_TRUE(ours.showAndWait());
    const std::unique_ptr<ScreenSource> source = x11Source();

    const WindowGrab own = source->grabWindow(unframed);
    ASSERT_TRUE(std::holds_alternative<QImage>(own));
    QImage lowered = overflowing;
    FormatPromise::keep(lowered);
    EXPECT_EQ(std::get<QImage>(own).format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(std::get<QImage>(own), lowered);

    const PicturesChecked checked =
        expectPicturesKeepTheirFormat(*source, {.windows = {levels, unframed}, .areas = {unframedPlace}});
    EXPECT_GE(checked.screens, 5);
    if (composited()) {
        EXPECT_GE(checked.windows, 5) << "each window's own pixels, kept by the compositing manager";
        EXPECT_GE(checked.beneath, 2) << "the opaque windows, beneath nothing";
    } else {
        EXPECT_EQ(checked.windows, 1) << "the window with alpha, kept apart by the server";
    }
    for (const xcb_window_t window : shown)
        other.destroy(window);
}

} // namespace
