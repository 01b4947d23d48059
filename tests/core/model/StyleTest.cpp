/*
 * Exercises Style's JSON decoding and encoding, its derived drawing values, the labels of each
 * NumberFormat and the defaults each AnnotationKind starts from. Decoding is checked three ways:
 * missing, null or unknown keys are tolerated, values of the wrong kind throw DecodeError, and
 * numbers out of range are brought into range. Every decode goes through the local decodeStyle
 * helper, which parses the text and wraps the result in a JsonValue before decodeJson reads it.
 */
#include "core/model/Style.h"

#include "support/ModelBuilders.h"

#include <gtest/gtest.h>

using namespace vorlix;

namespace {
Style decodeStyle(const char* text)
{
    const Json j = Json::parse(text);
    return decodeJson<Style>(JsonValue(j));
}
} // namespace

TEST(Style, DecodingIsTolerantOfMissingKeysAndNulls)
{
    // The empty object matching the line defaults, and the next case matching a plain Style, show
    // that missing keys take the values of a default-built Style. A null fontBold counts as
    // missing, and an unknown key is ignored.
    EXPECT_EQ(decodeStyle("{}"), Style::defaults(AnnotationKind::line));
    const Style widthOnly = decodeStyle(R"({"lineWidth": 6, "fontBold": null, "unknown": 1})");
    Style expected;
    expected.lineWidth = 6;
    EXPECT_EQ(widthOnly, expected);
    EXPECT_TRUE(widthOnly.followsText);
    EXPECT_EQ(widthOnly.fontSize, 22);
}

