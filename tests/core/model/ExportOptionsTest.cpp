/*
 * Checks how export density is chosen: the native density taken from the panels, each resolution
 * setting applied to a canvas width, the default options, and the suffixes and file dialog filter
 * of each image type.
 */
#include "core/model/ExportOptions.h"

#include "support/ModelBuilders.h"

#include <gtest/gtest.h>

using namespace vorlix;
using namespace Qt::StringLiterals;

namespace {

// Each pair gives one 100×100 panel its pixels per point and its scale. Ids count up from 10, two
// per panel.
DocumentModel documentWith(std::vector<std::pair<double, double>> densitiesAndScales)
{
    DocumentModel d;
    int n = 10;
    for (const auto& [pixelsPerPoint, scale] : densitiesAndScales) {
        Panel p;
        p.id = test::uuid(n++);
        p.imageID = test::uuid(n++);
        p.pixelSize = {100, 100};
        p.pixelsPerPoint = pixelsPerPoint;
        p.scale = scale;
        d.panels.push_back(p);
    }
    return d;
}

ExportOptions at(ExportOptions::Resolution resolution)
{
    ExportOptions o;
    o.resolution = resolution;
    return o;
}

} // namespace

TEST(ExportOptions, NativeDensityIsTheDensestPanelAtItsScale)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> panels;
        double expected;
    };
    // Native density is the largest pixelsPerPoint divided by scale, so 2/0.5 = 4 beats 1/1. With
    // no panels it is 1.0, a zero scale still gives a finite value, and sparse panels are not
    // raised to 1.
    const Case cases[] = {
        {"no panels", {}, 1.0},
        {"two densities", {{2, 1}, {1, 1}}, 2.0},
        {"scaled down", {{2, 0.5}, {1, 1}}, 4.0},
        {"zero scale", {{2, 0}}, 20000.0},
        {"only sparse panels", {{0.5, 1}, {0.25, 1}}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentModel d = documentWith(c.panels);
        EXPECT_DOUBLE_EQ(nativePixelsPerPoint(d), c.expected);
        EXPECT_DOUBLE_EQ(exportPixelsPerPoint(d, at(ExportOptions::Native{}), Rect(0, 0, 10, 10)), c.expected);
    }
}

TEST(ExportOptions, ResolutionGivesTheExportDensity)
{
    const DocumentModel d = documentWith({{2, 1}, {1, 1}});
    struct Case {
        const char* name;
        ExportOptions::Resolution resolution;
        double canvasWidth;
        double expected;
    };
    // Native density here is 2. A 500-wide canvas is 1000 px at that density, within a cap of 1200
    // or 1000, so 2 stays. An 800-wide canvas is 1600 px, so the result is 1200/800 = 1.5. A zero
    // width, or a cap of zero or below, leaves the native density.
    const Case cases[] = {
        {"normal", ExportOptions::Normal{}, 500, 1.0},
        {"fixed scale", ExportOptions::Scale{3}, 500, 3.0},
        {"cap wider than the native picture", ExportOptions::MaxWidth{1200}, 500, 2.0},
        {"cap met exactly", ExportOptions::MaxWidth{1000}, 500, 2.0},
        {"cap narrower than the native picture", ExportOptions::MaxWidth{1200}, 800, 1.5},
        {"cap on a canvas without width", ExportOptions::MaxWidth{1200}, 0, 2.0},
        {"cap of zero pixels", ExportOptions::MaxWidth{0}, 800, 2.0},
        {"negative cap", ExportOptions::MaxWidth{-5}, 800, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(exportPixelsPerPoint(d, at(c.resolution), Rect(-40, 0, c.canvasWidth, 300)), c.expected);
    }
    // A null canvas rect also falls back to native density, however small the cap.
    EXPECT_DOUBLE_EQ(exportPixelsPerPoint(d, at(ExportOptions::MaxWidth{100}), Rect::null()), 2.0);
}

TEST(ExportOptions, DefaultsAndFormatType)
{
    const ExportOptions o;
    EXPECT_EQ(o.resolution, ExportOptions::Resolution(ExportOptions::Normal{}));
    EXPECT_EQ(o.color, ExportOptions::ColorHandling::sRGB);
    EXPECT_EQ(o.format, (ExportOptions::Format{ImageType::png, 0.9}));
    EXPECT_FALSE(o.background);

    ExportOptions jpeg = o;
    jpeg.format = {ImageType::jpeg, 0.7};
    jpeg.background = CanvasBackground(TransparentBackground{});
    EXPECT_NE(jpeg, o);
    // Quality is part of the format's equality.
    EXPECT_NE(jpeg.format, (ExportOptions::Format{ImageType::jpeg, 0.8}));
}

TEST(ImageType, FilesAreNamedByTheirRows)
{
    EXPECT_EQ(suffixes(ImageType::png), QStringList{u"png"_s});
    EXPECT_EQ(nameFilter(ImageType::png), u"Immagine PNG (*.png)"_s);
    EXPECT_EQ(suffixes(ImageType::jpeg), (QStringList{u"jpg"_s, u"jpeg"_s}));
    EXPECT_EQ(nameFilter(ImageType::jpeg), u"Immagine JPEG (*.jpg *.jpeg)"_s);
}
