/*
 * Checks TextLayout end to end. It covers choosing a font from a Style, padding, measuring text
 * boxes in canvas points, per-line metrics and attributed text, and drawing through a QPainter
 * into images. It also checks the two caches behind it: TextSizeCache, which drops the least
 * recently used entry, and GlyphOutlineCache. The drawing tests render with render, find the
 * painted pixels with inkBox, and compare them with TextLayout::size, so measuring and drawing
 * must agree on line breaks, padding and alignment. Several tests repeat a measure or clear a
 * cache to show remembered results match fresh ones. The expected family names assume the system
 * font resolves to DejaVu Sans.
 */
#include "core/shapes/TextLayout.h"
#include "core/shapes/GlyphOutlineCache.h"
#include "core/shapes/TextSizeCache.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <gtest/gtest.h>

#include <cmath>

using namespace vorlix;

namespace {

Style textStyle(double fontSize = 22)
{
    Style s = Style::defaults(AnnotationKind::text);
    s.fontSize = fontSize;
    s.fill = FillMode::none;
    s.textBoxBorder = false;
    return s;
}

// DejaVu Sans's ascender and descender as fractions of the em (hhea 1901 and 483 of 2048).
constexpr double dejaVuAscent = 1901.0 / 2048;
constexpr double dejaVuDescent = 483.0 / 2048;

// Draws into a transparent image of `canvas` points at `scale` device pixels per point.
QImage render(const QString& text, const Style& style, Point at, const std::optional<Rect>& frame, Size canvas,
              double scale, int dpi = 96)
{
    // The image size is the canvas in points times the scale, rounded up, so the canvas is never
    // cut off.
    QImage image(static_cast<int>(std::ceil(canvas.width * scale)), static_cast<int>(std::ceil(canvas.height * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scaling the painter lets TextLayout::draw work in canvas points while the image holds device
    // pixels.
    painter.scale(scale, scale);
    TextLayout::draw(text, style, at, painter, frame);
    return image;
}

// The smallest pixel rectangle holding every pixel with any ink; null when there is none.
QRect inkBox(const QImage& image)
{
    // A default QRect is null, and OR-ing a null rectangle with another gives the other, so the
    // first inked pixel starts the box.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Any alpha above zero counts as ink, including faint antialiased edges.
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) > 0)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

} // namespace

TEST(TextLayout, FontsFollowTheStyle)
{
    struct Case {
        const char* name;
        std::optional<QString> family;
        double fontSize;
        bool bold;
        const char* expectedFamily;
        double expectedSize;
    };
    // A missing family means the system font. Sizes below 4, and NaN, are raised to 4.
    const Case cases[] = {
        {"system font", std::nullopt, 22, false, "DejaVu Sans", 22},
        {"named family, bold", QStringLiteral("DejaVu Serif"), 13.5, true, "DejaVu Serif", 13.5},
        {"too small", std::nullopt, 2, false, "DejaVu Sans", 4},
        {"not a number", std::nullopt, std::nan(""), false, "DejaVu Sans", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Style s = textStyle(c.fontSize);
        s.fontName = c.family;
        s.fontBold = c.bold;
        const QFont f = TextLayout::font(s);
        EXPECT_EQ(QFontInfo(f).family(), QString::fromLatin1(c.expectedFamily));
        EXPECT_DOUBLE_EQ(f.pointSizeF(), c.expectedSize);
        EXPECT_EQ(f.bold(), c.bold);
        EXPECT_EQ(f.hintingPreference(), QFont::PreferNoHinting);
    }

    Style unknown = textStyle();
    unknown.fontName = QStringLiteral("Nessuna Famiglia Così");
    // An unknown family still resolves to some installed family.
    EXPECT_FALSE(QFontInfo(TextLayout::font(unknown)).family().isEmpty());
    // The width includes 8 points of padding, so anything above 8 shows that the text itself has
    // an advance.
    EXPECT_GT(TextLayout::size(QStringLiteral("Testo"), unknown, std::nullopt).width, 8);
}

TEST(TextLayout, PaddingGrowsWithABorderOrAFill)
{
    Style plain = textStyle();
    Style bordered = plain;
    bordered.textBoxBorder = true;
    Style filled = plain;
    filled.fill = FillMode::translucent;
    EXPECT_EQ(TextLayout::padding(plain), 4);
    EXPECT_EQ(TextLayout::padding(bordered), 8);
    EXPECT_EQ(TextLayout::padding(filled), 8);

    const QString text = QStringLiteral("Due righe\ndi testo");
    const Size a = TextLayout::size(text, plain, std::nullopt);
    const Size b = TextLayout::size(text, bordered, std::nullopt);
    // Padding goes from 4 to 8 and is added on each side, so the box grows by exactly 8 in both
    // directions.
    EXPECT_EQ(b.width, a.width + 8);
    EXPECT_EQ(b.height, a.height + 8);
}

TEST(TextLayout, AttributedTextCarriesColourAlignmentAndAContrastingOutline)
{
    struct Case {
        RGBAColor color;
        RGBAColor outline;
    };
    const Case cases[] = {
        {RGBAColor::white(), RGBAColor::hex("#1C1C1E")},
        {RGBAColor::black(), RGBAColor::white()},
        {RGBAColor{1, 1, 0, 0.5}, RGBAColor::hex("#1C1C1E")}, // luma 0.93
        {RGBAColor{1, 0.2, 0.2, 1}, RGBAColor::white()},      // luma 0.37
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color.hexString().toStdString());
        Style s = textStyle(30);
        s.strokeColor = c.color;
        s.textAlignment = TextAlignment::right;
        // The third argument selects the outline pass: without it no outline colour is set.
        const TextLayout::AttributedText fill = TextLayout::attributedString(QStringLiteral("Ciao"), s, false);
        EXPECT_EQ(fill.text, QStringLiteral("Ciao"));
        EXPECT_EQ(fill.color, c.color);
        EXPECT_EQ(fill.alignment, TextAlignment::right);
        EXPECT_FALSE(fill.outlineColor);

        const TextLayout::AttributedText outline = TextLayout::attributedString(QStringLiteral("Ciao"), s, true);
        // The outline colour contrasts with the text by luma, dark for light colours and white for
        // dark ones, whatever the colour's alpha.
        EXPECT_EQ(outline.outlineColor, c.outline);
        // The outline width is 0.18 times the font size: 5.4 at size 30.
        EXPECT_DOUBLE_EQ(outline.outlineWidth, 0.18 * 30);
    }
}

TEST(TextLayout, BoxesMeasureInCanvasPoints)
{
    // One line is ascent + descent of the font in canvas points, whatever the screen's DPI.
    for (const double fontSize : {8.0, 22.0, 37.5}) {
        SCOPED_TRACE(fontSize);
        const Size m = TextLayout::size(QStringLiteral("M"), textStyle(fontSize), std::nullopt);
        // The small 1e-9 keeps a product that is a whole number from being rounded up by
        // floating-point error. At size 22: 22 × 1.16406 = 25.61, ceil gives 26, plus 8 gives 34.
        EXPECT_EQ(m.height, std::ceil(fontSize * (dejaVuAscent + dejaVuDescent) - 1e-9) + 8);
        const TextLayout::LineMetrics line =
            TextLayout::lineMetrics(QStringLiteral("M"), TextLayout::font(textStyle(fontSize)));
        EXPECT_NEAR(line.ascent, fontSize * dejaVuAscent, 0.02);
        EXPECT_NEAR(line.descent, fontSize * dejaVuDescent, 0.02);
        // The width is the line's advance rounded up, plus twice the padding.
        EXPECT_EQ(m.width, std::ceil(line.advance) + 8);
    }
}

TEST(TextLayout, FractionalSizesScaleExactly)
{
    // Hinting off and no whole-pixel font sizes: widths are linear in the font size.
    const QString text = QStringLiteral("Il testo scala in modo lineare, 0123456789");
    Style s = textStyle(11.3);
    const double small = TextLayout::lineMetrics(text, TextLayout::font(s)).advance;
    s.fontSize = 22.6;
    const double large = TextLayout::lineMetrics(text, TextLayout::font(s)).advance;
    s.fontSize = 23;
    const double larger = TextLayout::lineMetrics(text, TextLayout::font(s)).advance;
    // Doubling 11.3 to 22.6 must double the advance within 0.1 %, and 23 against 22.6 must keep
    // the ratio within 1e-4.
    EXPECT_NEAR(large, 2 * small, 1e-3 * large);
    EXPECT_NEAR(larger / large, 23 / 22.6, 1e-4);
}

TEST(TextLayout, LineMetricsFollowTheWeightAndFamilyAcrossRepeatedMeasures)
{
    // Metrics are memoised: repeated measures agree, and a font differing only in weight
    // or family is measured for itself.
    const QString text = QStringLiteral("Salva il documento");
    Style s = textStyle(20);
    s.fontBold = false;
    const QFont regular = TextLayout::font(s);
    s.fontBold = true;
    const QFont bold = TextLayout::font(s);
    QFont mono = regular;
    mono.setFamilies({QStringLiteral("DejaVu Sans Mono")});
    // The second round reads remembered metrics, so each check covers both a fresh and a cached
    // measure.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const double r = TextLayout::lineMetrics(text, regular).advance;
        const double b = TextLayout::lineMetrics(text, bold).advance;
        const double m = TextLayout::lineMetrics(text, mono).advance;
        // Bold must be more than 3 % wider than regular; an equal value would mean a cache entry
        // shared between the two weights.
        EXPECT_GT(b, r * 1.03);
        EXPECT_NE(m, r);
        // A repeated measure must return exactly the same double, not merely a close one.
        EXPECT_DOUBLE_EQ(TextLayout::lineMetrics(text, regular).advance, r);
    }
}

TEST(TextLayout, RedrawsRelayOutForAnotherWidthOrAlignment)
{
    // Layouts are kept between draws: a box drawn again narrower wraps again, and a
    // right-aligned box is not drawn with a left-aligned layout.
    const QString text = QStringLiteral("Fare clic qui e poi su Salva");
    Style s = textStyle(20);
    // The lambda changes the alignment on the shared style, renders into a 420 × 220 image at
    // scale 1 inside a frame at (10, 10), and returns the ink box.
    const auto ink = [&](double width, TextAlignment alignment) {
        s.textAlignment = alignment;
        return inkBox(render(text, s, {}, Rect{10, 10, width, 200}, {420, 220}, 1));
    };
    for (int round = 0; round < 2; ++round) { // the second round meets kept layouts
        SCOPED_TRACE(round);
        const QRect wide = ink(400, TextAlignment::left);
        const QRect narrow = ink(150, TextAlignment::left);
        const QRect right = ink(400, TextAlignment::right);
        // At width 150 the text wraps onto at least three lines, so its ink is more than twice as
        // tall as the single wide line.
        EXPECT_GT(narrow.height(), 2 * wide.height());
        EXPECT_LT(narrow.width(), wide.width());
        // Right alignment shifts the same ink more than 20 pixels right without changing its
        // width.
        EXPECT_GT(right.left(), wide.left() + 20);
        EXPECT_EQ(right.width(), wide.width());
    }
}

TEST(TextLayout, EmptyTextAndFinalLineFeedsMeasureAsLines)
{
    const Style s = textStyle();
    const Size one = TextLayout::size(QStringLiteral("abc"), s, std::nullopt);
    const Size two = TextLayout::size(QStringLiteral("abc\nabc"), s, std::nullopt);
    ASSERT_GT(two.height, one.height);
    // One line's height is taken from the difference between one and two lines, rather than being
    // computed from the font.
    const double lineHeight = two.height - one.height;

    struct Case {
        const char* text;
        int lines;
    };
    // A final line feed adds an empty line, "\r\n" is a single break, and a lone "\r" breaks a
    // line.
    const Case cases[] = {{"", 1}, {"abc", 1}, {"abc\n", 2}, {"abc\n\n", 3}, {"a\r\nb", 2}, {"a\rb\nc", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Size z = TextLayout::size(QString::fromUtf8(c.text), s, std::nullopt);
        // The tolerance of 1 allows for each height being rounded up separately.
        EXPECT_NEAR(z.height, one.height + (c.lines - 1) * lineHeight, 1);
    }
    // Empty text measures as "M", in width as well as height.
    EXPECT_EQ(TextLayout::size(QString(), s, std::nullopt), TextLayout::size(QStringLiteral("M"), s, std::nullopt));
    // Font size 2 is raised to 4, so both sizes measure the same.
    EXPECT_EQ(TextLayout::size(QStringLiteral("x"), textStyle(2), std::nullopt),
              TextLayout::size(QStringLiteral("x"), textStyle(4), std::nullopt));
}

TEST(TextLayout, AGivenWidthIsKeptAndWrapsTheText)
{
    const Style s = textStyle();
    const QString text = QStringLiteral("Una frase abbastanza lunga da andare a capo");
    const Size free = TextLayout::size(text, s, std::nullopt);
    const Size wrapped = TextLayout::size(text, s, 150.5);
    // The given width is returned as it is, not rounded up, and the text wraps to fit it.
    EXPECT_EQ(wrapped.width, 150.5);
    EXPECT_GT(wrapped.height, free.height);

    // Narrower than 2p + 10: laid out 10 points wide (a few letters per line), width kept.
    const Size narrow = TextLayout::size(QStringLiteral("abcdef"), s, 12);
    // 12 is below 2 × 4 + 10 = 18, so the layout width becomes 10, while the reported width stays
    // 12.
    EXPECT_EQ(narrow.width, 12);
    // "a" minus its 8 points of padding is one line, so the six letters take more than three
    // lines.
    EXPECT_GT(narrow.height, 3 * (TextLayout::size(QStringLiteral("a"), s, std::nullopt).height - 8));
    // A negative width is also reported unchanged and laid out like the narrow case.
    EXPECT_EQ(TextLayout::size(QStringLiteral("abcdef"), s, -40), (Size{-40, narrow.height}));
    // A NaN width is not remembered, and still measures.
    EXPECT_EQ(TextLayout::size(QStringLiteral("abcdef"), s, std::nan("")).height, narrow.height);
}

TEST(TextLayout, RememberedSizesMatchFreshOnes)
{
    Style bold = textStyle();
    Style regular = bold;
    regular.fontBold = false;
    Style serif = bold;
    serif.fontName = QStringLiteral("DejaVu Serif");
    Style bordered = bold;
    bordered.textBoxBorder = true;
    const Style styles[] = {bold, regular, serif, bordered, textStyle(40)};
    // Each style is measured unwrapped and at two widths, so first holds three entries per style
    // in this order.
    const std::optional<double> widths[] = {std::nullopt, 60.0, 200.0};
    const QString text = QStringLiteral("Misura ripetuta del testo");

    std::vector<Size> first;
    for (const Style& s : styles)
        for (const auto& w : widths)
            first.push_back(TextLayout::size(text, s, w));
    // Clearing the cache makes the second pass measure from scratch, and it must match the first
    // pass exactly.
    TextLayout::clearSizeCache();
    std::size_t i = 0;
    for (const Style& s : styles)
        for (const auto& w : widths) {
            SCOPED_TRACE(i);
            EXPECT_EQ(TextLayout::size(text, s, w), first[i++]);
        }
    // Different keys do not answer for one another.
    EXPECT_GT(first[0].width, first[3].width);   // bold wider than regular
    // first[1] is the bold style wrapped at 60, which must be taller than the unwrapped first[0].
    EXPECT_NE(first[0].height, first[1].height); // wrapped at 60
}

TEST(TextSizeCache, DropsTheLeastRecentlyUsedEntry)
{
    // Capacity 2. The keys differ only in their text and width.
    TextSizeCache cache(2);
    const auto key = [](const char* text, std::optional<double> width = std::nullopt) {
        return TextSizeKey{QString::fromLatin1(text), std::nullopt, 22, true, 4, width};
    };
    cache.insert(key("a"), {1, 1});
    cache.insert(key("b"), {2, 2});
    // A successful find also marks the entry as most recently used, so "b" becomes the oldest.
    EXPECT_EQ(cache.find(key("a")), (Size{1, 1})); // "a" is now the most recent
    // Inserting a third key evicts "b", the least recently used entry.
    cache.insert(key("c"), {3, 3});
    EXPECT_EQ(cache.count(), 2u);
    EXPECT_FALSE(cache.find(key("b")));
    EXPECT_TRUE(cache.find(key("a")));
    EXPECT_FALSE(cache.find(key("a", 100))); // the width is part of the key
    // Inserting an existing key replaces its value without increasing the count.
    cache.insert(key("a"), {9, 9});
    EXPECT_EQ(cache.find(key("a")), (Size{9, 9}));
    EXPECT_EQ(cache.count(), 2u);
}

TEST(GlyphOutlineCache, StrokesFollowTheWidthAndTheCacheStaysBounded)
{
    QFont f = TextLayout::systemFont(10);
    // A 100-pixel font makes the outline large enough for the 0.5 tolerances below.
    f.setPixelSize(100);
    const QRawFont raw = QRawFont::fromFont(f);
    const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("Hoa"));
    ASSERT_EQ(glyphs.size(), 3);

    // Capacity 2, so the third glyph outline forces an eviction.
    GlyphOutlineCache cache(2);
    const QRectF outline = cache.outline(raw, glyphs[0]).boundingRect();
    ASSERT_FALSE(outline.isEmpty());
    // The widths 10, 30, then 10 again show that a stroke cached for one width is not returned for
    // another.
    for (const double width : {10.0, 30.0, 10.0}) {
        SCOPED_TRACE(width);
        const QRectF stroke = cache.stroke(raw, glyphs[0], width).boundingRect();
        // The stroke runs along the outline, so its bounds extend half the width beyond it on each
        // side.
        EXPECT_NEAR(stroke.left(), outline.left() - width / 2, 0.5);
        EXPECT_NEAR(stroke.bottom(), outline.bottom() + width / 2, 0.5);
    }
    cache.outline(raw, glyphs[1]);
    cache.outline(raw, glyphs[2]);
    EXPECT_LE(cache.count(), 2u);
    // After glyph 0 may have been evicted, asking for it again gives the same outline.
    EXPECT_EQ(cache.outline(raw, glyphs[0]).boundingRect(), outline);
}

TEST(TextLayoutDrawing, InkStaysInsideTheMeasuredBoxAtEveryScale)
{
    Style outlined = textStyle(30);
    outlined.textOutline = true;
    outlined.strokeColor = RGBAColor::white();
    Style right = textStyle(17.5);
    right.textAlignment = TextAlignment::right;
    right.fontBold = false;
    Style serif = textStyle(14);
    serif.fontName = QStringLiteral("DejaVu Serif");
    serif.fill = FillMode::solid;
    struct Case {
        const char* text;
        Style style;
    };
    // The cases cover accents and descenders, an outline with a line break, right alignment with a
    // final line feed, and a serif font with a solid fill.
    const Case cases[] = {
        {"Ágj Qy|", textStyle()},
        {"Contorno\ng y", outlined},
        {"corta\nriga più lunga\n", right},
        {"W_f()", serif},
    };
    const Point at{10, 10};
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const Size box = TextLayout::size(text, c.style, std::nullopt);
        for (const double scale : {1.0, 2.0, 3.0}) {
            SCOPED_TRACE(testing::Message() << c.text << " at " << scale);
            // The canvas is the measured box plus 20 points, so any ink beyond the box would still
            // be captured and fail the checks below.
            const QRect ink = inkBox(render(text, c.style, at, std::nullopt, {box.width + 20, box.height + 20}, scale));
            ASSERT_FALSE(ink.isNull());
            // floor and ceil allow for the box's edges landing partway through a pixel at each
            // scale.
            EXPECT_GE(ink.left(), std::floor(at.x * scale));
            EXPECT_GE(ink.top(), std::floor(at.y * scale));
            EXPECT_LE(ink.right(), std::ceil((at.x + box.width) * scale));
            EXPECT_LE(ink.bottom(), std::ceil((at.y + box.height) * scale));
            // The text fills its box: its ink reaches close to the padding on the left.
            EXPECT_LE(ink.left(), (at.x + TextLayout::padding(c.style) + 4) * scale);
        }
    }
}

