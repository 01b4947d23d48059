/*
 * Checks Exporter's entry points against one another and against fixed expectations: pixel sizes
 * for each size choice, backgrounds kept or flattened per image type, recorded density, refusals,
 * and bitmaps taller than the raster engine reaches. Each test builds a DocumentModel from
 * imagePanel panels whose pictures sit in a TestImages provider under the panel's imageID, then
 * calls renderImage for the reference bitmap. The other paths (renderRows,
 * renderImageSharingPicture, unchangedPicture, writePng and exportImage) are held to that bitmap
 * or its encoded file, pixel for pixel or byte for byte. Colours are compared with near and a
 * small tolerance wherever blending or lossy coding can move a channel.
 */
#include "core/imaging/Exporter.h"

#include "core/document/DocumentAnnotations.h"
#include "core/imaging/ImageCoding.h"
#include "core/imaging/PngEncoder.h"
#include "core/model/EnumerationTable.h"
#include "core/model/ExportBackground.h"
#include "support/RenderFixtures.h"

#include <QColorSpace>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

using namespace vorlix;
using namespace vorlix::test;

namespace {

// Builds a one-panel document at the origin whose picture is a solid colour of `size` pixels,
// registered under the panel's imageID; at 2 pixels per point a size of {2000, 600} covers 1000 ×
// 300 points.
DocumentModel panelDocument(TestImages& images, Size size, double pixelsPerPoint, QColor colour = Qt::red)
{
    DocumentModel doc;
    doc.panels = {imagePanel(1, {0, 0}, size, pixelsPerPoint)};
    images.add(doc.panels[0].imageID, solidImage(int(size.width), int(size.height), colour));
    return doc;
}

// Only resolution, format and background are set; leaving background absent keeps the document's
// own background, which the transparency test below relies on.
ExportOptions options(ExportOptions::Resolution resolution, ExportOptions::Format format = {},
                      std::optional<CanvasBackground> background = std::nullopt)
{
    ExportOptions o;
    o.resolution = resolution;
    o.format = format;
    o.background = background;
    return o;
}

} // namespace

TEST(Exporter, PixelSizesOfTheSizeChoices)
{
    TestImages images;
    DocumentModel noPanels;
    // A document with only an annotation still has canvas bounds, and its original size is those
    // bounds rounded to whole pixels.
    noPanels.annotations = {Annotation::make(uuid(1), AnnotationKind::rectangle, {{0, 0}, {100, 50}})};
    const Rect bounds = canvasBounds(noPanels);
    EXPECT_EQ(pixelSize(ExportSize::original, noPanels),
              (Exporter::PixelSize{roundedInt64(bounds.width()), roundedInt64(bounds.height())}));

    const DocumentModel wide = panelDocument(images, {2000, 600}, 2); // 1000 x 300 points
    struct Case {
        ExportSize size;
        Exporter::PixelSize expected;
    };
    // Original keeps the picture's 2000 × 600 pixels and normal gives one pixel per point; each
    // width cap scales the 2000 original pixels, so 1200/2000 = 0.6 gives 360 rows and 800/2000 =
    // 0.4 gives 240.
    for (const Case c : {Case{ExportSize::original, {2000, 600}}, Case{ExportSize::normal, {1000, 300}},
                         Case{ExportSize::maxWidth1200, {1200, 360}}, Case{ExportSize::maxWidth800, {800, 240}}}) {
        SCOPED_TRACE(enumText(c.size));
        EXPECT_EQ(pixelSize(c.size, wide), c.expected);
        // The rendered bitmap must agree with pixelSize, and for every size choice here it comes
        // as premultiplied ARGB32 tagged sRGB.
        const auto image = Exporter::renderImage(wide, images, options(resolution(c.size)));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), QSize(int(c.expected.width), int(c.expected.height)));
        EXPECT_EQ(image->format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(image->colorSpace(), QColorSpace(QColorSpace::SRgb));
    }
}