TEST(Style, DecodingFailsOnBadValues)
{
    // Each text holds one value of the wrong kind: an unknown fill name, a number where a bool is
    // read, a colour given as a name, and a number given as a string. None of these is coerced.
    for (const char* text :
         {R"({"fill": "dotted"})", R"({"dashed": 1})", R"({"strokeColor": "red"})", R"({"lineWidth": "4"})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(decodeStyle(text), DecodeError);
    }
}

TEST(Style, DecodingBringsNumbersIntoTheRangeTheyCanBeDrawnIn)
{
    // 1e6 and -1e6 lie beyond every bound in the table below, so each field must land exactly on
    // one end of its range.
    const Style huge = decodeStyle(R"({"lineWidth": 1e6, "fontSize": 1e6, "filterIntensity": 1e6,
        "cornerRadius": 1e6, "arrowHeadScale": 1e6, "arrowTaper": 1e6, "opacity": 1e6, "fillOpacity": 1e6})");
    const Style negative = decodeStyle(R"({"lineWidth": -1e6, "fontSize": -1e6, "filterIntensity": -1e6,
        "cornerRadius": -1e6, "arrowHeadScale": -1e6, "arrowTaper": -1e6, "opacity": -1e6, "fillOpacity": -1e6})");
    struct Case {
        const char* field;
        double Style::*member;
        double highest;
        double lowest;
    };
    const Case cases[] = {
        {"lineWidth", &Style::lineWidth, 1000, 0},
        {"fontSize", &Style::fontSize, 1000, 1},
        {"filterIntensity", &Style::filterIntensity, 1000, 0},
        {"cornerRadius", &Style::cornerRadius, 10'000, 0},
        {"arrowHeadScale", &Style::arrowHeadScale, 100, 0},
        {"arrowTaper", &Style::arrowTaper, 1, 0},
        {"opacity", &Style::opacity, 1, 0},
        {"fillOpacity", &Style::fillOpacity, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(huge.*c.member, c.highest);
        EXPECT_EQ(negative.*c.member, c.lowest);
    }
    // Every value the editor makes reads back unchanged.
    for (const AnnotationKind kind : allCases<AnnotationKind>())
        EXPECT_EQ(decodeJson<Style>(JsonValue(encodeJson(Style::defaults(kind)))), Style::defaults(kind));
}

TEST(Style, RoundTripsAndLeavesOutEmptyOptionals)
{
    const Style s = test::offDefaultStyle();
    EXPECT_EQ(decodeJson<Style>(JsonValue(encodeJson(s))), s);
    const Json plain = encodeJson(Style{});
    // Style{} encodes 28 keys because its three empty optionals are left out. The off-default
    // style encodes 31, which is 28 + 3, matching those three being set.
    EXPECT_EQ(plain.size(), 28u);
    EXPECT_FALSE(plain.contains("fillColor"));
    EXPECT_FALSE(plain.contains("arrowHeadColor"));
    EXPECT_FALSE(plain.contains("fontName"));
    EXPECT_EQ(encodeJson(s).size(), 31u);
}

TEST(Style, DerivedValues)
{
    Style s;
    // A width of 9 gives 2.7. Widths of 2 and 18 land on the low and high ends, 1.5 and 4.
    for (auto [width, outline] : {std::pair{2.0, 1.5}, {9.0, 2.7}, {18.0, 4.0}}) {
        s.lineWidth = width;
        EXPECT_DOUBLE_EQ(s.shapeOutlineWidth(), outline);
    }
    // Dashes are 3 and 2.2 widths long with floors of 3 and 2.2 points. At width 0.5, the products
    // 1.5 and 1.1 are raised to 3 and 2.2; at width 4, the dash is 12 and the gap 8.8.
    EXPECT_EQ(Style::dashPattern(0.5), (std::array<double, 2>{3, 2.2}));
    EXPECT_EQ(Style::dashPattern(4), (std::array<double, 2>{12, 4 * 2.2}));
    // The text outline, text box and shape outline colours are chosen against the stroke colour;
    // each pair of cases shows both sides of that choice.
    s.strokeColor = RGBAColor::hex("#FFF200");
    EXPECT_EQ(s.textOutlineColor(), RGBAColor::hex("#1C1C1E"));
    EXPECT_EQ(s.textBoxFillColor(), RGBAColor::hex("#1C1C1E"));
    s.strokeColor = RGBAColor::hex("#FF3838");
    EXPECT_EQ(s.textOutlineColor(), RGBAColor::white());
    s.strokeColor = RGBAColor::white();
    EXPECT_EQ(s.shapeOutlineColor(), RGBAColor::black());
    s.strokeColor = RGBAColor::hex("#1A1D20");
    EXPECT_EQ(s.shapeOutlineColor(), RGBAColor::white());
    // Whether a text box is shown follows the fill mode: the base fill gives none, and translucent
    // gives one.
    EXPECT_FALSE(s.hasTextBox());
    s.fill = FillMode::translucent;
    EXPECT_TRUE(s.hasTextBox());
}

TEST(NumberFormat, LabelsFollowTheFormatRules)
{
    struct Case {
        NumberFormat format;
        long long n;
        const char* expected;
    };
    // Letters count in base 26 with no zero digit: 26 is Z, 27 is AA, 53 is BA, and 702 (26 + 26 ×
    // 26) is ZZ. Zero, negative numbers and Roman numerals above 3999 fall back to plain digits.
    const Case cases[] = {
        {NumberFormat::upperLetters, 1, "A"},     {NumberFormat::upperLetters, 26, "Z"},
        {NumberFormat::upperLetters, 27, "AA"},   {NumberFormat::upperLetters, 52, "AZ"},
        {NumberFormat::upperLetters, 53, "BA"},   {NumberFormat::upperLetters, 702, "ZZ"},
        {NumberFormat::upperLetters, 703, "AAA"}, {NumberFormat::upperLetters, 0, "0"},
        {NumberFormat::lowerLetters, 28, "ab"},   {NumberFormat::lowerLetters, -3, "-3"},
        {NumberFormat::roman, 1994, "MCMXCIV"},   {NumberFormat::roman, 3999, "MMMCMXCIX"},
        {NumberFormat::roman, 4000, "4000"},      {NumberFormat::roman, 0, "0"},
        {NumberFormat::arabic, 7, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n);
        EXPECT_EQ(label(c.format, c.n), c.expected);
    }
}

TEST(Style, DefaultsDifferFromTheBaseOnlyWhereTheKindSays)
{
    const Style base;
    // Rectangle and pencil use the base style unchanged. The callout and the highlighter differ
    // from it in exactly the fields set on expected.
    EXPECT_EQ(Style::defaults(AnnotationKind::rectangle), base);
    EXPECT_EQ(Style::defaults(AnnotationKind::pencil), base);
    const Style callout = Style::defaults(AnnotationKind::callout);
    Style expected = base;
    expected.fillColor = RGBAColor::white();
    expected.fill = FillMode::solid;
    expected.lineWidth = 2;
    expected.fontSize = 17;
    expected.fontBold = false;
    expected.textBoxBorder = true;
    EXPECT_EQ(callout, expected);
    const Style highlighter = Style::defaults(AnnotationKind::highlighter);
    expected = base;
    expected.strokeColor = RGBAColor::hex("#FFF200");
    expected.lineWidth = 18;
    expected.opacity = 0.7;
    EXPECT_EQ(highlighter, expected);
    EXPECT_EQ(Style::defaults(AnnotationKind::spotlight).filterIntensity, 0.55);
    EXPECT_TRUE(Style::defaults(AnnotationKind::cursor).clickMark);
    EXPECT_EQ(title(CursorShape::resizeVertical), "Ridimensiona in verticale");
    EXPECT_EQ(title(NumberShape::drop), "Goccia");
}
