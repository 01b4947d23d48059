/*
 * Compares pictures pixel by pixel and keeps golden files. differingPixels converts both pictures
 * to ARGB32, walks the region, counts pixels whose largest channel gap exceeds the tolerance, and
 * paints a diff picture. matchesGolden loads the golden from VORLIX_GOLDEN_DIR, checks that it
 * exists and matches in size, then calls differingPixels. On a failure it either rewrites the
 * golden or saves the pictures under VORLIX_GOLDEN_OUTPUT_DIR.
 */
#include "support/GoldenImage.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

namespace vorlix::test {

namespace {

// The largest absolute gap over the four channels: (10,20,30,255) against (12,25,30,250) gives 5,
// which a tolerance of 6 accepts.
int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

// Only the exact value "1" counts; unset or any other value leaves goldens as they are.
bool updateRequested() { return qEnvironmentVariable("VORLIX_UPDATE_GOLDEN") == QLatin1String("1"); }

} // namespace

std::string PixelDifference::summary() const
{
    if (differing == 0)
        return "the same";
    // `compared` is above zero here, because each differing pixel was first counted as compared.
    // For example, 3 of 400 gives "0.8 %".
    const auto percent = [&](qint64 count) {
        return QString::number(100.0 * double(count) / double(compared), 'f', 1).toStdString() + " %";
    };
    std::string text = percent(differing) + " of pixels wrong";
    if (lessOpaque > 0)
        text += " (" + percent(lessOpaque) + " less opaque than the screen)";
    return text;
}

PixelDifference differingPixels(const QImage& actualImage, const QImage& expectedImage, int channel,
                                const QRegion& region)
{
    const QImage actual = actualImage.convertToFormat(QImage::Format_ARGB32);
    const QImage expected = expectedImage.convertToFormat(QImage::Format_ARGB32);
    PixelDifference out;
    out.diff = QImage(actual.size(), QImage::Format_ARGB32);
    out.diff.fill(Qt::white);
    // Clipping to the actual rect keeps the scanline reads inside it. `expected` must be at least
    // that large.
    const QRegion within = region.isEmpty() ? QRegion(actual.rect()) : region.intersected(actual.rect());
    for (const QRect& part : within)
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
            const auto* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
            auto* d = reinterpret_cast<QRgb*>(out.diff.scanLine(y));
            for (int x = part.left(); x <= part.right(); ++x) {
                ++out.compared;
                if (channelDistance(a[x], e[x]) > channel) {
                    ++out.differing;
                    // The bool adds 1 when the pixel lost alpha.
                    out.lessOpaque += qAlpha(a[x]) < qAlpha(e[x]);
                    d[x] = qRgb(255, 0, 0);
                } else {
                    // Maps the expected grey into 191–254, so black becomes 191 and white becomes
                    // 254, light enough for red to stand out.
                    const int grey = 191 + qGray(e[x]) / 4;
                    d[x] = qRgb(grey, grey, grey);
                }
            }
        }
    return out;
}

::testing::AssertionResult matchesGolden(const QImage& actualImage, const QString& name, GoldenTolerance tolerance)
{
    const QImage actual = actualImage.convertToFormat(QImage::Format_ARGB32);
    const QString goldenPath = QStringLiteral(VORLIX_GOLDEN_DIR "/%1.png").arg(name);
    const QImage expected = QImage(goldenPath).convertToFormat(QImage::Format_ARGB32);

    QString problem;
    PixelDifference comparison;
    // In the first two cases `comparison` keeps its null diff, so no diff file is saved.
    if (expected.isNull()) {
        problem = QStringLiteral("no golden image %1").arg(goldenPath);
    } else if (expected.size() != actual.size()) {
        problem = QStringLiteral("size %1×%2, golden %3×%4")
                      .arg(actual.width())
                      .arg(actual.height())
                      .arg(expected.width())
                      .arg(expected.height());
    } else {
        comparison = differingPixels(actual, expected, tolerance.channel);
        if (comparison.differing <= tolerance.outliers)
            return ::testing::AssertionSuccess();
        problem = QStringLiteral("%1 pixels differ by more than %2 (at most %3 may)")
                      .arg(comparison.differing)
                      .arg(tolerance.channel)
                      .arg(tolerance.outliers);
    }

    // Reached only when there is a problem: the actual picture is written as the golden and the
    // check passes.
    if (updateRequested()) {
        if (!QDir().mkpath(QStringLiteral(VORLIX_GOLDEN_DIR)) || !actual.save(goldenPath))
            return ::testing::AssertionFailure() << "could not write the golden " << goldenPath.toStdString();
        return ::testing::AssertionSuccess();
    }

    const QString stem = QStringLiteral(VORLIX_GOLDEN_OUTPUT_DIR "/%1").arg(name);
    // Creates the stem's folder, including any subfolders named in `name`. Failed saves are
    // ignored, since the failure is reported anyway.
    QDir().mkpath(QFileInfo(stem).absolutePath());
    actual.save(stem + QStringLiteral("-actual.png"));
    if (!expected.isNull())
        expected.save(stem + QStringLiteral("-expected.png"));
    if (!comparison.diff.isNull())
        comparison.diff.save(stem + QStringLiteral("-diff.png"));
    return ::testing::AssertionFailure() << name.toStdString() << ": " << problem.toStdString() << "; images in "
                                         << stem.toStdString() << "-{actual,expected,diff}.png"
                                         << " (VORLIX_UPDATE_GOLDEN=1 rewrites the golden)";
}

} // namespace vorlix::test