namespace {

// Behind a panel with padding: the document's background, or the one the export chooses.
QColor exportedBackground(const CanvasBackground& document, const ExportOptions& o, bool decoded)
{
    TestImages images;
    DocumentModel doc = panelDocument(images, {20, 20}, 1);
    // With padding 10 the 20 × 20 panel covers pixels 10 to 29, leaving (2, 2) on the background
    // and (20, 20) on the red picture.
    doc.padding = 10;
    doc.background = document;
    const auto image = Exporter::renderImage(doc, images, o);
    // An invalid colour is returned when rendering fails or the panel is not where expected, so
    // the caller's near check fails instead of taking a wrong pixel for the background.
    if (!image || image->pixelColor(20, 20) != QColor(Qt::red))
        return {};
    if (!decoded)
        return image->pixelColor(2, 2);
    // The decoded path encodes the export in its chosen type and reads it back, so a type that
    // drops alpha shows its flattened colour.
    const auto data = Exporter::exportImage(doc, images, o);
    return data ? ImageCoding::decode(*data).pixelColor(2, 2) : QColor();
}

} // namespace

TEST(Exporter, EachTypeKeepsTransparencyOrComposesItOverWhiteAsItsRowSays)
{
    // The document's background, as a type with alpha keeps it and as one without shows it.
    struct Case {
        const char* name;
        CanvasBackground document;
        QColor kept;
        QColor flattened;
    };
    const Case cases[] = {
        {"transparent", TransparentBackground{}, QColor(0, 0, 0, 0), Qt::white},
        // A translucent colour is composed over white, not darkened toward black.
        {"translucent white", ColorBackground{{1, 1, 1, 0.5}}, QColor(255, 255, 255, 128), Qt::white},
        {"translucent black", ColorBackground{{0, 0, 0, 0.5}}, QColor(0, 0, 0, 128), QColor(128, 128, 128)},
    };
    for (const ImageType type : allEnumerators<ImageType>()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.name << " as " << QString::fromUtf16(imageTypeRow(type).title).toStdString());
            // Whether a type keeps alpha comes from its row in imageTypeRow; a type without it
            // must show the background composed over white, so 50% black gives 255 × 0.5 ≈ 128
            // grey.
            const QColor expected = imageTypeRow(type).keepsAlpha ? c.kept : c.flattened;
            const ExportOptions o = options(ExportOptions::Normal{}, {type});
            // The drawn bitmap gets a tolerance of 1, the decoded file 4, to leave room for lossy
            // coding and alpha rounding.
            const QColor drawn = exportedBackground(c.document, o, false);
            EXPECT_TRUE(near(drawn, expected, 1)) << drawn.name(QColor::HexArgb).toStdString();
            const QColor written = exportedBackground(c.document, o, true);
            EXPECT_TRUE(near(written, expected, 4)) << written.name(QColor::HexArgb).toStdString();
        }
    }
}

