#pragma once
// The editing tools of the annotation editor, one row each in `toolRows`: every fact that
// the toolbar, the menus, the canvas's press and cursor and the idle return know of a
// tool. Adding a tool is adding its enumerator and its row. What the canvas and the window
// do with a tool beyond its row follows from its gesture's row in `gestureRows`
// (`grabsObjects`, `keeps`, …), never from the tool's name: a new gesture is a row there,
// which does not compile until it states every fact, and the compiler points at the
// switches of CanvasGestures and CanvasPointerFeedback that have to learn it.
//
// Two orders: the declaration's (the Strumenti menu) and the rows' (the toolbar, group
// by group). The text of a tool is its case name ("colorPicker"): menus carry it, and
// `toolNamed` reads it back.

#include "app/support/Picture.h"
#include "core/model/AnnotationKind.h"
#include "core/model/EnumerationTable.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vorlix {

enum class Tool : std::uint8_t {
    select,
    arrow,
    line,
    rectangle,
    ellipse,
    pencil,
    highlighter,
    number,
    text,
    callout,
    stamp,
    cursor,
    pixelate,
    spotlight,
    lens,
    colorPicker,
    ruler,
    crop,
    cutStrip,
    cutOut,
    ocr,
};

// The toolbar's groups, in bar order.
enum class ToolGroup : std::uint8_t { drawing, marking, effects, utility };

// What a press of the left button does with the tool when no session takes it.
enum class ToolGesture : std::uint8_t {
    hand,      // grabs a panel corner, a handle, an object or a panel, else draws a marquee
    draw,      // grabs a handle or an object, else draws the tool's kind
    place,     // grabs a handle or an object, else places the tool's kind at the point
    type,      // grabs a handle or an object, else opens a new text at the point
    callout,   // grabs a handle or an object, else holds the tail's tip until the release
    crop,      // the crop session takes the press; without one, grabs a handle or an object
    readText,  // draws the region whose text is read
    measure,   // draws the ruler's measurement
    cutStrip,  // marks a strip across the panel under the press
    cutOut,    // draws the region of a cut-out
    pickColor, // copies the colour under the press
};

// What the pointer shows where the tool's press would grab nothing.
enum class ToolCursor : std::uint8_t {
    handOverPanels, // the open hand over a panel, the arrow elsewhere
    cross,
    pointingHand,
    iBeam,
    eyedropper,
};

// What the canvas keeps for a tool while it is the current one; choosing a tool that keeps
// something else drops it.
enum class ToolKeeps : std::uint8_t {
    nothing,
    cropSession,   // opened when the tool is chosen; choosing another applies the crop
    cutOutSession, // the cut-out its press begins; choosing another cancels it
    measurement,   // the ruler's ends and the automatic ruler: Return pins them, the
                   // window shows its pixel rulers, the column its pin button
    textRegion,    // the region whose text is read, and the result shown beside it
};

// A fact that every row states: it has no default, so a row that leaves it out does not
// compile, and the compiler's message points at that row.
template <class T>
struct RowFact {
    T value;

    constexpr RowFact(T given) : value(given) {}   // NOLINT: a row writes it as the value it is
    constexpr operator T() const { return value; } // NOLINT: read as the value it is
};
using GestureFact = RowFact<bool>;

struct GestureRow {
    ToolGesture gesture;
    // A press first grabs the handle, annotation or panel under it, and the pointer shows
    // what it would grab, before the tool begins on nothing.
    GestureFact grabsObjects;
    // A press grabs a panel before the tool begins: it moves the panel under it, or scales
    // the selected one by a corner; the pointer shows a corner it would grab.
    GestureFact grabsPanels;
    // Over a text the pointer shows where typing would go.
    GestureFact writesText;
    // The gesture works on a panel's image whatever the tool draws, so that a press off
    // every panel only beeps.
    GestureFact worksOnPanelImages;
    // It makes annotations of the tool's kind, which the tool's row then names.
    GestureFact makesAnnotations;
    ToolKeeps keeps;
};

