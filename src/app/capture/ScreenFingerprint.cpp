/*
 * Fingerprints a whole screen tile by tile, so that a later picture of a tile-aligned part of it
 * can be checked against what the screen showed there. tileFingerprints walks a picture line by
 * line, carrying each tile's running hash across the 32 lines it spans; the constructor keeps the
 * screen's tiles, and shows() hashes the picture the same way and compares it row by row with the
 * matching slice of the screen's tiles.
 */
#include "app/capture/ScreenFingerprint.h"

#include <algorithm>
#include <cstring>

namespace vorlix {

namespace {

constexpr int tileSide = ScreenFingerprint::tileSide;

// Whole tiles needed to cover `pixels`, the last one partial: 70 pixels take (70 + 31) / 32 = 3
// tiles.
int tilesFor(int pixels) { return (pixels + tileSide - 1) / tileSide; }

// The fingerprints of `picture`'s tiles, row by row: FNV-1a over the colours of its pixels,
// two at a time. Every step maps the running value one to one, so a tile that differs from
// another in one pixel always gets another fingerprint.
std::vector<std::uint64_t> tileFingerprints(const QImage& picture)
{
    constexpr std::uint64_t offsetBasis = 0xcbf29ce484222325ull;
    constexpr std::uint64_t prime = 0x100000001b3ull;
    // Keeps the colour bytes of both pixels read at once and drops their alpha, as the header
    // promises.
    constexpr std::uint64_t coloursOfTwo = 0x00ffffff00ffffffull;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int columns = tilesFor(width);
    // Every tile starts from the offset basis; each scan line then adds its stretch of pixels to
    // the tile of its row, so a tile's hash spans all of its lines, top to bottom.
    std::vector<std::uint64_t> tiles(std::size_t(columns) * std::size_t(tilesFor(image.height())), offsetBasis);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        std::uint64_t* row = tiles.data() + std::size_t(y / tileSide) * std::size_t(columns);
        for (int column = 0; column < columns; ++column) {
            const int first = column * tileSide;
            const int count = std::min(tileSide, width - first);
            const uchar* pixels = line + std::size_t(first) * 4;
            std::uint64_t hash = row[column];
            int x = 0;
            for (; x + 1 < count; x += 2) {
                std::uint64_t two;
                std::memcpy(&two, pixels + std::size_t(x) * 4, sizeof two);
                hash = (hash ^ (two & coloursOfTwo)) * prime;
            }
            // An odd width leaves the last pixel of a partial tile, hashed alone.
            if (x < count) {
                std::uint32_t one;
                std::memcpy(&one, pixels + std::size_t(x) * 4, sizeof one);
                hash = (hash ^ (one & 0xffffffu)) * prime;
            }
            row[column] = hash;
        }
    }
    return tiles;
}

} // namespace

ScreenFingerprint::ScreenFingerprint(const QImage& screen) : m_size(screen.size()), m_tiles(tileFingerprints(screen)) {}

QRect ScreenFingerprint::tilesAround(const QRect& pixels) const
{
    const QRect within = pixels.intersected(QRect(QPoint(0, 0), m_size));
    if (within.isEmpty())
        return {};
    // Snaps outward to the tile grid and clips at the screen's edge: pixels (40, 10) sized 20 × 20
    // give (32, 0) to (63, 31); on a screen 50 wide the right edge stops at 49.
    const int left = within.left() / tileSide * tileSide;
    const int top = within.top() / tileSide * tileSide;
    const int right = std::min(m_size.width(), (within.right() / tileSide + 1) * tileSide);
    const int bottom = std::min(m_size.height(), (within.bottom() / tileSide + 1) * tileSide);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

bool ScreenFingerprint::shows(const QImage& picture, const QRect& place) const
{
    // The place must already lie on the tile grid, so the picture's own tiles, partial last ones
    // included, line up one for one with the screen's.
    if (place.isEmpty() || place != tilesAround(place) || picture.size() != place.size())
        return false;
    const std::vector<std::uint64_t> seen = tileFingerprints(picture);
    const int columns = tilesFor(place.width());
    const int rows = tilesFor(place.height());
    const int screenColumns = tilesFor(m_size.width());
    const int firstColumn = place.left() / tileSide;
    const int firstRow = place.top() / tileSide;
    for (int row = 0; row < rows; ++row)
        if (!std::equal(seen.begin() + std::ptrdiff_t(row) * columns, seen.begin() + std::ptrdiff_t(row + 1) * columns,
                        m_tiles.begin() + std::ptrdiff_t(firstRow + row) * screenColumns + firstColumn))
            return false;
    return true;
}

} // namespace vorlix
