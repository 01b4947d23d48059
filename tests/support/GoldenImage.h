#pragma once
// The one pixel check of every test program: pictures are compared after conversion to
// straight 8-bit ARGB, and a pixel matches when every channel is within `channel` of the
// expected one's. A golden is a small PNG in tests/golden, named after what it shows; a
// picture matches it when at most `outliers` pixels do not (antialiased edges move a
// little between library versions).
//
// On a mismatch the actual, expected and diff images are written into this test
// program's build folder (<name>-actual.png, -expected.png, -diff.png), never into the
// source tree. With VORLIX_UPDATE_GOLDEN=1 in the environment a missing or mismatching
// golden is written from the actual image instead, and the check passes.

#include <QImage>
#include <QRegion>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace vorlix::test {

struct GoldenTolerance {
    int channel = 6;
    int outliers = 20;
};

// How two pictures of one size part within `region` (the whole picture when empty).
struct PixelDifference {
    qint64 compared = 0;
    // Pixels with a channel further than the tolerance from the expected one's.
    qint64 differing = 0;
    // Of those, the ones less opaque than expected: lost alpha rather than colour.
    qint64 lessOpaque = 0;
    // Red where the pixels differ, the expected picture faded elsewhere.
    QImage diff;

    double differingShare() const { return compared ? double(differing) / double(compared) : 0; }
    // "99.3 % of pixels wrong (99.1 % less opaque than the screen)"; "the same" when none differ.
    std::string summary() const;
};

PixelDifference differingPixels(const QImage& actual, const QImage& expected, int channel, const QRegion& region = {});

::testing::AssertionResult matchesGolden(const QImage& actual, const QString& name, GoldenTolerance tolerance = {});

} // namespace vorlix::test
