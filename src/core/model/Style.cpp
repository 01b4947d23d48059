/*
 * Gives display titles to number and cursor shapes, turns a step number into its label in a chosen
 * format, derives from a style's stroke colour and line width the colours, widths and dashes its
 * drawing needs, and reads and writes a style as JSON. Reading and writing share one field table,
 * so both handle the same keys in the same order. After reading, each double listed in
 * drawableRanges is clamped into its range. Writing does no clamping, so an out-of-range value
 * held in memory is written as it is and only brought into range when it is read back.
 */
#include "core/model/Style.h"

#include "core/model/AnnotationKind.h"

#include <algorithm>

namespace vorlix {

using namespace Qt::StringLiterals;

QString title(NumberShape shape)
{
    switch (shape) {
    case NumberShape::circle:
        return u"Cerchio"_s;
    case NumberShape::drop:
        return u"Goccia"_s;
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    return {};
}

QString title(CursorShape shape)
{
    switch (shape) {
    case CursorShape::arrow:
        return u"Freccia"_s;
    case CursorShape::whiteArrow:
        return u"Freccia bianca"_s;
    case CursorShape::pointingHand:
        return u"Mano che indica"_s;
    case CursorShape::textBeam:
        return u"Testo"_s;
    case CursorShape::resize:
        return u"Ridimensiona in orizzontale"_s;
    case CursorShape::resizeVertical:
        return u"Ridimensiona in verticale"_s;
    case CursorShape::closedHand:
        return u"Mano che trascina"_s;
    }
    return {};
}

namespace {

// Bijective base 26: each round takes n - 1, so 26 gives Z rather than carrying. For example, 28
// gives q = 27, letter B and n = 1, then q = 0 and letter A, so "AB"; 27 gives "AA". It needs n >=
// 1, which label checks before calling.
QString letters(long long n)
{
    QString out;
    while (true) {
        const long long q = n - 1;
        out.prepend(QChar(u'A' + static_cast<char16_t>(q % 26)));
        n = q / 26;
        // q <= 25 leaves n at 0, so the leading letter has just been written.
        if (q <= 25)
            break;
    }
    return out;
}

// Greedy subtraction, with the subtractive pairs held as their own rows. For example, 1994 takes
// M, CM, XC and IV, giving MCMXCIV.
QString roman(long long n)
{
    static constexpr std::pair<int, const char*> table[] = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"},
    };
    QString out;
    for (const auto& [value, numeral] : table) {
        while (n >= value) {
            out += QLatin1StringView(numeral);
            n -= value;
        }
    }
    return out;
}

} // namespace

// Values outside a format's range fall through to decimal. For example, 0 or -2 in a letter
// format, or 4000 as Roman, all give QString::number.
QString label(NumberFormat format, long long n)
{
    switch (format) {
    case NumberFormat::upperLetters:
        if (n >= 1)
            return letters(n);
        break;
    case NumberFormat::lowerLetters:
        if (n >= 1)
            return letters(n).toLower();
        break;
    case NumberFormat::roman:
        if (n >= 1 && n <= 3999)
            return roman(n);
        break;
    case NumberFormat::arabic:
        break;
    }
    return QString::number(n);
}

// The field defaults first; setKindDefaults then writes the given kind's own values over them.
Style Style::defaults(AnnotationKind kind)
{
    Style s;
    setKindDefaults(kind, s);
    return s;
}

RGBAColor Style::textOutlineColor() const
{
    // A stroke whose luma is above 0.55 gets the dark outline, any other stroke gets white.
    static const RGBAColor dark = RGBAColor::hex("#1C1C1E");
    return strokeColor.luma() > 0.55 ? dark : RGBAColor::white();
}

// Without an explicit fill colour, the box takes the same colour the text outline would.
RGBAColor Style::textBoxFillColor() const { return fillColor ? *fillColor : textOutlineColor(); }

RGBAColor Style::shapeOutlineColor() const
{
    // Whichever of white and black has the higher contrast ratio against the stroke; a tie goes to
    // white.
    return strokeColor.contrastRatio(RGBAColor::white()) >= strokeColor.contrastRatio(RGBAColor::black())
               ? RGBAColor::white()
               : RGBAColor::black();
}

// 30 % of the line width, kept within 1.5...4. Width 4 gives 1.5, width 10 gives 3, width 20 gives
// 4.
double Style::shapeOutlineWidth() const { return std::max(std::min(lineWidth * 0.3, 4.0), 1.5); }

std::array<double, 2> Style::dashPattern(double lineWidth)
{
    // Widths below 1, zero included, use 1. So 0.5 gives {3, 2.2} and 4 gives {12, 8.8}.
    const double v = lineWidth > 1 ? lineWidth : 1;
    return {3 * v, 2.2 * v};
}

namespace {

// Decoding order; textBoxBorder is read tenth, as older readers did.
constexpr auto styleFields = std::tuple{
    field("strokeColor", &Style::strokeColor),
    field("fillColor", &Style::fillColor),
    field("lineWidth", &Style::lineWidth),
    field("fill", &Style::fill),
    field("fillOpacity", &Style::fillOpacity),
    field("opacity", &Style::opacity),
    field("cornerRadius", &Style::cornerRadius),
    field("dashed", &Style::dashed),
    field("filterIntensity", &Style::filterIntensity),
    field("textBoxBorder", &Style::textBoxBorder),
    field("pixelateRandom", &Style::pixelateRandom),
    field("pixelateAsBlur", &Style::pixelateAsBlur),
    field("followsText", &Style::followsText),
    field("arrowHeadStyle", &Style::arrowHeadStyle),
    field("arrowDoubleHead", &Style::arrowDoubleHead),
    field("arrowHeadColor", &Style::arrowHeadColor),
    field("arrowHeadScale", &Style::arrowHeadScale),
    field("arrowTaper", &Style::arrowTaper),
    field("fontName", &Style::fontName),
    field("fontSize", &Style::fontSize),
    field("fontBold", &Style::fontBold),
    field("textOutline", &Style::textOutline),
    field("textAlignment", &Style::textAlignment),
    field("shapeOutline", &Style::shapeOutline),
    field("chalk", &Style::chalk),
    field("numberFormat", &Style::numberFormat),
    field("numberShape", &Style::numberShape),
    field("cursorShape", &Style::cursorShape),
    field("clickMark", &Style::clickMark),
    field("showsMeasure", &Style::showsMeasure),
    field("lineDots", &Style::lineDots),
};
// Pins the table at 31 rows, one per Style member. A member added to Style needs its row here and
// this count raised, or it is neither read nor written.
static_assert(std::tuple_size_v<decltype(styleFields)> == 31);

// Where drawing a number still makes sense, and stays cheap: fonts and strokes of a
// million points keep the text and path engines busy for seconds. The inspectors' own
// ranges lie well inside these, so no style made here ever changes when read back.
struct DrawableRange {
    double Style::*member;
    double lowest;
    double highest;
};
// Only double members are listed; booleans, enumerations, colours and the font name are kept as
// decoded. The font size's floor is 1, every other floor is 0.
constexpr DrawableRange drawableRanges[] = {
    {.member = &Style::lineWidth, .lowest = 0, .highest = 1000},
    {.member = &Style::fillOpacity, .lowest = 0, .highest = 1},
    {.member = &Style::opacity, .lowest = 0, .highest = 1},
    {.member = &Style::cornerRadius, .lowest = 0, .highest = 10'000},
    {.member = &Style::filterIntensity, .lowest = 0, .highest = 1000},
    {.member = &Style::arrowHeadScale, .lowest = 0, .highest = 100},
    {.member = &Style::arrowTaper, .lowest = 0, .highest = 1},
    {.member = &Style::fontSize, .lowest = 1, .highest = 1000},
};

} // namespace

Style JsonCoding<Style>::decode(const JsonValue& v)
{
    Style s;
    // Keys that are absent leave the field's default in place.
    decodeFields(v, s, styleFields);
    // Whoever wrote the data, each number is brought into the range it can be drawn in.
    for (const DrawableRange& range : drawableRanges)
        s.*range.member = std::clamp(s.*range.member, range.lowest, range.highest);
    return s;
}

Json JsonCoding<Style>::encode(const Style& s)
{
    Json out = Json::object();
    // Unclamped: the next decode clamps, for example, a line width of 5000 to 1000.
    encodeFields(out, s, styleFields);
    return out;
}

} // namespace vorlix