TEST(TextLayoutDrawing, DrawingDoesNotDependOnTheDeviceOrTheZoom)
{
    Style s = textStyle(19.3);
    s.textOutline = true;
    const QString text = QStringLiteral("Stessa misura\nsu ogni schermo");
    const Size box = TextLayout::size(text, s, std::nullopt);
    const Size canvas{box.width + 10, box.height + 10};
    const Point at{5, 5};

    // Rendering at 72 and at 96 dpi must give identical pixels, because sizes are in canvas
    // points, not device points.
    const QImage at72 = render(text, s, at, std::nullopt, canvas, 1, 72);
    const QImage at96 = render(text, s, at, std::nullopt, canvas, 1, 96);
    EXPECT_TRUE(at72 == at96);

    const QRect base = inkBox(render(text, s, at, std::nullopt, canvas, 1));
    for (const double zoom : {2.0, 3.0}) {
        SCOPED_TRACE(zoom);
        const QRect ink = inkBox(render(text, s, at, std::nullopt, canvas, zoom));
        // Each edge of the ink must scale with the zoom within zoom + 1 pixels. right() and
        // bottom() are inclusive, hence the + 1 before scaling.
        EXPECT_NEAR(ink.left(), base.left() * zoom, zoom + 1);
        EXPECT_NEAR(ink.top(), base.top() * zoom, zoom + 1);
        EXPECT_NEAR(ink.right() + 1, (base.right() + 1) * zoom, zoom + 1);
        EXPECT_NEAR(ink.bottom() + 1, (base.bottom() + 1) * zoom, zoom + 1);
    }
}

