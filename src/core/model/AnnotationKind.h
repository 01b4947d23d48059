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
    bool isTextual;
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
    return std::to_array<AnnotationKindRow>({
        {.kind = arrow,
         .text = "arrow",
         .displayName = u"freccia",
         .isTextual = false,
         .isPanelFilter = false,
         .hasColor = true,
         .measuredBy = M::lineWidth,
         .setDefaults = [](Style& s) { s.lineWidth = 9; }},
        {.kind = line,
         .text = "line",
         .displayName = u"linea",
         .isTextual = false,
         .isPanelFilter = false,
         .hasColor = true,
         .measuredBy = M::lineWidth,
         .setDefaults = keepBase},
        {.kind = rectangle,
         .text = "rectangle",
         .displayName = u"rettangolo",
         .isTextual = false,
         .isPanelFilter = false,
         .hasColor = true,
         .measuredBy = M::lineWidth,
         .setDefaults = keepBase},
        {.kind = ellipse,
         .text = "ellipse",
         .displayName = u"ovale",
         .isTextual = false,
         .isPanelFilter = false,
         .hasColor = true,
         .measuredBy = M::lineWidth,
         .setDefaults = keepBase},
        {.kind = text,
         .text = "text",
         .displayName = u"testo",
         .isTextual = true,
         .isPanelFilter = false,
         .hasColor = true,
         .measuredBy = M::fontSize,
         .setDefaults = [](Style& s) { s.lineWidth = 2; }},
        {.kind = callout,
         .text = "callout",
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
         .text = "highlighter",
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
         .text = "pencil",
         .displayName = u"tratto a mano",
         .isTextual = false,
         .isPanelFilter = false,
         .hasColor = true,
         .measuredBy = M::lineWidth,
         .setDefaults = keepBase},
        {.kind = number,
         .text = "number",
         .displayName = u"numero",
         .isTextual = false,
         .isPanelFilter = false,
         .hasColor = true,
         .measuredBy = M::fontSize,
         .setDefaults = [](Style& s) { s.fontSize = 18; }},
        {.kind = stamp,
         .text = "stamp",
         .displayName = u"timbro",
         .isTextual = false,
         .isPanelFilter = false,
         .hasColor = false,
         .measuredBy = M::fontSize,
         .setDefaults = [](Style& s) { s.fontSize = 44; }},
        {.kind = cursor,
         .text = "cursor",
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
         .text = "pixelate",
         .displayName = u"pixelatura",
         .isTextual = false,
         .isPanelFilter = true,
         .hasColor = false,
         .measuredBy = M::filterStrength,
         .setDefaults = [](Style& s) { s.filterIntensity = 10; }},
        {.kind = blur,
         .text = "blur",
         .displayName = u"sfocatura",
         .isTextual = false,
         .isPanelFilter = true,
         .hasColor = false,
         .measuredBy = M::filterStrength,
         .setDefaults = [](Style& s) { s.filterIntensity = 8; }},
        {.kind = spotlight,
         .text = "spotlight",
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
         .text = "lens",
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
// Carries user text in a text box (text, callout).
bool isTextual(AnnotationKind kind);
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