TEST(Exporter, TheExportBackgroundReplacesTheDocumentsOwn)
{
    struct Case {
        const char* name;
        CanvasBackground document;
        ExportBackground chosen;
        QColor expected;
    };
    const Case cases[] = {
        {"white over transparent", TransparentBackground{}, ExportBackground::white, Qt::white},
        {"transparent over blue", ColorBackground{{0, 0, 1, 1}}, ExportBackground::transparent, QColor(0, 0, 0, 0)},
        {"the document's blue", ColorBackground{{0, 0, 1, 1}}, ExportBackground::document, Qt::blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // canvasBackground turns the chosen ExportBackground into the background drawn; the
        // document choice keeps the document's blue, and the other two override whatever the
        // document holds.
        const QColor drawn =
            exportedBackground(c.document, options(ExportOptions::Normal{}, {}, canvasBackground(c.chosen)), false);
        EXPECT_TRUE(near(drawn, c.expected, 1)) << drawn.name(QColor::HexArgb).toStdString();
    }
}

TEST(Exporter, EncodedFilesRecordTheExportDensity)
{
    TestImages images;
    const DocumentModel doc = panelDocument(images, {40, 20}, 2);
    for (const ImageType type : allEnumerators<ImageType>()) {
        SCOPED_TRACE(QString::fromUtf16(imageTypeRow(type).title).toStdString());
        // Native keeps 2 pixels per point, so every type's file must record 72 × 2 = 144 dots per
        // inch and decode to the panel's 40 × 20 pixels.
        const auto data = Exporter::exportImage(doc, images, options(ExportOptions::Native{}, {type, 0.8}));
        ASSERT_TRUE(data);
        EXPECT_NEAR(ImageCoding::dotsPerInch(*data).value_or(0), 144, 0.5)
            << "its writer records no density, or ImageCoding::dotsPerInch (src/core/imaging/ImageCoding.cpp) "
               "does not read it back";
        EXPECT_EQ(ImageCoding::decode(*data).size(), QSize(40, 20));
    }
}

TEST(Exporter, RefusesEmptyAndOversizedCanvases)
{
    TestImages images;
    // An empty document has nothing to draw: render reports emptyCanvas and exportImage gives
    // nothing.
    EXPECT_EQ(
        std::get<Exporter::RenderFailure>(Exporter::render(DocumentModel{}, images, options(ExportOptions::Native{}))),
        Exporter::RenderFailure::emptyCanvas);
    EXPECT_FALSE(Exporter::exportImage(DocumentModel{}, images, options(ExportOptions::Native{})));

    const DocumentModel doc = panelDocument(images, {100, 100}, 1);
    // Scaling the 100-point panel by 10^6 asks for 10^8 pixels a side, which render refuses as
    // tooLarge.
    const auto huge = Exporter::render(doc, images, options(ExportOptions::Scale{1e6}));
    ASSERT_TRUE(std::holds_alternative<Exporter::RenderFailure>(huge));
    EXPECT_EQ(std::get<Exporter::RenderFailure>(huge), Exporter::RenderFailure::tooLarge);
    EXPECT_FALSE(Exporter::failureMessage(Exporter::RenderFailure::tooLarge).isEmpty());
    // pixelSize also gives nothing for a NaN scale or for one whose product with the 10-point
    // bounds lies far beyond any 64-bit pixel count.
    EXPECT_FALSE(Exporter::pixelSize(Rect(0, 0, 10, 10), std::nan("")));
    EXPECT_FALSE(Exporter::pixelSize(Rect(0, 0, 10, 10), 1e300));
}

TEST(Exporter, TallDocumentIsDrawnWholeBeyondTheRasterLimits)
{
    // 40,000 pixels high: more than the raster engine's 16.16 fixed point reaches.
    TestImages images;
    DocumentModel doc;
    doc.panels = {imagePanel(1, {0, 0}, {30, 40000})};
    QImage picture = solidImage(30, 40000, Qt::red);
    {
        QPainter p(&picture);
        p.fillRect(0, 39000, 30, 1000, Qt::green);
        p.fillRect(0, 33000, 15, 10, Qt::blue);
    }
    images.add(doc.panels[0].imageID, picture);
    // Rounded corners and a spotlight whose hole sits near the bottom make the exporter clip and
    // dim over the whole height.
    doc.panelCornerRadius = 6;
    doc.panels[0].annotations = {Annotation::make(uuid(5), AnnotationKind::spotlight, {{0, 36000}, {30, 36010}})};

    const auto image = Exporter::renderImage(doc, images, options(ExportOptions::Native{}));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), QSize(30, 40000));
    // The spotlight (0.55) dims the whole panel but its hole, across every tile.
    const QColor dimRed(115, 0, 0);
    // Rows on each side of 16384 and 32768 catch seams between tiles; dimming by 0.55 leaves 255 ×
    // 0.45 ≈ 115 of red.
    for (const int y : {100, 16383, 16384, 20000, 32767, 32768, 35000, 38999})
        EXPECT_TRUE(near(image->pixelColor(20, y), dimRed, 2)) << y;
    EXPECT_TRUE(near(image->pixelColor(5, 33005), QColor(0, 0, 115), 2));
    EXPECT_TRUE(near(image->pixelColor(15, 39500), QColor(0, 115, 0), 2));
    EXPECT_TRUE(near(image->pixelColor(15, 39999), QColor(0, 115, 0), 2));
    // Inside the spotlight's hole, rows 36000 to 36010, the picture stays at full red.
    EXPECT_EQ(image->pixelColor(20, 36005), QColor(Qt::red));
}

