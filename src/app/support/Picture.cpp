/*
 * Keeps a constant table with one row per Picture and turns those rows into Icon values on
 * request. A row either lists up to five Ink elements (strokes, fills, outlined fills, tinted
 * fills and dots, given as path strings on the 24-unit grid) or names another picture whose
 * drawing it reuses, and it may also carry a theme icon name. Two compile-time checks hold the
 * table to the rules its readers depend on. The readers index rows by enumerator value. drawing()
 * builds every row that has its own ink once into a static array and sends rows with a drawnAs to
 * the drawing of the picture they name. pictureIcon() tries the desktop theme first and uses that
 * drawing when the theme has nothing.
 */
#include "app/support/Picture.h"

#include "app/support/SvgPath.h"
#include "core/model/EnumerationTable.h"

#include <QSize>

#include <array>
#include <optional>

namespace vorlix {

namespace {

// One element of a drawing, as constant data: path data on the 24-unit grid, or a dot.
struct Ink {
    // The default Kind is none, which marks an unused slot of a row's five-slot array. A row that
    // lists fewer inks is padded with none entries, and make() skips those entries.
    enum class Kind : std::uint8_t { none, stroke, fill, fillAndStroke, tinted, dot };
    Kind kind = Kind::none;
    // A Latin-1 string literal that element() parses with SvgPath::parse. It stays null for dots
    // and none entries, and element() never parses it for those kinds.
    const char* path = nullptr;
    // The dash and gap length of a stroke (0: solid), the outline's width of a filled and
    // outlined path, the opacity of a tinted fill.
    double amount = 0;
    // A dot's bounding box: x, y, width, height.
    std::array<double, 4> box{};
};

// The helpers are constexpr so that the whole table is constant data that the static_asserts below
// can walk at compile time. Any field a helper does not set keeps its default, so a plain stroke
// has amount 0 and is solid.
constexpr Ink stroke(const char* path) { return {.kind = Ink::Kind::stroke, .path = path}; }
// A single value serves as both the dash and the gap. For example, dashed("M3 12H21", 3) becomes
// the one-entry pattern {3} in element(). A value of 0 or below gives a solid line, because
// element() tests amount > 0.
constexpr Ink dashed(const char* path, double dash)
{
    return {.kind = Ink::Kind::stroke, .path = path, .amount = dash};
}
constexpr Ink fill(const char* path) { return {.kind = Ink::Kind::fill, .path = path}; }
// The width is the outline's width in grid units, for example 1.0 for the arrow's head and 1.2 for
// headFilled.
constexpr Ink fillAndStroke(const char* path, double width)
{
    return {.kind = Ink::Kind::fillAndStroke, .path = path, .amount = width};
}
// The opacity becomes FillTinted's opacity unchanged. The highlighter's band uses 0.4, for
// example.
constexpr Ink tinted(const char* path, double opacity)
{
    return {.kind = Ink::Kind::tinted, .path = path, .amount = opacity};
}
// The box gives the top-left corner and the size, not the centre. For example, dot(2.9, 17.9, 3.2,
// 3.2) is a circle 3.2 units across, centred at (4.5, 19.5).
constexpr Ink dot(double x, double y, double width, double height)
{
    return {.kind = Ink::Kind::dot, .box = {x, y, width, height}};
}

// Each row either has ink of its own or a drawnAs, never both and never neither.
// pictureWithoutADrawing enforces this at compile time.
struct PictureRow {
    // Row i must hold enumerator i, because rowOf and drawing() use the enumerator's value as the
    // index into rows.
    Picture picture;
    // The freedesktop name of the theme icon of this meaning; none where themes have none.
    const char* themeName = nullptr;
    // The drawing, in order; or, empty, the drawing of `drawnAs`.
    std::array<Ink, 5> ink = {};
    // The redirection goes only one step. drawing() returns the target's slot, which is filled
    // only when the target has its own ink, so the target may not itself be a drawnAs row. The
    // compile-time check rejects such a chain.
    std::optional<Picture> drawnAs = std::nullopt;
};

using enum Picture;

// Circles and arcs are cubic curves (four to a circle).
constexpr std::array rows = std::to_array<PictureRow>({
    {.picture = arrow,
     .ink = {dot(2.9, 17.9, 3.2, 3.2), fillAndStroke("M5.8 18.2L13.3 9.9L11.5 8.1L20 4L15.9 12.5L14.1 10.7Z", 1.0)}},
    {.picture = line, .ink = {stroke("M5 19L19 5")}},
    {.picture = rectangle, .ink = {stroke("M4 6H20V18H4Z")}},
    {.picture = ellipse, .ink = {stroke("M4 12C4 8.69 7.58 6 12 6S20 8.69 20 12S16.42 18 12 18S4 15.31 4 12Z")}},
    {.picture = text, .ink = {stroke("M7 5H17M12 5V15.5"), stroke("M5 17V20H19V17")}},
    {.picture = callout, .ink = {stroke("M4 4.5H20V15H11L7 19V15H4Z"), stroke("M8 8.5H16M8 11.5H13")}},
    {.picture = stamp,
     .ink = {stroke("M10 11V5.5C10 4.67 10.9 4 12 4S14 4.67 14 5.5V11"), stroke("M5 11H19V15H5Z"),
             stroke("M6 18.5H18")}},
    {.picture = more, .ink = {stroke("M6 7L11 12L6 17M13 7L18 12L13 17")}},
    {.picture = cursor,
     .ink = {fillAndStroke("M9 9L19 13L14.5 14.5L13 19Z", 1.0),
             stroke("M5.8 8.6C6.1 7.3 7.3 6.1 8.6 5.8M3 8.6C3.4 5.8 5.8 3.4 8.6 3")}},
    {.picture = copy, .ink = {stroke("M9 8H19V20H9Z"), stroke("M9 16H5V4H15V8")}},
    {.picture = share,
     .ink = {dot(15.8, 2.8, 4.4, 4.4), dot(3.8, 9.8, 4.4, 4.4), dot(15.8, 16.8, 4.4, 4.4),
             stroke("M6 12L18 5M6 12L18 19")}},
    {.picture = export_, .ink = {stroke("M12 15V3M8 7L12 3L16 7"), stroke("M9 10H5V21H19V10H15")}},
    {.picture = headFilled, .ink = {stroke("M3 12H9"), fillAndStroke("M9 6L20 12L9 18Z", 1.2)}},
    {.picture = headOpen, .ink = {stroke("M3 12H19.5M10.5 4.5L19.5 12L10.5 19.5")}},
    {.picture = headOutline, .ink = {stroke("M3 12H9"), stroke("M9 6L20 12L9 18Z")}},
    {.picture = arrowSingle, .ink = {stroke("M4 12H19.5M14 6.5L19.5 12L14 17.5")}},
    {.picture = arrowDouble, .ink = {stroke("M4.5 12H19.5M10 6.5L4.5 12L10 17.5M14 6.5L19.5 12L14 17.5")}},
    {.picture = lineEndsPlain, .ink = {stroke("M4 12H20")}},
    {.picture = lineEndsDots, .ink = {stroke("M4 12H20"), dot(1.8, 9.8, 4.4, 4.4), dot(17.8, 9.8, 4.4, 4.4)}},
    {.picture = strokeSolid, .ink = {stroke("M3 12H21")}},
    {.picture = strokeDashed, .ink = {dashed("M3 12H21", 3)}},
    {.picture = pencil, .ink = {stroke("M5 19L6 15L16 5L19 8L9 18Z"), stroke("M14 7L17 10M6 15L9 18")}},
    {.picture = highlighter,
     .ink = {tinted("M3 18.5H21V21.5H3Z", 0.4), stroke("M8.5 14.5L15.5 4L20 7L13 17.5Z"),
             stroke("M8.5 14.5L7 17L10 18.5L11.5 16.5")}},
    {.picture = number,
     .ink = {stroke("M3.5 12C3.5 7.31 7.31 3.5 12 3.5S20.5 7.31 20.5 12S16.69 20.5 12 20.5S3.5 16.69 3.5 12Z"),
             stroke("M10.6 10.2l1.9-1.4v7")}},
    {.picture = pixelate,
     .ink = {tinted("M4 4H9.33V9.33H4ZM14.67 9.33H20V14.67H14.67ZM9.33 14.67H14.67V20H9.33Z", 0.5),
             stroke("M4 4H20V20H4Z"), stroke("M9.33 4V20M14.67 4V20M4 9.33H20M4 14.67H20")}},
    // The dimmed frame runs clockwise and the lit circle against it, so the circle stays a
    // hole under the non-zero rule.
    {.picture = spotlight,
     .ink = {tinted("M3 5H21V19H3ZM7 12C7 14.76 9.24 17 12 17S17 14.76 17 12S14.76 7 12 7S7 9.24 7 12Z", 0.4),
             stroke("M7 12C7 14.76 9.24 17 12 17S17 14.76 17 12S14.76 7 12 7S7 9.24 7 12Z")}},
    {.picture = lens,
     .ink = {stroke("M4.5 10.5C4.5 7.19 7.19 4.5 10.5 4.5S16.5 7.19 16.5 10.5S13.81 16.5 10.5 16.5S4.5 13.81 4.5 "
                    "10.5Z"),
             stroke("M14.8 14.8L20 20"), stroke("M8 10.5H13M10.5 8V13")}},
    {.picture = colorPicker,
     .ink = {fill("M14 6L16.5 3.5C17.3 2.7 18.6 2.7 19.4 3.5L20.5 4.6C21.3 5.4 21.3 6.7 20.5 7.5L18 10Z"),
             stroke("M12.5 7.5L16.5 11.5"), stroke("M13.5 8.5L6 16L5 19L8 18L15.5 10.5")}},
    {.picture = drag, .ink = {dashed("M4 4H14V14H4Z", 2), stroke("M11 11L20 20M20 14V20H14")}},
    {.picture = cutStrip, .ink = {stroke("M3 5H21M3 19H21"), stroke("M3 12L6 9.5L9 14.5L12 9.5L15 14.5L18 9.5L21 12")}},
    {.picture = crop, .ink = {stroke("M7 3V17H21M3 7H17V21")}},
    {.picture = cutOut,
     .ink = {stroke("M12 3L14.6 8.6L20.6 9.2L16.1 13.2L17.4 19.2L12 16.1L6.6 19.2L7.9 13.2L3.4 9.2L9.4 8.6Z")}},
    {.picture = ocr, .ink = {stroke("M3 8V3H8M16 3H21V8M21 16V21H16M8 21H3V16"), stroke("M7 9H17M7 12H17M7 15H13")}},
    {.picture = addImage,
     .ink = {stroke("M12 5H4V19H18V12"), stroke("M4 16L8.5 11.5L13 16L15 14L18 17"), stroke("M18 3V9M15 6H21")}},
    {.picture = pin,
     .themeName = "window-pin",
     .ink = {stroke("M9 4H15M10 4V10L7 13H17L14 10V4"), stroke("M12 13V20")}},
    {.picture = ruler, .ink = {stroke("M3 16L16 3L21 8L8 21Z"), stroke("M7 12L9 14M10 9L12.5 11.5M13 6L15 8")}},
    {.picture = hand,
     .ink = {stroke("M8 15V6.5C8 5.7 8.7 5 9.5 5S11 5.7 11 6.5V12M11 6.5V4.5C11 3.7 11.7 3 12.5 3S14 3.7 14 4.5V12"
                    "M14 6.5C14 5.7 14.7 5 15.5 5S17 5.7 17 6.5V14C17 18 15 21 11.5 21C9 21 7.6 20 6.3 18"
                    "L4.3 14.6C3.9 13.9 4.1 13.1 4.8 12.7S6.3 12.5 6.8 13.2L8 15")}},
    {.picture = layoutVertical, .ink = {stroke("M5 3H19V11H5ZM5 13H19V21H5Z")}},
    {.picture = layoutHorizontal, .ink = {stroke("M3 5H11V19H3ZM13 5H21V19H13Z")}},
    {.picture = layoutGrid, .ink = {stroke("M4 4H11V11H4ZM13 4H20V11H13ZM4 13H11V20H4ZM13 13H20V20H13Z")}},
    // Lines of a paragraph pushed to one side.
    {.picture = alignLeft, .themeName = "format-justify-left", .ink = {stroke("M4 6H20M4 10H14M4 14H20M4 18H16")}},
    {.picture = alignCenter, .themeName = "format-justify-center", .ink = {stroke("M4 6H20M7 10H17M4 14H20M6 18H18")}},
    {.picture = alignRight, .themeName = "format-justify-right", .ink = {stroke("M4 6H20M10 10H20M4 14H20M8 18H20")}},

    {.picture = infoCircle,
     .themeName = "help-about",
     .ink = {stroke("M3.5 12C3.5 7.31 7.31 3.5 12 3.5C16.69 3.5 20.5 7.31 20.5 12C20.5 16.69 16.69 20.5 12 "
                    "20.5C7.31 20.5 3.5 16.69 3.5 12ZM12 11V16.5M12 7.9V8")}},
    {.picture = gearshape,
     .themeName = "preferences-system",
     .ink = {stroke("M5.5 12C5.5 8.41 8.41 5.5 12 5.5C15.59 5.5 18.5 8.41 18.5 12C18.5 15.59 15.59 18.5 12 "
                    "18.5C8.41 18.5 5.5 15.59 5.5 12ZM9.5 12C9.5 10.62 10.62 9.5 12 9.5C13.38 9.5 14.5 10.62 14.5 "
                    "12C14.5 13.38 13.38 14.5 12 14.5C10.62 14.5 9.5 13.38 9.5 12ZM18.5 12L21 12M16.6 16.6L18.36 "
                    "18.36M12 18.5L12 21M7.4 16.6L5.64 18.36M5.5 12L3 12M7.4 7.4L5.64 5.64M12 5.5L12 3M16.6 "
                    "7.4L18.36 5.64")}},
    {.picture = eyeSlash,
     .themeName = "view-hidden",
     .ink = {stroke("M2.5 12C4.5 8.2 8 6 12 6S19.5 8.2 21.5 12C19.5 15.8 16 18 12 18S4.5 15.8 2.5 12Z"),
             stroke("M9 12C9 10.34 10.34 9 12 9C13.66 9 15 10.34 15 12C15 13.66 13.66 15 12 15C10.34 15 9 13.66 9 "
                    "12Z"),
             stroke("M4 4L20 20")}},
    {.picture = eye,
     .themeName = "view-visible",
     .ink = {stroke("M2.5 12C4.5 8.2 8 6 12 6S19.5 8.2 21.5 12C19.5 15.8 16 18 12 18S4.5 15.8 2.5 12Z"),
             stroke("M9 12C9 10.34 10.34 9 12 9C13.66 9 15 10.34 15 12C15 13.66 13.66 15 12 15C10.34 15 9 13.66 9 "
                    "12Z")}},
    {.picture = power,
     .themeName = "application-exit",
     .ink = {stroke("M16.82 6.75C19.24 8.78 20.13 12.1 19.05 15.07C17.97 18.03 15.15 20 12 20C8.85 20 6.03 18.03 "
                    "4.95 15.07C3.87 12.1 4.76 8.78 7.18 6.75M12 3.5V11")}},
    {.picture = arrowRightCircle,
     .themeName = "go-next",
     .ink = {stroke("M3.5 12C3.5 7.31 7.31 3.5 12 3.5C16.69 3.5 20.5 7.31 20.5 12C20.5 16.69 16.69 20.5 12 "
                    "20.5C7.31 20.5 3.5 16.69 3.5 12ZM8 12H16M12.5 8.5L16 12L12.5 15.5")}},
    {.picture = arrowCounterclockwise,
     .themeName = "view-refresh",
     .ink = {stroke("M12 5C15.27 5 18.17 7.12 19.15 10.24C20.14 13.37 18.98 16.77 16.3 18.64C13.62 20.52 10.03 "
                    "20.44 7.43 18.45C4.84 16.46 3.83 13.01 4.95 9.93M14.6 2.2L12 5L14.6 7.6")}},
    {.picture = rectangleDashed, .themeName = "select-rectangular", .drawnAs = crop},
    {.picture = display, .themeName = "video-display", .ink = {stroke("M3 4.5H21V16H3ZM8.5 20H15.5M12 16V20")}},
    {.picture = textViewfinder, .themeName = "edit-find", .drawnAs = ocr},
    {.picture = viewfinder,
     .ink = {stroke("M3 8V3H8M16 3H21V8M21 16V21H16M8 21H3V16M8.8 12C8.8 10.23 10.23 8.8 12 8.8C13.77 8.8 15.2 "
                    "10.23 15.2 12C15.2 13.77 13.77 15.2 12 15.2C10.23 15.2 8.8 13.77 8.8 12Z")}},
    {.picture = ellipsisCircle,
     .themeName = "view-more",
     .ink = {stroke("M3.5 12C3.5 7.31 7.31 3.5 12 3.5C16.69 3.5 20.5 7.31 20.5 12C20.5 16.69 16.69 20.5 12 "
                    "20.5C7.31 20.5 3.5 16.69 3.5 12Z"),
             dot(6.6, 10.6, 2.8, 2.8), dot(10.6, 10.6, 2.8, 2.8), dot(14.6, 10.6, 2.8, 2.8)}},
    {.picture = repeat,
     .themeName = "media-playlist-repeat",
     .ink = {stroke("M4 11.5V9.5C4 8.1 5.1 7 6.5 7H19M16 4L19 7L16 10M20 12.5V14.5C20 15.9 18.9 17 17.5 17H5M8 "
                    "20L5 17L8 14")}},
    {.picture = aspectratio, .ink = {stroke("M3 6H21V18H3ZM6.5 11.5V9H9.5M17.5 12.5V15H14.5")}},
    {.picture = macwindow, .themeName = "window", .ink = {stroke("M3 5H21V19H3ZM3 9H21")}},
    {.picture = macwindowOnRectangle, .ink = {stroke("M7 7V3H21V14H17M3 8H17V21H3ZM3 11.5H17")}},
    {.picture = timer,
     .themeName = "chronometer",
     .ink = {stroke("M4.5 13.5C4.5 9.36 7.86 6 12 6C16.14 6 19.5 9.36 19.5 13.5C19.5 17.64 16.14 21 12 21C7.86 21 "
                    "4.5 17.64 4.5 13.5ZM12 13.5V9.5M10 3H14M12 3V6")}},
    {.picture = scroll, .ink = {stroke("M4 3.5H20M4 20.5H20M12 7V17M8.5 13.5L12 17L15.5 13.5")}},
    {.picture = photo, .themeName = "image-x-generic", .drawnAs = addImage},
    {.picture = photoOnRectangle,
     .themeName = "image-x-generic",
     .ink = {stroke("M7 8V4H21V15H17M3 8H17V20H3ZM3 17L7.5 13L11 16L13 14.5L17 18")}},
    {.picture = docOnClipboard,
     .themeName = "edit-paste",
     .ink = {stroke("M8.5 5H6V21H18V5H15.5M9 3.5H15V6.5H9ZM9 11H15M9 14.5H15M9 18H13")}},
    {.picture = doc, .themeName = "document-open", .ink = {stroke("M6 3H14L19 8V21H6ZM14 3V8H19")}},
    {.picture = clock,
     .themeName = "document-open-recent",
     .ink = {stroke("M3.5 12C3.5 7.31 7.31 3.5 12 3.5C16.69 3.5 20.5 7.31 20.5 12C20.5 16.69 16.69 20.5 12 "
                    "20.5C7.31 20.5 3.5 16.69 3.5 12ZM12 7V12L15.5 14")}},
    {.picture = handTap, .drawnAs = hand},
    {.picture = handDraw, .themeName = "transform-browse", .drawnAs = drag},
    {.picture = xmark, .themeName = "window-close", .ink = {stroke("M6 6L18 18M18 6L6 18")}},
    {.picture = checkmarkCircle,
     .themeName = "dialog-ok-apply",
     .ink = {stroke("M3 12C3 7.03 7.03 3 12 3C16.97 3 21 7.03 21 12C21 16.97 16.97 21 12 21C7.03 21 3 16.97 3 "
                    "12ZM8 12.5L11 15.5L16.5 9")}},
    {.picture = xmarkCircle,
     .themeName = "dialog-cancel",
     .ink = {stroke("M3 12C3 7.03 7.03 3 12 3C16.97 3 21 7.03 21 12C21 16.97 16.97 21 12 21C7.03 21 3 16.97 3 "
                    "12ZM9 9L15 15M15 9L9 15")}},
    {.picture = xmarkCircleFill, .themeName = "window-close", .drawnAs = xmarkCircle},
    {.picture = clearField, .themeName = "edit-clear", .drawnAs = xmarkCircle},
    {.picture = lockOpenFill,
     .themeName = "object-unlocked",
     .ink = {stroke("M5 11H17V20.5H5ZM8 11V7.5C8 5.57 9.57 4 11.5 4S15 5.57 15 7.5M11 14.5V16.5")}},
    {.picture = sliderHorizontal3,
     .themeName = "configure",
     .ink = {stroke("M3 6H13M17 6H21M13 6C13 4.9 13.9 4 15 4C16.1 4 17 4.9 17 6C17 7.1 16.1 8 15 8C13.9 8 13 7.1 "
                    "13 6ZM3 12H6M10 12H21M6 12C6 10.9 6.9 10 8 10C9.1 10 10 10.9 10 12C10 13.1 9.1 14 8 14C6.9 14 "
                    "6 13.1 6 12ZM3 18H11M15 18H21M11 18C11 16.9 11.9 16 13 16C14.1 16 15 16.9 15 18C15 19.1 14.1 "
                    "20 13 20C11.9 20 11 19.1 11 18Z")}},
    {.picture = keyboard,
     .themeName = "input-keyboard",
     .ink = {stroke("M2.5 6.5H21.5V17.5H2.5ZM6 10H6.2M9.5 10H9.7M13.5 10H13.7M17.5 10H17.7M6 13.5H6.2M17.5 "
                    "13.5H17.7M9.5 14H14.5")}},
    {.picture = folder, .themeName = "folder-open", .ink = {stroke("M3 5.5H9.5L11.5 7.5H21V19H3ZM3 10.5H21")}},
    {.picture = squareAndArrowDownOnSquare,
     .themeName = "document-save-as",
     .ink = {stroke("M7 10H4V21H16V10H13M10 4V16M6.5 12.5L10 16L13.5 12.5"), stroke("M15 6.5H20V17.5H18.5")}},
    {.picture = squareAndArrowDown,
     .themeName = "document-save",
     .ink = {stroke("M8 9H5V21H19V9H16M12 3V15M8.5 11.5L12 15L15.5 11.5")}},
    {.picture = docOnDoc, .themeName = "edit-copy", .drawnAs = copy},
    {.picture = squareAndArrowUp, .themeName = "document-export", .drawnAs = export_},
    {.picture = paperplane, .themeName = "document-send", .drawnAs = share},
    {.picture = printer,
     .themeName = "document-print",
     .ink = {stroke("M7 9V3.5H17V9M7 17H4V9H20V17H17M7 14H17V21H7Z")}},
    {.picture = docBadgeGearshape,
     .themeName = "document-page-setup",
     .ink = {stroke("M11 21H5V3H13L18 8V10.5M13 3V8H18"),
             stroke("M14.4 17C14.4 15.56 15.56 14.4 17 14.4C18.44 14.4 19.6 15.56 19.6 17C19.6 18.44 18.44 19.6 17 "
                    "19.6C15.56 19.6 14.4 18.44 14.4 17Z"),
             stroke("M17 12.6V13.4M17 20.6V21.4M12.6 17H13.4M20.6 17H21.4M13.9 13.9L14.5 14.5M19.5 19.5L20.1 "
                    "20.1M13.9 20.1L14.5 19.5M19.5 14.5L20.1 13.9")}},
    {.picture = arrowUturnBackward,
     .themeName = "edit-undo",
     .ink = {stroke("M9 5L5 9L9 13"), stroke("M5 9H15C17.76 9 20 11.24 20 14S17.76 19 15 19H10")}},
    {.picture = arrowUturnForward,
     .themeName = "edit-redo",
     .ink = {stroke("M15 5L19 9L15 13"), stroke("M19 9H9C6.24 9 4 11.24 4 14S6.24 19 9 19H14")}},
    {.picture = scissors,
     .themeName = "edit-cut",
     .ink = {stroke("M4.5 17.5C4.5 16.12 5.62 15 7 15C8.38 15 9.5 16.12 9.5 17.5C9.5 18.88 8.38 20 7 20C5.62 20 "
                    "4.5 18.88 4.5 17.5ZM14.5 17.5C14.5 16.12 15.62 15 17 15C18.38 15 19.5 16.12 19.5 17.5C19.5 "
                    "18.88 18.38 20 17 20C15.62 20 14.5 18.88 14.5 17.5Z"),
             stroke("M8.6 15.6L18 4M15.4 15.6L6 4")}},
    {.picture = trash,
     .themeName = "edit-delete",
     .ink = {stroke("M4 6.5H20M9.5 6.5V4H14.5V6.5M6 6.5L7 20.5H17L18 6.5M10 10V17M14 10V17")}},
    {.picture = checkmarkSquare,
     .themeName = "edit-select-all",
     .ink = {stroke("M4 4H20V20H4Z"), stroke("M8 12.5L11 15.5L16.5 9")}},
    {.picture = plusRectangleOnRectangle, .themeName = "insert-image", .drawnAs = addImage},
    {.picture = clockArrowCirclepath,
     .ink = {stroke("M3.5 12C3.5 7.31 7.31 3.5 12 3.5C16.69 3.5 20.5 7.31 20.5 12C20.5 16.69 16.69 20.5 12 20.5"),
             stroke("M1 9.5L3.5 12L6 9.5"), stroke("M12 7.5V12L15 14")}},
    {.picture = cameraViewfinder,
     .themeName = "camera-photo",
     .ink = {stroke("M3 8V3H8M16 3H21V8M21 16V21H16M8 21H3V16"), stroke("M7 9.5H9.3L10.3 8H13.7L14.7 9.5H17V16.5H7Z"),
             stroke("M9.9 12.8C9.9 11.64 10.84 10.7 12 10.7C13.16 10.7 14.1 11.64 14.1 12.8C14.1 13.96 13.16 14.9 12 "
                    "14.9C10.84 14.9 9.9 13.96 9.9 12.8Z")}},
    {.picture = squareGrid2x2, .themeName = "view-grid", .drawnAs = layoutGrid},
    {.picture = rectangleSplit1x2, .themeName = "view-split-top-bottom", .drawnAs = layoutVertical},
    {.picture = rectangleSplit2x1, .themeName = "view-split-left-right", .drawnAs = layoutHorizontal},
    {.picture = arrowLeftAndRight, .ink = {stroke("M3 12H21M7 8L3 12L7 16M17 8L21 12L17 16")}},
    {.picture = wandAndStars,
     .ink = {stroke("M4 20L14 10M12.5 8.5L15.5 11.5"),
             stroke("M17 3V7M15 5H19M9 3.5V6.5M7.5 5H10.5M19.5 10.5V13.5M18 12H21")}},
    {.picture = listNumber,
     .themeName = "format-list-ordered",
     .ink = {stroke("M10.5 6H20M10.5 12H20M10.5 18H20"), stroke("M4.3 4.6L5.6 3.8V8.2"),
             stroke("M4 10.5C4.3 9.8 4.9 9.6 5.4 9.6C6.2 9.6 6.8 10.2 6.6 11C6.4 11.8 4 12.9 4 14.3H6.8"),
             stroke("M4.1 15.8H6.7L5.2 17.6C6.2 17.5 6.9 18.1 6.9 18.9C6.9 19.8 6.1 20.3 5.3 20.3C4.7 20.3 4.2 20 4 "
                    "19.5")}},
    {.picture = minusCircle,
     .themeName = "list-remove",
     .ink = {stroke("M3.5 12C3.5 7.31 7.31 3.5 12 3.5C16.69 3.5 20.5 7.31 20.5 12C20.5 16.69 16.69 20.5 12 "
                    "20.5C7.31 20.5 3.5 16.69 3.5 12ZM8 12H16")}},
    {.picture = rotateLeft,
     .themeName = "object-rotate-left",
     .ink = {stroke("M15 4H10.5C7.46 4 5 6.46 5 9.5V13M2.5 10.5L5 13L7.5 10.5"), stroke("M9 10H20V21H9Z")}},
    {.picture = rotateRight,
     .themeName = "object-rotate-right",
     .ink = {stroke("M9 4H13.5C16.54 4 19 6.46 19 9.5V13M16.5 10.5L19 13L21.5 10.5"), stroke("M4 10H15V21H4Z")}},
    // A shape and its mirror image on either side of the axis.
    {.picture = flipHorizontally,
     .themeName = "object-flip-horizontal",
     .ink = {fill("M10 8V19H3Z"), stroke("M14 8V19H21Z"), dashed("M12 3V21", 2)}},
    {.picture = flipVertically,
     .themeName = "object-flip-vertical",
     .ink = {fill("M8 10H19V3Z"), stroke("M8 14H19V21Z"), dashed("M3 12H21", 2)}},
    {.picture = photoArtframe,
     .ink = {stroke("M3 3H21V21H3Z"), stroke("M6.5 6.5H17.5V17.5H6.5Z"),
             stroke("M6.5 15L10 11.5L13 14.5L14.5 13L17.5 16")}},
    {.picture = listBulletRectanglePortrait,
     .ink = {stroke("M5 3H19V21H5Z"), stroke("M11 8H16M11 12H16M11 16H16"), dot(7.4, 7.1, 1.8, 1.8),
             dot(7.4, 11.1, 1.8, 1.8), dot(7.4, 15.1, 1.8, 1.8)}},
    {.picture = plusMagnifyingglass, .themeName = "zoom-in", .drawnAs = lens},
    {.picture = minusMagnifyingglass,
     .themeName = "zoom-out",
     .ink = {stroke("M4.5 10.5C4.5 7.19 7.19 4.5 10.5 4.5S16.5 7.19 16.5 10.5S13.81 16.5 10.5 16.5S4.5 13.81 4.5 "
                    "10.5Z"),
             stroke("M14.8 14.8L20 20"), stroke("M8 10.5H13")}},
    {.picture = oneMagnifyingglass,
     .themeName = "zoom-original",
     .ink = {stroke("M4.5 10.5C4.5 7.19 7.19 4.5 10.5 4.5S16.5 7.19 16.5 10.5S13.81 16.5 10.5 16.5S4.5 13.81 4.5 "
                    "10.5Z"),
             stroke("M14.8 14.8L20 20"), stroke("M9.4 9.2L11 8V13")}},
    {.picture = arrowUpLeftAndArrowDownRight,
     .themeName = "zoom-fit-best",
     .ink = {stroke("M4 10V4H10M4 4L10 10M20 14V20H14M20 20L14 14")}},
    // A capital and a small letter a.
    {.picture = textformat,
     .ink = {stroke("M3 18L8 6L13 18M5 14H11"),
             stroke("M19.5 12.5V17.5M19.5 15C19.5 16.38 18.38 17.5 17 17.5C15.62 17.5 14.5 16.38 14.5 15C14.5 13.62 "
                    "15.62 12.5 17 12.5C18.38 12.5 19.5 13.62 19.5 15Z")}},
    {.picture = minusRectangle, .themeName = "window-minimize", .ink = {stroke("M3 5H21V19H3Z"), stroke("M8 12H16")}},
    // Filled, about twice a stroke's width, so that it reads at a menu's 16 pixels.
    {.picture = checkmark, .ink = {fill("M3.6 12.9L5.4 11.1L9.5 15.2L18.6 6.1L20.4 7.9L9.5 18.8Z")}},
});

// Only slot 0 is tested, so a row with ink must begin at slot 0. Designated initialisation of the
// ink array always fills slots from the front.
constexpr bool isDrawn(const PictureRow& row) { return row.ink[0].kind != Ink::Kind::none; }

// The first picture with neither a drawing of its own nor one of a picture that has one, or
// with both.
constexpr std::optional<Picture> pictureWithoutADrawing()
{
    // The first test catches a row that has both ink and a drawnAs, or neither. The second catches
    // a drawnAs that points at a row without ink. For example, photo has no ink and has drawnAs =
    // addImage, which is drawn, so neither test fires for photo. The lookup through rows[*drawnAs]
    // relies on the table being in enumerator order.
    for (const PictureRow& row : rows)
        if (isDrawn(row) == row.drawnAs.has_value() || (row.drawnAs && !isDrawn(rows[std::size_t(*row.drawnAs)])))
            return row.picture;
    // An empty result means every row passed both tests.
    return std::nullopt;
}
// The message states the rule that rowOf's direct indexing needs: one row per enumerator, in
// enumerator order. A missing or swapped row would otherwise hand out the wrong picture.
static_assert(everyEnumeratorHasItsRow<rows, &PictureRow::picture>(), "one row per Picture, in order");
// This assertion turns the search above into a build failure, so no picture can reach drawing()
// with an empty slot.
static_assert(noRowAtFault<pictureWithoutADrawing>(), "each Picture drawn, or drawn as a picture that is");

// Builds a dot as the ellipse inscribed in its box. With equal width and height, every dot in the
// table is a circle.
QPainterPath circle(const std::array<double, 4>& box)
{
    QPainterPath path;
    // Sets the non-zero (winding) rule instead of QPainterPath's default odd-even rule. This
    // matches the non-zero rule that the spotlight's path data is laid out for.
    path.setFillRule(Qt::WindingFill);
    path.addEllipse(QRectF(box[0], box[1], box[2], box[3]));
    return path;
}

// Maps one Ink to the matching Icon::Element alternative. The amount field takes a different
// meaning for each kind.
Icon::Element element(const Ink& ink)
{
    // Parsing is deferred into a lambda so that only the path kinds parse, and a dot's null path
    // is never passed to SvgPath::parse.
    const auto path = [&] { return SvgPath::parse(QString::fromLatin1(ink.path)); };
    switch (ink.kind) {
    case Ink::Kind::stroke:
        // A positive amount becomes a one-entry dash pattern. Zero leaves dash empty, which gives
        // a solid stroke.
        return Icon::Stroke{.path = path(),
                            .dash = ink.amount > 0 ? std::optional(std::vector<qreal>{ink.amount}) : std::nullopt};
    case Ink::Kind::fill:
        return Icon::Fill{.path = path()};
    case Ink::Kind::fillAndStroke:
        return Icon::FillAndStroke{.path = path(), .width = ink.amount};
    // The opacity is passed through unchanged, for example 0.5 for the pixelate tiles.
    case Ink::Kind::tinted:
        return Icon::FillTinted{.path = path(), .opacity = ink.amount};
    // A dot is drawn as an ordinary Fill whose path comes from circle(), not from path data.
    case Ink::Kind::dot:
        return Icon::Fill{.path = circle(ink.box)};
    // A none entry breaks out of the switch to the empty Fill below. make() never passes a none
    // entry here.
    case Ink::Kind::none:
        break;
    }
    // Returns a Fill with a default-constructed path.
    return Icon::Fill{};
}

// Builds one row's Icon from its own ink. It is only called for rows that isDrawn accepts.
Icon make(const PictureRow& row)
{
    Icon icon;
    // Elements are appended in table order, so the order the row lists them in is kept. None slots
    // are skipped wherever they fall.
    for (const Ink& ink : row.ink)
        if (ink.kind != Ink::Kind::none)
            icon.elements.push_back(element(ink));
    return icon;
}

// This is a direct index with no bounds check. The picture must be a valid enumerator, and the
// table must be in enumerator order.
const PictureRow& rowOf(Picture picture) { return rows[std::size_t(picture)]; }

} // namespace

// Every call returns a reference into one static array that lives until the process ends. Pictures
// that share a drawing get the same object back.
const Icon& drawing(Picture picture)
{
    // Made all at once on the first use (a function-local static: made once, safely, even
    // when threads race to it) and kept for the process.
    static const std::array<Icon, rows.size()> drawings = [] {
        // Slots of drawnAs rows stay default-constructed Icons. They are never returned, because
        // the lookup below redirects those rows first.
        std::array<Icon, rows.size()> all;
        // All drawn rows are built in a single pass on the first call, so the first caller pays
        // the cost of parsing every path. Later calls only index the array.
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (isDrawn(rows[i]))
                all[i] = make(rows[i]);
        // The array is returned by value from the lambda and initialises the static exactly once.
        return all;
    }();
    // The row is read only for its drawnAs redirection.
    const PictureRow& row = rowOf(picture);
    // A row without drawnAs indexes its own slot. One with drawnAs indexes the slot of the picture
    // it names. For example, photo (drawnAs addImage) returns slot 33, the addImage drawing, and
    // docOnDoc returns the drawing of copy.
    return drawings[std::size_t(row.drawnAs.value_or(picture))];
}

// The side is used only on the fallback path. A theme icon is returned as QIcon::fromTheme gives
// it, at whatever sizes the theme offers.
QIcon pictureIcon(Picture picture, int side)
{
    // Rows whose themeName is null skip the theme lookup entirely and always get the built-in
    // drawing.
    if (const char* themeName = rowOf(picture).themeName) {
        // Several pictures share a theme name, for example xmark and xmarkCircleFill both use
        // "window-close". When the theme has that icon, those pictures look alike even though
        // their own drawings differ.
        QIcon themed = QIcon::fromTheme(QString::fromLatin1(themeName));
        // QIcon::fromTheme gives a null icon when the current theme has no icon of that name, and
        // that case falls through to the drawing.
        if (!themed.isNull())
            return themed;
    }
    // This may be the first call to drawing(), in which case it builds every drawing before the
    // icon is made. The result is the Icon's template image at side × side.
    return drawing(picture).templateImage(QSize(side, side));
}

} // namespace vorlix