// One row per gesture, in the declaration's order.
inline constexpr auto gestureRows = [] {
    using enum ToolGesture;
    using K = ToolKeeps;
    // Row by row, so that the compiler names the row that leaves out a fact.
    return std::array{
        // clang-format off
        GestureRow{.gesture = hand,      .grabsObjects = true,  .grabsPanels = true,  .writesText = false, .worksOnPanelImages = false, .makesAnnotations = false, .keeps = K::nothing},
        GestureRow{.gesture = draw,      .grabsObjects = true,  .grabsPanels = false, .writesText = false, .worksOnPanelImages = false, .makesAnnotations = true,  .keeps = K::nothing},
        GestureRow{.gesture = place,     .grabsObjects = true,  .grabsPanels = false, .writesText = false, .worksOnPanelImages = false, .makesAnnotations = true,  .keeps = K::nothing},
        GestureRow{.gesture = type,      .grabsObjects = true,  .grabsPanels = false, .writesText = true,  .worksOnPanelImages = false, .makesAnnotations = true,  .keeps = K::nothing},
        GestureRow{.gesture = callout,   .grabsObjects = true,  .grabsPanels = false, .writesText = true,  .worksOnPanelImages = false, .makesAnnotations = true,  .keeps = K::nothing},
        GestureRow{.gesture = crop,      .grabsObjects = true,  .grabsPanels = false, .writesText = false, .worksOnPanelImages = false, .makesAnnotations = false, .keeps = K::cropSession},
        GestureRow{.gesture = readText,  .grabsObjects = false, .grabsPanels = false, .writesText = false, .worksOnPanelImages = false, .makesAnnotations = false, .keeps = K::textRegion},
        GestureRow{.gesture = measure,   .grabsObjects = false, .grabsPanels = false, .writesText = false, .worksOnPanelImages = false, .makesAnnotations = false, .keeps = K::measurement},
        GestureRow{.gesture = cutStrip,  .grabsObjects = false, .grabsPanels = false, .writesText = false, .worksOnPanelImages = true,  .makesAnnotations = false, .keeps = K::nothing},
        GestureRow{.gesture = cutOut,    .grabsObjects = false, .grabsPanels = false, .writesText = false, .worksOnPanelImages = false, .makesAnnotations = false, .keeps = K::cutOutSession},
        GestureRow{.gesture = pickColor, .grabsObjects = false, .grabsPanels = false, .writesText = false, .worksOnPanelImages = false, .makesAnnotations = false, .keeps = K::nothing},
        // clang-format on
    };
}();

static_assert(everyEnumeratorHasItsRow<gestureRows, &GestureRow::gesture>(), "one row per gesture");

constexpr const GestureRow& gestureRow(ToolGesture gesture) { return gestureRows[std::size_t(gesture)]; }

constexpr bool grabsObjects(ToolGesture gesture) { return gestureRow(gesture).grabsObjects; }
constexpr bool grabsPanels(ToolGesture gesture) { return gestureRow(gesture).grabsPanels; }
constexpr bool writesText(ToolGesture gesture) { return gestureRow(gesture).writesText; }
constexpr bool worksOnPanelImages(ToolGesture gesture) { return gestureRow(gesture).worksOnPanelImages; }
constexpr bool makesAnnotations(ToolGesture gesture) { return gestureRow(gesture).makesAnnotations; }
constexpr ToolKeeps keeps(ToolGesture gesture) { return gestureRow(gesture).keeps; }

struct ToolRow {
    Tool tool = Tool::select;
    const char* name = "";                // the case name
    ToolGroup group = ToolGroup::drawing; // bar order within the group is row order
    const char16_t* title = u"";          // "Freccia"
    const char16_t* label = nullptr;      // the bar's label when shorter than the title
    char key = 0;                         // the lower-case shortcut letter
    Picture picture = Picture::hand;
    std::optional<AnnotationKind> kind = std::nullopt; // what it draws
    RowFact<ToolGesture> gesture;                      // every row says it: a drawing tool too
    ToolCursor cursor = ToolCursor::cross;
    bool returnsWhenIdle = false; // back to select after the idle time
};

