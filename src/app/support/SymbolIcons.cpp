/*
 * Maps symbol names to icons through one constant table of rows. `icon` looks a row up by exact
 * name and tries the row's freedesktop theme name first. If the theme has no icon of that name, it
 * falls back to the row's own drawing: an `Icon` returned by a function, or else stroke path data
 * parsed into a one-stroke `Icon`, rendered as a template image at the requested side. `isDrawn`
 * uses the same lookup to report whether such a fallback exists. Neither function keeps any state,
 * and neither depends on the order of calls.
 */
#include "app/support/SymbolIcons.h"

#include "app/support/Icon.h"
#include "app/support/SvgPath.h"

#include <array>

namespace vorlix::SymbolIcons {

namespace {

// A symbol's icon in the freedesktop naming (none where the theme has no icon of that
// meaning), and the interface's own drawing of it: one of its icons, or stroked path data
// on the icons' 24-unit grid.
struct SymbolRow {
    // The lookup key, compared by exact, case-sensitive equality; if two rows carried one name,
    // the earlier row would win.
    std::string_view symbol;
    // Latin-1 freedesktop icon name tried before any drawing; null skips the theme entirely, so
    // the drawing (if any) is always used.
    const char* themeName;
    // Function returning one of the interface's icons; when set it is used instead of `strokes`,
    // even if both are present.
    const Icon& (*drawn)();
    // Path data on the 24-unit grid, parsed anew at each `icon` call rather than cached; null
    // means no stroked drawing.
    const char* strokes;
};

// Path data: circles are four cubic arcs.
const std::array<SymbolRow, 54> symbols{{
    {"info.circle", "help-about", nullptr,
     "M3.5 12C3.5 7.31 7.31 3.5 12 3.5C16.69 3.5 20.5 7.31 20.5 12C20.5 16.69 16.69 20.5 12 20.5C7.31 20.5 3.5 16.69 "
     "3.5 12ZM12 11V16.5M12 7.9V8"},
    {"gearshape", "preferences-system", nullptr,
     "M5.5 12C5.5 8.41 8.41 5.5 12 5.5C15.59 5.5 18.5 8.41 18.5 12C18.5 15.59 15.59 18.5 12 18.5C8.41 18.5 5.5 15.59 "
     "5.5 12ZM9.5 12C9.5 10.62 10.62 9.5 12 9.5C13.38 9.5 14.5 10.62 14.5 12C14.5 13.38 13.38 14.5 12 14.5C10.62 14.5 "
     "9.5 13.38 9.5 12ZM18.5 12L21 12M16.6 16.6L18.36 18.36M12 18.5L12 21M7.4 16.6L5.64 18.36M5.5 12L3 12M7.4 7.4L5.64 "
     "5.64M12 5.5L12 3M16.6 7.4L18.36 5.64"},
    {"eye.slash", "view-hidden", nullptr, nullptr},
    {"eye", "view-visible", nullptr, nullptr},
    {"power", "application-exit", nullptr,
     "M16.82 6.75C19.24 8.78 20.13 12.1 19.05 15.07C17.97 18.03 15.15 20 12 20C8.85 20 6.03 18.03 4.95 15.07C3.87 12.1 "
     "4.76 8.78 7.18 6.75M12 3.5V11"},
    {"arrow.right.circle", "go-next", nullptr,
     "M3.5 12C3.5 7.31 7.31 3.5 12 3.5C16.69 3.5 20.5 7.31 20.5 12C20.5 16.69 16.69 20.5 12 20.5C7.31 20.5 3.5 16.69 "
     "3.5 12ZM8 12H16M12.5 8.5L16 12L12.5 15.5"},
    {"arrow.counterclockwise", "view-refresh", nullptr,
     "M12 5C15.27 5 18.17 7.12 19.15 10.24C20.14 13.37 18.98 16.77 16.3 18.64C13.62 20.52 10.03 20.44 7.43 18.45C4.84 "
     "16.46 3.83 13.01 4.95 9.93M14.6 2.2L12 5L14.6 7.6"},
    {"rectangle.dashed", "select-rectangular", &Icon::crop, nullptr},
    {"display", "video-display", nullptr, "M3 4.5H21V16H3ZM8.5 20H15.5M12 16V20"},
    {"text.viewfinder", "edit-find", &Icon::ocr, nullptr},
    {"viewfinder", nullptr, nullptr,
     "M3 8V3H8M16 3H21V8M21 16V21H16M8 21H3V16M8.8 12C8.8 10.23 10.23 8.8 12 8.8C13.77 8.8 15.2 10.23 15.2 12C15.2 "
     "13.77 13.77 15.2 12 15.2C10.23 15.2 8.8 13.77 8.8 12Z"},
    {"ellipsis.circle", "view-more", &Icon::more, nullptr},
    {"repeat", "media-playlist-repeat", nullptr,
     "M4 11.5V9.5C4 8.1 5.1 7 6.5 7H19M16 4L19 7L16 10M20 12.5V14.5C20 15.9 18.9 17 17.5 17H5M8 20L5 17L8 14"},
    {"aspectratio", nullptr, nullptr, "M3 6H21V18H3ZM6.5 11.5V9H9.5M17.5 12.5V15H14.5"},
    {"macwindow", "window", nullptr, "M3 5H21V19H3ZM3 9H21"},
    {"macwindow.on.rectangle", nullptr, nullptr, "M7 7V3H21V14H17M3 8H17V21H3ZM3 11.5H17"},
    {"timer", "chronometer", nullptr,
     "M4.5 13.5C4.5 9.36 7.86 6 12 6C16.14 6 19.5 9.36 19.5 13.5C19.5 17.64 16.14 21 12 21C7.86 21 4.5 17.64 4.5 "
     "13.5ZM12 13.5V9.5M10 3H14M12 3V6"},
    {"scroll", nullptr, nullptr, "M4 3.5H20M4 20.5H20M12 7V17M8.5 13.5L12 17L15.5 13.5"},
    {"photo", "image-x-generic", &Icon::addImage, nullptr},
    {"photo.on.rectangle", "image-x-generic", nullptr, "M7 8V4H21V15H17M3 8H17V20H3ZM3 17L7.5 13L11 16L13 14.5L17 18"},
    {"doc.on.clipboard", "edit-paste", nullptr, "M8.5 5H6V21H18V5H15.5M9 3.5H15V6.5H9ZM9 11H15M9 14.5H15M9 18H13"},
    {"doc", "document-open", nullptr, "M6 3H14L19 8V21H6ZM14 3V8H19"},
    {"clock", "document-open-recent", nullptr,
     "M3.5 12C3.5 7.31 7.31 3.5 12 3.5C16.69 3.5 20.5 7.31 20.5 12C20.5 16.69 16.69 20.5 12 20.5C7.31 20.5 3.5 16.69 "
     "3.5 12ZM12 7V12L15.5 14"},
    {"pin", "window-pin", &Icon::pin, nullptr},
    {"hand.tap", nullptr, &Icon::hand, nullptr},
    {"hand.draw", "transform-browse", &Icon::drag, nullptr},
    {"xmark", "window-close", nullptr, "M6 6L18 18M18 6L6 18"},
    {"checkmark.circle", "dialog-ok-apply", nullptr,
     "M3 12C3 7.03 7.03 3 12 3C16.97 3 21 7.03 21 12C21 16.97 16.97 21 12 21C7.03 21 3 16.97 3 12ZM8 12.5L11 15.5L16.5 "
     "9"},
    {"xmark.circle", "dialog-cancel", nullptr,
     "M3 12C3 7.03 7.03 3 12 3C16.97 3 21 7.03 21 12C21 16.97 16.97 21 12 21C7.03 21 3 16.97 3 12ZM9 9L15 15M15 9L9 "
     "15"},
    {"xmark.circle.fill", "window-close", nullptr,
     "M3 12C3 7.03 7.03 3 12 3C16.97 3 21 7.03 21 12C21 16.97 16.97 21 12 21C7.03 21 3 16.97 3 12ZM9 9L15 15M15 9L9 "
     "15"},
    {"lock.open.fill", "object-unlocked", nullptr,
     "M5 11H17V20.5H5ZM8 11V7.5C8 5.57 9.57 4 11.5 4S15 5.57 15 7.5M11 14.5V16.5"},
    {"slider.horizontal.3", "configure", nullptr,
     "M3 6H13M17 6H21M13 6C13 4.9 13.9 4 15 4C16.1 4 17 4.9 17 6C17 7.1 16.1 8 15 8C13.9 8 13 7.1 13 6ZM3 12H6M10 "
     "12H21M6 12C6 10.9 6.9 10 8 10C9.1 10 10 10.9 10 12C10 13.1 9.1 14 8 14C6.9 14 6 13.1 6 12ZM3 18H11M15 18H21M11 "
     "18C11 16.9 11.9 16 13 16C14.1 16 15 16.9 15 18C15 19.1 14.1 20 13 20C11.9 20 11 19.1 11 18Z"},
    {"keyboard", "input-keyboard", nullptr,
     "M2.5 6.5H21.5V17.5H2.5ZM6 10H6.2M9.5 10H9.7M13.5 10H13.7M17.5 10H17.7M6 13.5H6.2M17.5 13.5H17.7M9.5 14H14.5"},
    {"folder", "folder-open", nullptr, nullptr},
    {"square.and.arrow.down.on.square", "document-save-as", nullptr, nullptr},
    {"square.and.arrow.down", "document-save", nullptr, "M8 9H5V21H19V9H16M12 3V15M8.5 11.5L12 15L15.5 11.5"},
    {"doc.on.doc", "edit-copy", &Icon::copy, nullptr},
    {"square.and.arrow.up", "document-export", &Icon::export_, nullptr},
    {"paperplane", "document-send", &Icon::share, nullptr},
    {"printer", "document-print", nullptr, nullptr},
    {"arrow.uturn.backward", "edit-undo", nullptr, nullptr},
    {"arrow.uturn.forward", "edit-redo", nullptr, nullptr},
    {"scissors", "edit-cut", nullptr, nullptr},
    {"trash", "edit-delete", nullptr, nullptr},
    {"checkmark.square", "edit-select-all", nullptr, nullptr},
    {"plus.rectangle.on.rectangle", "insert-image", &Icon::addImage, nullptr},
    {"square.grid.2x2", "view-grid", &Icon::layoutGrid, nullptr},
    {"rectangle.split.1x2", "view-split-top-bottom", &Icon::layoutVertical, nullptr},
    {"rectangle.split.2x1", "view-split-left-right", &Icon::layoutHorizontal, nullptr},
    {"rotate.left", "object-rotate-left", nullptr, nullptr},
    {"rotate.right", "object-rotate-right", nullptr, nullptr},
    {"plus.magnifyingglass", "zoom-in", nullptr, nullptr},
    {"minus.magnifyingglass", "zoom-out", nullptr, nullptr},
    {"ruler", nullptr, &Icon::ruler, nullptr},
}};

// Linear scan of the table, returning the first row whose name matches, or null for a name the
// table does not hold; every `icon` and `isDrawn` call pays this scan.
const SymbolRow* rowOf(std::string_view symbol)
{
    for (const SymbolRow& row : symbols)
        if (row.symbol == symbol)
            return &row;
    return nullptr;
}

} // namespace

// Resolution order is theme icon, then drawn icon, then stroked path, then a null icon; only the
// last two use `side`.
QIcon icon(std::string_view symbol, int side)
{
    const SymbolRow* row = rowOf(symbol);
    if (!row)
        return {};
    // A theme icon wins over the interface's own drawing, so desktops with a theme keep their
    // look.
    if (row->themeName) {
        QIcon themed = QIcon::fromTheme(QString::fromLatin1(row->themeName));
        // `QIcon::fromTheme` yields a null icon when the theme lacks the name, which falls through
        // to the drawn fallbacks below.
        if (!themed.isNull())
            return themed;
    }
    // Square size in logical pixels; a theme icon above is returned without it, since it scales on
    // its own.
    const QSize size(side, side);
    // A row with both a function and strokes takes this branch; the strokes are then never read.
    if (row->drawn)
        return row->drawn().templateImage(size);
    // The path becomes a single undashed stroke; e.g. "xmark" draws its two diagonals this way
    // whenever the theme lacks "window-close".
    if (row->strokes)
        return Icon{
            .elements = {Icon::Stroke{.path = SvgPath::parse(QString::fromLatin1(row->strokes)), .dash = std::nullopt}}}
            .templateImage(size);
    // Reached by rows with neither drawing whose theme lookup failed or was skipped, e.g.
    // "printer" without an icon theme gives a null icon.
    return {};
}

// Independent of the theme: "eye" is false (theme name only) and "viewfinder" is true (strokes, no
// theme name), whatever the desktop provides.
bool isDrawn(std::string_view symbol)
{
    const SymbolRow* row = rowOf(symbol);
    // An unknown name is false, the same as a known row without a drawing.
    return row && (row->drawn || row->strokes);
}

} // namespace vorlix::SymbolIcons