// Rows rendered alone are the whole render's, pixel for pixel: across the raster engine's
// tiles, with strokes, layers and a spotlight crossing them, over an opaque format's white,
// and cut to the bitmap.
TEST(Exporter, RowsAloneAreThoseOfTheWholeRender)
{
    TestImages images;
    DocumentModel doc;
    // A fractional padding puts the panel's edges between pixels, so any rounding of the row
    // offset would show in the first and last rows.
    doc.padding = 3.3;
    doc.panelCornerRadius = 6;
    doc.panels = {imagePanel(1, {0, 0}, {60, 40000})};
    QImage picture(60, 40000, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 4, (y / 7) % 256, (x * y) % 256));
    images.add(doc.panels[0].imageID, picture);
    Style thin = Style::defaults(AnnotationKind::line);
    thin.lineWidth = 1;
    Style translucent = Style::defaults(AnnotationKind::arrow);
    translucent.opacity = 0.6;
    doc.panels[0].annotations = {
        Annotation::make(uuid(5), AnnotationKind::spotlight, {{10, 16000}, {50, 16800}}),
        Annotation::make(uuid(6), AnnotationKind::line, {{1.5, 100.2}, {58.3, 32900.7}}, {}, thin),
        Annotation::make(uuid(7), AnnotationKind::arrow, {{55.2, 16300.1}, {4.4, 16420.6}}, {}, translucent),
        Annotation::make(uuid(8), AnnotationKind::blur, {{5, 32700}, {45, 32850}})};
    struct Case {
        int first;
        int end;
        ImageType type;
    };
    // Ranges straddle the 16384 and 32768 boundaries, one is encoded as JPEG so its opaque white
    // background is drawn, and the last starts at row 40000, beyond the picture, so it is cut to
    // the bitmap's height.
    for (const Case c :
         {Case{0, 20, ImageType::png}, Case{16370, 16400, ImageType::png}, Case{16380, 16440, ImageType::jpeg},
          Case{32760, 32800, ImageType::png}, Case{40000, 40050, ImageType::png}}) {
        SCOPED_TRACE(testing::Message() << c.first << "..." << c.end);
        const ExportOptions o = options(ExportOptions::Native{}, {c.type, 0.9});
        const QImage whole = *Exporter::renderImage(doc, images, o);
        const auto rows = Exporter::renderRows(doc, images, o, c.first, c.end);
        ASSERT_TRUE(std::holds_alternative<QImage>(rows));
        // Rows past the end are clipped as the whole render's are, so only rows the whole bitmap
        // has are compared.
        const int end = std::min(c.end, whole.height());
        EXPECT_EQ(std::get<QImage>(rows), whole.copy(0, c.first, whole.width(), end - c.first));
    }
    // A range lying wholly below the bitmap gives a null image rather than a failure.
    EXPECT_TRUE(
        std::get<QImage>(Exporter::renderRows(doc, images, options(ExportOptions::Native{}), 50000, 50010)).isNull());
    // An oversized scale fails the same way for rows as for the whole render.
    EXPECT_EQ(
        std::get<Exporter::RenderFailure>(Exporter::renderRows(doc, images, options(ExportOptions::Scale{1e6}), 0, 10)),
        Exporter::RenderFailure::tooLarge);
}

// A picture with nothing drawn over or around it is its own bitmap, in its own memory; any
// other document gets the bitmap renderImage draws, pixel for pixel, even when only its last
// group of rows differs from the picture, and is not told unchanged.
TEST(Exporter, TheBitmapSharesThePictureOnlyWhenItIsThatPicture)
{
    QImage picture(1024, 8200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, (y / 7) % 256, (x * y) % 256));
    // A translucent picture exported as JPEG must be composed over white, so its bitmap cannot be
    // the picture's own memory.
    QImage translucent(300, 200, QImage::Format_ARGB32_Premultiplied);
    translucent.fill(qRgba(40, 0, 0, 128));
    struct Case {
        const char* what;
        QImage picture;
        std::function<void(DocumentModel&)> change;
        ImageType type;
        bool shared;
    };
    const Case cases[] = {
        {"as it is", picture, [](DocumentModel&) {}, ImageType::png, true},
        {"a line in its last rows", picture,
         [](DocumentModel& doc) {
             // A line only in rows 8150 to 8190 of the 8200 checks that a change confined to the
             // last rows is still seen as a change.
             doc.panels[0].annotations = {Annotation::make(uuid(5), AnnotationKind::line, {{10, 8150}, {900, 8190}})};
         },
         ImageType::png, false},
        {"rounded corners", picture, [](DocumentModel& doc) { doc.panelCornerRadius = 6; }, ImageType::png, false},
        {"translucent, over white", translucent, [](DocumentModel&) {}, ImageType::jpeg, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestImages images;
        DocumentModel doc;
        // The panel is as many points as the picture has pixels, so the native export has the
        // picture's size.
        doc.panels = {imagePanel(1, {0, 0}, {double(c.picture.width()), double(c.picture.height())})};
        images.add(doc.panels[0].imageID, c.picture);
        c.change(doc);
        const ExportOptions o = options(ExportOptions::Native{}, {c.type, 0.9});
        const std::optional<QImage> made = Exporter::renderImageSharingPicture(doc, images, o);
        ASSERT_TRUE(made);
        const QImage whole = *Exporter::renderImage(doc, images, o);
        EXPECT_EQ(*made, whole);
        EXPECT_EQ(made->colorSpace(), whole.colorSpace());
        // Sharing is judged by pointer: only the untouched picture may hand back its own pixel
        // memory, and unchangedPicture answers in exactly those cases.
        EXPECT_EQ(made->constBits() == c.picture.constBits(), c.shared);
        const std::optional<QImage> unchanged = Exporter::unchangedPicture(doc, images, o);
        ASSERT_EQ(unchanged.has_value(), c.shared);
        if (unchanged) {
            EXPECT_EQ(unchanged->constBits(), c.picture.constBits());
        }
    }
}

