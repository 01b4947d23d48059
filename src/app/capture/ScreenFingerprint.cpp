#include "app/capture/ScreenFingerprint.h"

#include <algorithm>
#include <cstring>

namespace vorlix {

namespace {

constexpr int tileSide = ScreenFingerprint::tileSide;

int tilesFor(int pixels) { return (pixels + tileSide - 1) / tileSide; }

// The fingerprints of `picture`'s tiles, row by row: FNV-1a over the colours of its pixels,
// two at a time. Every step maps the running value one to one, so a tile that differs from
// another in one pixel always gets another fingerprint.
std::vector<std::uint64_t> tileFingerprints(const QImage& picture)
{
    constexpr std::uint64_t offsetBasis = 0xcbf29ce484222325ull;
    constexpr std::uint64_t prime = 0x100000001b3ull;
    constexpr std::uint64_t coloursOfTwo = 0x00ffffff00ffffffull;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int columns = tilesFor(width);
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
    const int left = within.left() / tileSide * tileSide;
    const int top = within.top() / tileSide * tileSide;
    const int right = std::min(m_size.width(), (within.right() / tileSide + 1) * tileSide);
    const int bottom = std::min(m_size.height(), (within.bottom() / tileSide + 1) * tileSide);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRect ScreenFingerprint::tilesWithin(const QRect& pixels) const
{
    const QRect within = pixels.intersected(QRect(QPoint(0, 0), m_size));
    if (within.isEmpty())
        return {};
    // A tile's far edge lies within when it is the screen's edge or no further than `within`'s.
    const auto firstEdge = [](int from) { return (from + tileSide - 1) / tileSide * tileSide; };
    const auto lastEdge = [](int end, int screenEnd) { return end == screenEnd ? end : end / tileSide * tileSide; };
    const int left = firstEdge(within.left());
    const int top = firstEdge(within.top());
    const int right = lastEdge(within.right() + 1, m_size.width());
    const int bottom = lastEdge(within.bottom() + 1, m_size.height());
    if (right <= left || bottom <= top)
        return {};
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

std::optional<int> ScreenFingerprint::tilesShown(const QImage& picture, const QRect& place) const
{
    if (place.isEmpty() || place != tilesAround(place) || picture.size() != place.size())
        return std::nullopt;
    const std::vector<std::uint64_t> seen = tileFingerprints(picture);
    const int columns = tilesFor(place.width());
    const int rows = tilesFor(place.height());
    const int screenColumns = tilesFor(m_size.width());
    const int firstColumn = place.left() / tileSide;
    const int firstRow = place.top() / tileSide;
    int shown = 0;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            shown +=
                seen[std::size_t(row) * std::size_t(columns) + std::size_t(column)] ==
                m_tiles[std::size_t(firstRow + row) * std::size_t(screenColumns) + std::size_t(firstColumn + column)];
    return shown;
}

bool ScreenFingerprint::shows(const QImage& picture, const QRect& place) const
{
    const std::optional<int> shown = tilesShown(picture, place);
    return shown && *shown == tilesFor(place.width()) * tilesFor(place.height());
}

bool ScreenFingerprint::showsNoTileOf(const QImage& picture, const QRect& place) const
{
    const std::optional<int> shown = tilesShown(picture, place);
    return shown && *shown == 0;
}

} // namespace vorlix
