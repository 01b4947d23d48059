/*
 * Grabs pictures through each way a ScreenSource offers: whole screens, an off-grid rectangle,
 * listed areas and what lies beneath them, every screen at once, and single windows. Each QImage
 * it gets is checked against FormatPromise, and the ones checked are counted by kind. Areas come
 * from the scene plus the frame of every window the source lists, and window ids are merged
 * without repeats. Also builds two test pictures: one whose fourth bytes are 0, and one whose
 * colours exceed their alpha.
 */
#include "ScreenSourceContract.h"

#include "core/imaging/FormatPromise.h"
#include "support/EventLoopWaits.h"

#include <QMetaEnum>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace vorlix::test {

namespace {

// Gives the enum's key name, for example Format_RGB32, through Qt's meta-object data, for failure
// messages.
std::string formatName(QImage::Format format) { return QMetaEnum::fromType<QImage::Format>().valueToKey(format); }

// Returns the pixel's bytes in memory order as two-digit hex separated by spaces; a 32-bit pixel
// gives four bytes. Depths under 8 are read as one byte.
std::string pixelBytes(const QImage& picture, QPoint at)
{
    const int size = std::max(1, picture.depth() / 8);
    const uchar* pixel = picture.constScanLine(at.y()) + qsizetype(at.x()) * size;
    std::string bytes;
    for (int i = 0; i < size; ++i)
        bytes += QByteArray::number(pixel[i], 16).rightJustified(2, '0').toStdString() + (i + 1 < size ? " " : "");
    return bytes;
}

// Checks one picture; whether there was one.
bool expectKept(const std::string& way, const QImage& picture)
{
    // A null picture means the source gave none; returning false adds 0 to the caller's count.
    if (picture.isNull())
        return false;
    const std::optional<QPoint> breach = FormatPromise::firstBreach(picture);
    // gtest streams the message only on failure, so `breach` is dereferenced only when it holds a
    // point.
    EXPECT_FALSE(breach) << way << ": " << formatName(picture.format()) << " " << picture.width() << "×"
                         << picture.height() << " breaks its promise at (" << breach->x() << ", " << breach->y()
                         << "), whose bytes are " << pixelBytes(picture, *breach);
    return true;
}

// `global` (logical global pixels) in points of `screen`, within it; empty when it lies outside.
QRectF onScreen(const QRect& global, const ScreenInfo& screen)
{
    // Example: global (100, 50, 200×100) on a screen at (1920, 0) gives an empty intersection and
    // so `{}`. On a screen at (0, 0), it stays (100, 50, 200×100).
    const QRect part = global.intersected(screen.geometry);
    if (part.isEmpty())
        return {};
    return QRectF(part.translated(-screen.geometry.topLeft()));
}

} // namespace

PicturesChecked expectPicturesKeepTheirFormat(ScreenSource& source, const ContractScene& scene)
{
    PicturesChecked checked;
    const std::vector<ScreenInfo> screens = source.screens();
    std::vector<QRect> areas = scene.areas;
    std::vector<std::uint32_t> windows = scene.windows;
    // Listed windows add their frames as areas. Their ids are appended only when the scene lacks
    // them, so each window is grabbed once.
    for (const WindowInfo& window : source.windowsFrontToBack({}, OwnWindows::listed)) {
        areas.push_back(window.frame);
        if (std::find(windows.begin(), windows.end(), window.id) == windows.end())
            windows.push_back(window.id);
    }

    for (const ScreenInfo& screen : screens) {
        const std::string name = screen.name.toStdString();
        // Only the QImage alternative of the grab is checked; any other result is skipped
        // uncounted.
        const ScreenGrab whole = source.grabScreen(screen);
        if (const auto* picture = std::get_if<QImage>(&whole))
            checked.screens += expectKept("screen " + name, *picture);
        // A rectangle at half points, so that a source that rounds or scales is tried too.
        const QRectF odd(0.5, 0.5, screen.geometry.width() / 2 + 0.25, screen.geometry.height() / 2 - 0.75);
        const ScreenGrab rectangle = source.grab(screen, odd);
        if (const auto* picture = std::get_if<QImage>(&rectangle))
            checked.screens += expectKept("a rectangle of screen " + name, *picture);
        for (const QRect& area : areas) {
            const QRectF points = onScreen(area, screen);
            // Areas that miss this screen are not grabbed on it.
            if (points.isEmpty())
                continue;
            const std::string where = " at (" + std::to_string(area.x()) + ", " + std::to_string(area.y()) + ")";
            const ScreenGrab grab = source.grab(screen, points);
            if (const auto* picture = std::get_if<QImage>(&grab))
                checked.screens += expectKept("the area" + where, *picture);
            // What lies beneath is counted apart from screen pictures.
            if (const std::optional<QImage> beneath = source.grabBeneath(screen, points, {}))
                checked.beneath += expectKept("beneath" + where, *beneath);
        }
    }

    std::optional<ScreensGrab> atOnce;
    // The result arrives through the callback; waitUntil turns the event loop until it has been
    // set.
    source.grabScreensAtOnce(screens, [&](ScreensGrab grab) { atOnce = std::move(grab); });
    EXPECT_TRUE(waitUntil([&] { return atOnce.has_value(); })) << "every screen at once never came";
    // Only the ScreenPictures alternative is checked, one picture per screen id.
    if (const auto* pictures = atOnce ? std::get_if<ScreenPictures>(&*atOnce) : nullptr)
        for (const auto& [id, picture] : *pictures)
            checked.screens += expectKept("every screen at once, screen " + std::to_string(id), picture);

    for (const std::uint32_t window : windows) {
        const WindowGrab grab = source.grabWindow(window);
        if (const auto* picture = std::get_if<QImage>(&grab))
            checked.windows += expectKept("window " + std::to_string(window), *picture);
    }
    // The counts let a caller check that each kind of picture was actually produced, not just that
    // none failed.
    return checked;
}

QImage pictureWithout0xFF(QImage picture)
{
    // After conversion, each pixel's top byte is cleared, so 0xff102030 becomes 0x00102030.
    picture.convertTo(QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(picture.scanLine(y));
        std::transform(row, row + picture.width(), row, [](quint32 pixel) { return pixel & 0x00ffffff; });
    }
    return picture;
}

QImage colourAboveAlpha(QSize size)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // Half transparent red, green and blue bands, each with one channel above its alpha.
    const quint32 bands[] = {0x80ff2010, 0x8010ff20, 0x802010ff};
    for (int y = 0; y < picture.height(); ++y)
        std::fill_n(reinterpret_cast<quint32*>(picture.scanLine(y)), picture.width(), bands[y * 3 / size.height()]);
    return picture;
}

} // namespace vorlix::test