// The PNG written as its rows are drawn is the export's file, byte for byte: on the
// document's own transparent background and on a colour, with a blur, a spotlight and a
// line crossing the groups of rows; each image is taken from the provider once.
TEST(Exporter, ThePngWrittenAsItsRowsAreDrawnIsTheExportsFile)
{
    // Counts each image request per id; the map is mutable because image is const in
    // ImageProviding.
    struct CountedImages final : ImageProviding {
        TestImages images;
        mutable std::map<QUuid, int> asked;
        QImage image(const QUuid& id) const override
        {
            ++asked[id];
            return images.image(id);
        }
    };
    CountedImages counted;
    DocumentModel doc;
    doc.padding = 10;
    doc.panels = {imagePanel(1, {0, 0}, {1200, 5000})};
    QImage picture(1200, 5000, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, (y / 7) % 256, (x * y) % 251));
    counted.images.add(doc.panels[0].imageID, picture);
    doc.panels[0].annotations = {Annotation::make(uuid(5), AnnotationKind::spotlight, {{100, 3000}, {900, 3900}}),
                                 Annotation::make(uuid(6), AnnotationKind::line, {{1.5, 100.2}, {1158.3, 4900.7}}),
                                 Annotation::make(uuid(7), AnnotationKind::blur, {{50, 2800}, {1100, 4200}})};
    for (const CanvasBackground background :
         {CanvasBackground{TransparentBackground{}}, CanvasBackground{ColorBackground{RGBAColor{0.1, 0.5, 0.9, 1}}}}) {
        SCOPED_TRACE(std::holds_alternative<TransparentBackground>(background) ? "transparent" : "colour");
        doc.background = background;
        const ExportOptions o = options(ExportOptions::Native{});
        // Counts are cleared for each background so the check covers one writePng alone;
        // exportImage below asks again only after that check.
        counted.asked.clear();
        PngBytes sink;
        ASSERT_TRUE(Exporter::writePng(doc, counted, o, sink));
        // writePng must take the one picture from the provider once, even though it draws the rows
        // in groups.
        EXPECT_EQ(counted.asked, (std::map<QUuid, int>{{doc.panels[0].imageID, 1}}));
        EXPECT_EQ(sink.bytes, *Exporter::exportImage(doc, counted, o));
    }
    PngBytes sink;
    // An oversized scale makes writePng report failure.
    EXPECT_FALSE(Exporter::writePng(doc, counted, options(ExportOptions::Scale{1e6}), sink));
}

TEST(Exporter, ExportBackgroundTexts)
{
    // There are exactly three export backgrounds, and every background and size text reads back to
    // its own value.
    EXPECT_EQ(allCases<ExportBackground>().size(), 3u);
    for (const ExportBackground b : allCases<ExportBackground>())
        EXPECT_EQ(enumFromText<ExportBackground>(enumText(b)), b);
    for (const ExportSize s : allCases<ExportSize>())
        EXPECT_EQ(enumFromText<ExportSize>(enumText(s)), s);
    // Reading is exact: a different capitalisation gives nothing.
    EXPECT_FALSE(enumFromText<ExportBackground>("White"));
    EXPECT_FALSE(enumFromText<ExportSize>("maxwidth800"));
    EXPECT_EQ(title(ExportBackground::document), QStringLiteral("Come nel documento"));
}
