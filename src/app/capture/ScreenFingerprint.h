#pragma once
// What a screen showed, kept as one fingerprint per tile of 32 × 32 device pixels rather
// than as its pixels (a 5K screen's take 115 KB, its picture 59 MB), so that a picture of
// part of the screen taken later tells whether that part shows the same again.

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

namespace vorlix {

class ScreenFingerprint {
public:
    static constexpr int tileSide = 32;

    ScreenFingerprint() = default;
    // Of `screen`, the picture of a whole screen in device pixels.
    explicit ScreenFingerprint(const QImage& screen);

    // The screen's size in device pixels.
    QSize size() const { return m_size; }
    // The whole tiles that hold `pixels` (device pixels of the screen), within the screen;
    // empty when `pixels` lies off it.
    QRect tilesAround(const QRect& pixels) const;
    // Whether `picture`, the screen's pixels within `place` (a rectangle of tilesAround),
    // shows there what the screen showed. The alpha byte plays no role.
    bool shows(const QImage& picture, const QRect& place) const;

    bool operator==(const ScreenFingerprint&) const = default;

private:
    QSize m_size;
    std::vector<std::uint64_t> m_tiles; // row by row
};

} // namespace vorlix