TEST(TextLayoutDrawing, LinesFollowTheAlignment)
{
    const QString text = QStringLiteral("ab\nabcdefghij");
    struct Case {
        TextAlignment alignment;
        double expectedOffset; // the short line's ink offset, as a share of the spare width
    };
    const Case cases[] = {{TextAlignment::left, 0}, {TextAlignment::center, 0.5}, {TextAlignment::right, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(enumText(c.alignment));
        Style s = textStyle(20);
        s.textAlignment = c.alignment;
        const Size box = TextLayout::size(text, s, std::nullopt);
        // Rendering at scale 2 into an image exactly the box's size lets each half of the image
        // hold one of the two lines.
        const QImage image = render(text, s, {0, 0}, std::nullopt, box, 2);
        const QRect firstLine = inkBox(image.copy(0, 0, image.width(), image.height() / 2));
        const QRect secondLine = inkBox(image.copy(0, image.height() / 2, image.width(), image.height() / 2));
        // spare is the pixel width by which the short line falls short of the long one; asserting
        // it exceeds 40 keeps the offset check meaningful.
        const double spare = secondLine.width() - firstLine.width();
        ASSERT_GT(spare, 40);
        // The short line's offset is 0, one half or all of the spare width for left, centre and
        // right, within 4 pixels.
        EXPECT_NEAR(firstLine.left() - secondLine.left(), c.expectedOffset * spare, 4);
    }
}

TEST(TextLayoutDrawing, TheFillIsDrawnOverTheOutline)
{
    Style s = textStyle(60);
    s.strokeColor = RGBAColor::white();
    s.textOutline = true;
    const QImage image = render(QStringLiteral("I"), s, {0, 0}, std::nullopt, {60, 90}, 1);
    const QRect ink = inkBox(image);
    ASSERT_FALSE(ink.isNull());
    const QColor middle = image.pixelColor(ink.center());
    EXPECT_EQ(middle, QColor(Qt::white)); // the fill lies over the inner half
    // Two pixels inside the left edge of the ink lies the outer half of the outline, which the
    // fill does not cover.
    const QColor edge = image.pixelColor(ink.left() + 2, ink.center().y());
    EXPECT_LT(edge.lightnessF(), 0.2); // the dark outline shows outside it
    EXPECT_GT(edge.alphaF(), 0.9);
}

TEST(TextLayoutDrawing, AFrameCentresTheTextVerticallyButNeverAboveItsTop)
{
    const Style s = textStyle();
    const QString text = QStringLiteral("Nel riquadro");
    const double width = 180;
    const Size box = TextLayout::size(text, s, width);
    const Size canvas{200, 120};
    const auto drawn = [&](Rect frame) { return render(text, s, {0, 0}, frame, canvas, 1); };

    // A tall frame: as a frame of exactly the text's height placed in its middle.
    EXPECT_TRUE(drawn(Rect(5, 5, width, 100)) == drawn(Rect(5, 5 + (100 - box.height) / 2, width, box.height)));
    // A short frame: the text starts at its top all the same.
    EXPECT_TRUE(drawn(Rect(5, 5, width, 4)) == drawn(Rect(5, 5, width, box.height)));
    // Without a frame the point is the box's corner.
    EXPECT_TRUE(
        render(text, s, {5, 5}, std::nullopt, canvas, 1) ==
        render(text, s, {0, 0}, Rect(5, 5, TextLayout::size(text, s, std::nullopt).width, box.height), canvas, 1));
    // Empty text paints nothing.
    EXPECT_TRUE(inkBox(render(QString(), s, {5, 5}, std::nullopt, canvas, 1)).isNull());
}

TEST(TextLayoutDrawing, AWrappingFrameBreaksLinesWhereTheyWereMeasured)
{
    const Style s = textStyle(10);
    // The advance of "mm mm" at size 10 sets the width of the second case.
    const double pairWidth = TextLayout::lineMetrics(QStringLiteral("mm mm"), TextLayout::font(s)).advance;
    struct Case {
        const char* name;
        const char* text;
        double fontSize;
        double frameWidth;
    };
    const Case cases[] = {
        // Narrower than 2p + 10: measured 10 points wide, one bold "m" (5.2 points) a line.
        {"narrow", "mmmmmmmm", 5, 14},
        // "mm mm" misses the layout width by half a point: one point more would join them.
        {"just too narrow", "mm mm mm mm", 10, pairWidth - 0.5 + 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Style style = textStyle(c.fontSize);
        const QString text = QString::fromLatin1(c.text);
        const Rect frame(10, 10, c.frameWidth, 1);
        const Size box = TextLayout::size(text, style, frame.width());
        const double lineHeight = c.fontSize * (dejaVuAscent + dejaVuDescent);
        // More than 3.5 lines of text make sure both cases wrap several times before their last
        // line is compared.
        ASSERT_GT(box.height - 8, 3.5 * lineHeight);
        const double scale = 2;
        const QRect ink = inkBox(render(text, style, {0, 0}, frame, {frame.maxX() + 80, box.height + 30}, scale));
        ASSERT_FALSE(ink.isNull());
        // The last drawn line is the last measured one.
        EXPECT_LE(ink.bottom(), (frame.minY() + box.height) * scale);
        // The lowest ink must lie within one line plus the 4-point bottom padding above the box's
        // bottom; an extra or missing line would move it outside this band.
        EXPECT_GE(ink.bottom(), (frame.minY() + box.height - 4 - lineHeight) * scale);
    }
}

TEST(TextLayoutLines, GlyphAndTypographicBoundsCentreLabels)
{
    const QFont f = TextLayout::font(textStyle(40));
    const TextLayout::LineMetrics x = TextLayout::lineMetrics(QStringLiteral("x"), f);
    // Glyph bounds hug the ink: an "x" sits on the baseline, well below the ascent.
    EXPECT_NEAR(x.glyphBounds.maxY(), 0, 0.5);
    EXPECT_GT(x.glyphBounds.minY(), -x.ascent + 5);
    // The typographic box spans the advance and the full ascent and descent, measured from the
    // baseline origin.
    EXPECT_EQ(x.typographicBounds(), Rect(0, -x.ascent, x.advance, x.ascent + x.descent));

    const Point center{50, 40};
    const Point glyphOrigin = x.originCenteringGlyphs(center);
    // The glyph origin puts the middle of the glyph bounds on the centre point.
    EXPECT_NEAR(glyphOrigin.x + x.glyphBounds.midX(), center.x, 1e-9);
    EXPECT_NEAR(glyphOrigin.y + x.glyphBounds.midY(), center.y, 1e-9);
    const Point typoOrigin = x.originCenteringTypographicBox(center);
    EXPECT_NEAR(typoOrigin.x, center.x - x.advance / 2, 1e-9);
    // The typographic origin puts the middle of the ascent-plus-descent box on the centre point.
    EXPECT_NEAR(typoOrigin.y - x.ascent + (x.ascent + x.descent) / 2, center.y, 1e-9);

    // The drawn ink is centred where the glyph bounds say.
    for (const double scale : {1.0, 3.0}) {
        SCOPED_TRACE(scale);
        QImage image(static_cast<int>(100 * scale), static_cast<int>(80 * scale), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(scale, scale);
        TextLayout::drawLine(QStringLiteral("x"), f, RGBAColor::black(), glyphOrigin, painter);
        painter.end();
        const QRect ink = inkBox(image);
        // right() is inclusive, so (left + right + 1) / 2 is the pixel centre of the ink.
        EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, center.x * scale, 1);
        EXPECT_NEAR((ink.top() + ink.bottom() + 1) / 2.0, center.y * scale, 1);
    }

    const TextLayout::LineMetrics blank = TextLayout::lineMetrics(QStringLiteral("  "), f);
    // Spaces have an advance but no ink, so their glyph bounds are null.
    EXPECT_TRUE(blank.glyphBounds.isNull());
    EXPECT_GT(blank.advance, 0);
    // With null glyph bounds, centring on the glyphs falls back to the typographic box: baseline
    // at center.y + (ascent - descent) / 2.
    EXPECT_NEAR(blank.originCenteringGlyphs(center).y, center.y + (blank.ascent - blank.descent) / 2, 1e-9);
    // A line break inside a label is laid out as a space, on the one line.
    EXPECT_DOUBLE_EQ(TextLayout::lineMetrics(QStringLiteral("a\nb"), f).advance,
                     TextLayout::lineMetrics(QStringLiteral("a b"), f).advance);
}

TEST(TextLayout, AnEmojiMeasuredBeforeItIsDrawnStillDrawsInItsColours)
{
    // Measuring takes the glyphs' outlines; a colour emoji has none to give.
    const QString thumbsUp = QString::fromUtf8("\U0001F44D");
    const QFont font = TextLayout::systemFont(40);
    // Measuring first means the glyphs have already been looked up before they are drawn.
    const TextLayout::LineMetrics line = TextLayout::lineMetrics(thumbsUp, font);
    EXPECT_GT(line.advance, 20);

    QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The line is drawn in near-black on a white image; yellow pixels can only come from the
    // font's own colour glyph.
    TextLayout::drawLine(thumbsUp, font, {0.15, 0.15, 0.15, 1}, line.originCenteringTypographicBox({40, 40}), painter);
    painter.end();
    int yellow = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Counts pixels with strong red, moderate green and little blue; more than 300 of them
            // shows that the emoji's colours survived.
            yellow += c.red() > 180 && c.green() > 120 && c.blue() < 100;
        }
    EXPECT_GT(yellow, 300) << "the thumb is yellow (fonts-noto-color-emoji)";
}
