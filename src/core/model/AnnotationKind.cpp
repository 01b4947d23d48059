#include "core/model/AnnotationKind.h"

#include "core/model/EnumerationTable.h"
#include "core/model/Style.h"

namespace vorlix {

namespace {

// One row per kind. Every field is required, so a new kind does not compile until its
// row says each of them.
struct KindFacts {
    AnnotationKind kind;
    const char16_t* displayName;
    bool isTextual;
    bool isPanelFilter;
    bool hasColor;
    KindMeasure measuredBy;
    void (*setDefaults)(Style& style);
};

void keepBase(Style&) {}

// In declaration order, so a kind's facts are at its own index.
constexpr std::array facts = [] {
    using enum AnnotationKind;
    using M = KindMeasure;
    return std::to_array<KindFacts>({
        {.kind = arrow,
         .displayName = u"freccia",
         .isTextual = false,
         .isPanelFilter = false,
         .hasColor = true,
         .measuredBy = M::lineWidth,
         .setDefaults = [](Style& s) { s.lineWidth = 9; }},
        {.kind = line,
         .displayName = u"linea",
         .isTextual = false,
         .isPanelFilter = false,
         .hasColor = true,
         .measuredBy = M::lineWidth,
         .setDefaults = keepBase},
        {.kind = rectangle,
         .displayName = u"rettangolo",
         .isTextual = false,
         .isPanelFilter = false,
         .hasColor = true,
         .measuredBy = M::lineWidth,
         .setDefaults = keepBase},
        {.kind = ellipse,
         .displayName = u"ovale",
         .isTextual = false,
         .isPanelFilter = false,
         .hasColor = true,
         .measuredBy = M::lineWidth,
         .setDefaults = keepBase},
        {.kind = text,
         .displayName = u"testo",
         .isTextual = true,
         .isPanelFilter = false,
         .hasColor = true,
         .measuredBy = M::fontSize,
         .setDefaults = [](Style& s) { s.lineWidth = 2; }},
        {.kind = callout,
         .displayName = u"fumetto",
         .isTextual = true,
         .isPanelFilter = false,
         .hasColor = true,
         .measuredBy = M::fontSize,
         .setDefaults =
             [](Style& s) {
                 s.fillColor = Palette::white();
                 s.fill = FillMode::solid;
                 s.lineWidth = 2;
                 s.fontSize = 17;
                 s.fontBold = false;
                 s.textBoxBorder = true;
             }},
        {.kind = highlighter,
         .displayName = u"evidenziatura",
         .isTextual = false,
         .isPanelFilter = false,
         .hasColor = true,
         .measuredBy = M::lineWidth,
         .setDefaults =
             [](Style& s) {
                 s.strokeColor = Palette::yellow();
                 s.lineWidth = 18;
                 s.opacity = 0.7;
             }},
        {.kind = pencil,
         .displayName = u"tratto a mano",
         .isTextual = false,
         .isPanelFilter = false,
         .hasColor = true,
         .measuredBy = M::lineWidth,
         .setDefaults = keepBase},
        {.kind = number,
         .displayName = u"numero",
         .isTextual = false,
         .isPanelFilter = false,
         .hasColor = true,
         .measuredBy = M::fontSize,
         .setDefaults = [](Style& s) { s.fontSize = 18; }},
        {.kind = stamp,
         .displayName = u"timbro",
         .isTextual = false,
         .isPanelFilter = false,
         .hasColor = false,
         .measuredBy = M::fontSize,
         .setDefaults = [](Style& s) { s.fontSize = 44; }},
        {.kind = cursor,
         .displayName = u"cursore",
         .isTextual = false,
         .isPanelFilter = false,
         .hasColor = false,
         .measuredBy = M::fontSize,
         .setDefaults =
             [](Style& s) {
                 s.fontSize = 28;
                 s.clickMark = true;
             }},
        {.kind = pixelate,
         .displayName = u"pixelatura",
         .isTextual = false,
         .isPanelFilter = true,
         .hasColor = false,
         .measuredBy = M::filterStrength,
         .setDefaults = [](Style& s) { s.filterIntensity = 10; }},
        {.kind = blur,
         .displayName = u"sfocatura",
         .isTextual = false,
         .isPanelFilter = true,
         .hasColor = false,
         .measuredBy = M::filterStrength,
         .setDefaults = [](Style& s) { s.filterIntensity = 8; }},
        {.kind = spotlight,
         .displayName = u"spotlight",
         .isTextual = false,
         .isPanelFilter = true,
         .hasColor = false,
         .measuredBy = M::darkness,
         .setDefaults =
             [](Style& s) {
                 s.cornerRadius = 6;
                 s.filterIntensity = 0.55;
             }},
        {.kind = lens,
         .displayName = u"lente",
         .isTextual = false,
         .isPanelFilter = true,
         .hasColor = true,
         .measuredBy = M::magnification,
         .setDefaults =
             [](Style& s) {
                 s.lineWidth = 3;
                 s.filterIntensity = 2.5;
             }},
    });
}();

static_assert(everyEnumeratorHasItsRow<facts, &KindFacts::kind>(),
              "one row of facts per kind, in the enumeration's order");

const KindFacts& factsOf(AnnotationKind kind) { return facts[static_cast<std::size_t>(kind)]; }

} // namespace

QString displayName(AnnotationKind kind) { return QString::fromUtf16(factsOf(kind).displayName); }
bool isTextual(AnnotationKind kind) { return factsOf(kind).isTextual; }
bool isPanelFilter(AnnotationKind kind) { return factsOf(kind).isPanelFilter; }
bool hasColor(AnnotationKind kind) { return factsOf(kind).hasColor; }
KindMeasure measuredBy(AnnotationKind kind) { return factsOf(kind).measuredBy; }
void setKindDefaults(AnnotationKind kind, Style& style) { factsOf(kind).setDefaults(style); }

} // namespace vorlix
