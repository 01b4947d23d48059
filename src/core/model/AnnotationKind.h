#pragma once
// The fifteen kinds of drawn object, with the facts the whole system branches on, their
// texts in documents and their default styles, one row per kind below. What a kind does as a
// shape is its row in core/shapes/KindBehaviour.cpp, how it is drawn its row in
// core/render/AnnotationDrawing.cpp. A new kind also needs a new format version
// (DocumentModel.h), so that older readers refuse its documents as newer ones.

#include "core/model/EnumTexts.h"
#include "core/model/EnumerationTable.h"
#include "core/model/Style.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string_view>

namespace vorlix {

enum class AnnotationKind : std::uint8_t {
    arrow,
    line,
    rectangle,
    ellipse,
    text,
    callout,
    highlighter,
    pencil,
    number,
    stamp,
    cursor,
    pixelate,
    blur,
    spotlight,
    lens,
};

// What the text of an object of the kind holds.
enum class KindText : std::uint8_t {
    none,
    written,       // what the person typed, in a text session of the canvas
    stampName,     // the stamp chosen from the stamp menu
    stepNumber,    // nothing: it shows its place in the document's numbering (numberValues)
    lengthMeasure, // its length, shown when its style asks for it (showsMeasure)
};

// The style value that the scroll wheel and the property column's slider adjust when the
// kind is the only one in play (StyleMeasure).
enum class KindMeasure : std::uint8_t { lineWidth, fontSize, filterStrength, darkness, magnification };

// The facts of one kind. Every field is required, so a new kind does not compile until its
// row says each of them.
struct AnnotationKindRow {
    AnnotationKind kind;
    // What documents and settings keep for the kind; never changes.
    std::string_view text;
    const char16_t* displayName;
    KindText textHolds;
    // A mark over the image's text: blended with what lies under it, lighter over a dark
    // background, and laid along the text line under it when its style follows text.
    bool marksText;
    bool isPanelFilter;
    bool hasColor;
    KindMeasure measuredBy;
    // Sets the fields in which the kind's default style differs from the base style.
    void (*setDefaults)(Style& style);
};

namespace annotationKinds {

inline void keepBase(Style&) {}

// One row per kind, in declaration order, so a kind's row is at its own index.
inline constexpr std::array rows = [] {
    using enum AnnotationKind;
    using M = KindMeasure;
    using T = KindText;
    return std::to_array<AnnotationKindRow>({
        {.kind = arrow,
         .text = "arrow",
         .displayName = u"freccia",
         .textHolds = T::none,
         .marksText = false,
         .isPanelFilter = false,
         .hasColor = true,
         .measuredBy = M::lineWidth,
         .setDefaults = [](Style& s) { s.lineWidth = 9; }},
        {.kind = line,
         .text = "line",
         .displayName = u"linea",
         .textHolds = T::lengthMeasure,
         .marksText = false,
         .isPanelFilter = false,
         .hasColor = true,
         .measuredBy = M::lineWidth,
         .setDefaults = keepBase},
        {.kind = rectangle,
         .text = "rectangle",
         .displayName = u"rettangolo",
         .textHolds = T::none,
         .marksText = false,
         .isPanelFilter = false,
         .hasColor = true,
         .measuredBy = M::lineWidth,
         .setDefaults = keepBase},
        {.kind = ellipse,
         .text = "ellipse",
         .displayName = u"ovale",
         .textHolds = T::none,
         .marksText = false,
         .isPanelFilter = false,
         .hasColor = true,
         .measuredBy = M::lineWidth,
         .setDefaults = keepBase},
        {.kind = text,
         .text = "text",
         .displayName = u"testo",
         .textHolds = T::written,
         .marksText = false,
         .isPanelFilter = false,
         .hasColor = true,
         .measuredBy = M::fontSize,
         .setDefaults = [](Style& s) { s.lineWidth = 2; }},
        {.kind = callout,
         .text = "callout",
         .displayName = u"fumetto",
         .textHolds = T::written,
         .marksText = false,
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
         .text = "highlighter",
         .displayName = u"evidenziatura",
         .textHolds = T::none,
         .marksText = true,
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
         .text = "pencil",
         .displayName = u"tratto a mano",
         .textHolds = T::none,
         .marksText = false,
         .isPanelFilter = false,
         .hasColor = true,
         .measuredBy = M::lineWidth,
         .setDefaults = keepBase},
        {.kind = number,
         .text = "number",
         .displayName = u"numero",
         .textHolds = T::stepNumber,
         .marksText = false,
         .isPanelFilter = false,
         .hasColor = true,
         .measuredBy = M::fontSize,
         .setDefaults = [](Style& s) { s.fontSize = 18; }},
        {.kind = stamp,
         .text = "stamp",
         .displayName = u"timbro",
         .textHolds = T::stampName,
         .marksText = false,
         .isPanelFilter = false,
         .hasColor = false,
         .measuredBy = M::fontSize,
         .setDefaults = [](Style& s) { s.fontSize = 44; }},
        {.kind = cursor,
         .text = "cursor",
         .displayName = u"cursore",
         .textHolds = T::none,
         .marksText = false,
         .isPanelFilter = false,
         .hasColor = false,
         .measuredBy = M::fontSize,
         .setDefaults =
             [](Style& s) {
                 s.fontSize = 28;
                 s.clickMark = true;
             }},
        {.kind = pixelate,
         .text = "pixelate",
         .displayName = u"pixelatura",
         .textHolds = T::none,
         .marksText = false,
         .isPanelFilter = true,
         .hasColor = false,
         .measuredBy = M::filterStrength,
         .setDefaults = [](Style& s) { s.filterIntensity = 10; }},
        {.kind = blur,
         .text = "blur",
         .displayName = u"sfocatura",
         .textHolds = T::none,
         .marksText = false,
         .isPanelFilter = true,
         .hasColor = false,
         .measuredBy = M::filterStrength,
         .setDefaults = [](Style& s) { s.filterIntensity = 8; }},
        {.kind = spotlight,
         .text = "spotlight",
         .displayName = u"spotlight",
         .textHolds = T::none,
         .marksText = false,
         .isPanelFilter = true,
         .hasColor = false,
         .measuredBy = M::darkness,
         .setDefaults =
             [](Style& s) {
                 s.cornerRadius = 6;
                 s.filterIntensity = 0.55;
             }},
        {.kind = lens,
         .text = "lens",
         .displayName = u"lente",
         .textHolds = T::none,
         .marksText = false,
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
static_assert(everyEnumeratorHasItsRow<rows, &AnnotationKindRow::kind>(),
              "one row per annotation kind, in the enumeration's order");

} // namespace annotationKinds

template <>
struct EnumTexts<AnnotationKind> {
    static constexpr const char* typeName = "AnnotationKind";
    static constexpr auto table =
        textsOfRows<annotationKinds::rows, &AnnotationKindRow::kind, &AnnotationKindRow::text>();
};

inline constexpr std::size_t annotationKindCount = annotationKinds::rows.size();

// The lower-case Italian name of an object of the kind ("freccia", "fumetto" ...).
QString displayName(AnnotationKind kind);
// What the text of an object of the kind holds.
KindText textHolds(AnnotationKind kind);
// Carries the text the person types in a text box (textHolds written).
bool isTextual(AnnotationKind kind);
// Marks the image's text (the row's `marksText`).
bool marksText(AnnotationKind kind);
// Works on the image under it; given to the panel under it when created.
bool isPanelFilter(AnnotationKind kind);
// Has a colour of its own.
bool hasColor(AnnotationKind kind);
// What the scroll wheel and the size slider change for the kind alone.
KindMeasure measuredBy(AnnotationKind kind);
// Sets the fields in which the kind's default style differs from the base style (the
// defaults of Style's fields); Style::defaults reads it.
void setKindDefaults(AnnotationKind kind, Style& style);

} // namespace vorlix