namespace tools {

// In toolbar order, group by group.
inline constexpr std::array rows = [] {
    using enum Tool;
    using enum ToolGroup;
    using G = ToolGesture;
    using C = ToolCursor;
    using K = AnnotationKind;
    using P = Picture;
    // Row by row, so that the compiler names the row that leaves out a fact.
    return std::array{
        ToolRow{.tool = select,
                .name = "select",
                .group = drawing,
                .title = u"Mano (seleziona e sposta)",
                .label = u"Mano",
                .key = 'v',
                .picture = P::hand,
                .gesture = G::hand,
                .cursor = C::handOverPanels},
        ToolRow{.tool = arrow,
                .name = "arrow",
                .group = drawing,
                .title = u"Freccia",
                .key = 'a',
                .picture = P::arrow,
                .kind = K::arrow,
                .gesture = G::draw,
                .returnsWhenIdle = true},
        ToolRow{.tool = line,
                .name = "line",
                .group = drawing,
                .title = u"Linea",
                .key = 'l',
                .picture = P::line,
                .kind = K::line,
                .gesture = G::draw,
                .returnsWhenIdle = true},
        ToolRow{.tool = rectangle,
                .name = "rectangle",
                .group = drawing,
                .title = u"Rettangolo",
                .key = 'r',
                .picture = P::rectangle,
                .kind = K::rectangle,
                .gesture = G::draw,
                .returnsWhenIdle = true},
        ToolRow{.tool = ellipse,
                .name = "ellipse",
                .group = drawing,
                .title = u"Ovale",
                .key = 'o',
                .picture = P::ellipse,
                .kind = K::ellipse,
                .gesture = G::draw,
                .returnsWhenIdle = true},
        ToolRow{.tool = pencil,
                .name = "pencil",
                .group = drawing,
                .title = u"Matita",
                .key = 'p',
                .picture = P::pencil,
                .kind = K::pencil,
                .gesture = G::draw,
                .returnsWhenIdle = true},

        ToolRow{.tool = highlighter,
                .name = "highlighter",
                .group = marking,
                .title = u"Evidenziatore",
                .label = u"Evidenzia",
                .key = 'h',
                .picture = P::highlighter,
                .kind = K::highlighter,
                .gesture = G::draw,
                .returnsWhenIdle = true},
        ToolRow{.tool = number,
                .name = "number",
                .group = marking,
                .title = u"Numeri",
                .key = 'n',
                .picture = P::number,
                .kind = K::number,
                .gesture = G::place,
                .cursor = C::pointingHand,
                .returnsWhenIdle = true},
        ToolRow{.tool = text,
                .name = "text",
                .group = marking,
                .title = u"Testo",
                .key = 't',
                .picture = P::text,
                .kind = K::text,
                .gesture = G::type,
                .cursor = C::iBeam,
                .returnsWhenIdle = true},
        ToolRow{.tool = callout,
                .name = "callout",
                .group = marking,
                .title = u"Fumetto",
                .key = 'f',
                .picture = P::callout,
                .kind = K::callout,
                .gesture = G::callout,
                .returnsWhenIdle = true},
        ToolRow{.tool = stamp,
                .name = "stamp",
                .group = marking,
                .title = u"Timbri ed emoji",
                .label = u"Timbri",
                .key = 'g',
                .picture = P::stamp,
                .kind = K::stamp,
                .gesture = G::place,
                .cursor = C::pointingHand,
                .returnsWhenIdle = true},
        ToolRow{.tool = cursor,
                .name = "cursor",
                .group = marking,
                .title = u"Cursore",
                .key = 'u',
                .picture = P::cursor,
                .kind = K::cursor,
                .gesture = G::place,
                .returnsWhenIdle = true},

        ToolRow{.tool = pixelate,
                .name = "pixelate",
                .group = effects,
                .title = u"Pixela",
                .key = 'x',
                .picture = P::pixelate,
                .kind = K::pixelate,
                .gesture = G::draw,
                .returnsWhenIdle = true},
        ToolRow{.tool = spotlight,
                .name = "spotlight",
                .group = effects,
                .title = u"Spotlight",
                .key = 's',
                .picture = P::spotlight,
                .kind = K::spotlight,
                .gesture = G::draw,
                .returnsWhenIdle = true},
        ToolRow{.tool = lens,
                .name = "lens",
                .group = effects,
                .title = u"Lente",
                .key = 'z',
                .picture = P::lens,
                .kind = K::lens,
                .gesture = G::draw,
                .returnsWhenIdle = true},

        ToolRow{.tool = crop,
                .name = "crop",
                .group = utility,
                .title = u"Ritaglia",
                .key = 'c',
                .picture = P::crop,
                .gesture = G::crop},
        ToolRow{.tool = cutStrip,
                .name = "cutStrip",
                .group = utility,
                .title = u"Taglia una striscia",
                .label = u"Taglia",
                .key = 'k',
                .picture = P::cutStrip,
                .gesture = G::cutStrip},
        ToolRow{.tool = cutOut,
                .name = "cutOut",
                .group = utility,
                .title = u"Scontorna",
                .key = 'b',
                .picture = P::cutOut,
                .gesture = G::cutOut},
        ToolRow{.tool = ocr,
                .name = "ocr",
                .group = utility,
                .title = u"Testo da immagine (OCR)",
                .label = u"OCR",
                .key = 'e',
                .picture = P::ocr,
                .gesture = G::readText},
        ToolRow{.tool = colorPicker,
                .name = "colorPicker",
                .group = utility,
                .title = u"Contagocce",
                .key = 'i',
                .picture = P::colorPicker,
                .gesture = G::pickColor,
                .cursor = C::eyedropper},
        ToolRow{.tool = ruler,
                .name = "ruler",
                .group = utility,
                .title = u"Righello",
                .key = 'm',
                .picture = P::ruler,
                .gesture = G::measure},
    };
}();

// Where each tool's row is; a tool without a row is left to the check below, which names it.
inline constexpr std::array indexOfTool = [] {
    std::array<std::size_t, enumeratorCount<Tool>()> index{};
    index.fill(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        index.at(std::size_t(rows[i].tool)) = i;
    return index;
}();

// The first tool whose row breaks the table's rules, if any: every tool has one row, the
// groups follow each other in bar order, a tool has a kind exactly when its gesture makes
// annotations, and no two tools share a key.
constexpr std::optional<Tool> toolWithAFaultyRow()
{
    for (std::size_t tool = 0; tool < indexOfTool.size(); ++tool)
        if (indexOfTool[tool] == rows.size())
            return Tool(tool);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0 && rows[i].group < rows[i - 1].group)
            return rows[i].tool;
        if (makesAnnotations(rows[i].gesture) != rows[i].kind.has_value())
            return rows[i].tool;
        for (std::size_t j = 0; j < i; ++j)
            if (rows[j].tool == rows[i].tool || rows[j].key == rows[i].key)
                return rows[i].tool;
    }
    return std::nullopt;
}

static_assert(noRowAtFault<toolWithAFaultyRow>(),
              "one row per tool, in bar order, kinds as the gestures need, keys apart");

} // namespace tools

inline constexpr std::size_t toolCount = tools::rows.size();
inline constexpr std::size_t toolGroupCount = std::size_t(tools::rows.back().group) + 1;

constexpr const ToolRow& toolRow(Tool tool) { return tools::rows[tools::indexOfTool[std::size_t(tool)]]; }

// What the canvas keeps for the tool while it is the current one (its gesture's).
constexpr ToolKeeps keeps(Tool tool) { return keeps(toolRow(tool).gesture); }

// Every tool in the order of the declaration (the Strumenti menu's).
std::span<const Tool> allTools();
// The rows in toolbar order.
constexpr std::span<const ToolRow> toolRows() { return tools::rows; }

// "Freccia", "Mano (seleziona e sposta)" ...
QString title(Tool tool);
// The lower-case shortcut letter; menus and tooltips show it upper-cased.
char key(Tool tool);
// The kind the tool draws; nothing for the seven tools that draw nothing. No tool draws blur.
std::optional<AnnotationKind> annotationKind(Tool tool);
// The case name, "colorPicker".
QString rawValue(Tool tool);
// The drawing of its button and menu items.
const Icon& icon(Tool tool);
// A tool button's label: the short label where there is one ("Mano", "OCR" ...), else the title.
QString toolbarLabel(Tool tool);
// "Freccia (A)": the title and the upper-cased key.
QString toolbarToolTip(Tool tool);
// "Freccia\tA": a menu item's title, the key shown at its right.
QString menuTitle(Tool tool);
// The title of a group: the overflow menu's submenu ("Disegno", "Marcatura" ...).
QString groupTitle(ToolGroup group);
// Presses off every panel do nothing but beep: the tool works on a panel's image.
bool worksOnPanels(Tool tool);

// The first tool whose key is exactly `key` (lower case only); nothing when none is.
std::optional<Tool> toolForKey(char key);
// The tool whose case name is exactly `text`.
std::optional<Tool> toolNamed(const QString& text);

} // namespace vorlix
