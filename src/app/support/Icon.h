#pragma once
// An interface icon: a list of drawing elements on a 24 × 24 grid (y pointing down),
// drawn in order in any colour and at any size. Strokes are 1.2 grid units wide with
// round caps and joins.
//
// The icons of the interface are static members, each made from its path data once per
// process, on first use, and shared read-only from then on (any thread may ask).

#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QRectF>
#include <QSize>

#include <optional>
#include <span>
#include <variant>
#include <vector>

class QPainter;

// Every icon of the interface, once: each gets its accessor (`Icon::arrow()`) and its place
// in `Icon::all()` here; its drawing is its VORLIX_ICON row in Icon.cpp, which the linker
// asks for. `export_` is the export icon, `export` being a C++ keyword.
// clang-format off
#define VORLIX_ICONS(X)  \
    X(arrow)             \
    X(line)              \
    X(rectangle)         \
    X(ellipse)           \
    X(text)              \
    X(callout)           \
    X(stamp)             \
    X(more)              \
    X(cursor)            \
    X(copy)              \
    X(share)             \
    X(export_)           \
    X(headFilled)        \
    X(headOpen)          \
    X(headOutline)       \
    X(arrowSingle)       \
    X(arrowDouble)       \
    X(lineEndsPlain)     \
    X(lineEndsDots)      \
    X(strokeSolid)       \
    X(strokeDashed)      \
    X(pencil)            \
    X(highlighter)       \
    X(number)            \
    X(pixelate)          \
    X(spotlight)         \
    X(lens)              \
    X(colorPicker)       \
    X(drag)              \
    X(cutStrip)          \
    X(crop)              \
    X(cutOut)            \
    X(ocr)               \
    X(addImage)          \
    X(pin)               \
    X(ruler)             \
    X(hand)              \
    X(layoutVertical)    \
    X(layoutHorizontal)  \
    X(layoutGrid)
// clang-format on

namespace vorlix {

struct Icon {
    // Stroked with the icon colour at its alpha × opacity; dash lengths in grid units,
    // from phase 0.
    struct Stroke {
        QPainterPath path;
        std::optional<std::vector<qreal>> dash;
        qreal opacity = 1;
        bool operator==(const Stroke&) const = default;
    };
    // Filled with the icon colour.
    struct Fill {
        QPainterPath path;
        bool operator==(const Fill&) const = default;
    };
    // Filled with a fixed colour, whatever the icon colour.
    struct FillColor {
        QPainterPath path;
        QColor color;
        bool operator==(const FillColor&) const = default;
    };
    // Filled and outlined with the icon colour; the outline `width` wide with round joins.
    struct FillAndStroke {
        QPainterPath path;
        qreal width = 1;
        bool operator==(const FillAndStroke&) const = default;
    };
    // Filled with the icon colour at its alpha × opacity.
    struct FillTinted {
        QPainterPath path;
        qreal opacity = 1;
        bool operator==(const FillTinted&) const = default;
    };
    using Element = std::variant<Stroke, Fill, FillColor, FillAndStroke, FillTinted>;

    std::vector<Element> elements;

    bool operator==(const Icon&) const = default;

    static constexpr qreal gridSize = 24;
    static constexpr qreal strokeWidth = 1.2;

    // Draws the grid scaled by rect.width() / 24 from the rectangle's top-left corner (the
    // rectangle is meant to be square). Does nothing on an inactive painter; leaves the
    // painter's state as it found it.
    void draw(QPainter& painter, const QRectF& rect, const QColor& color) const;

    // The icon drawn in black into the whole of `size`, as a mask icon (menus and buttons
    // tint it). Drawn again for each size and device pixel ratio asked, so it stays sharp.
    QIcon templateImage(QSize size) const;

#define VORLIX_DECLARE_ICON(name) static const Icon& name();
    VORLIX_ICONS(VORLIX_DECLARE_ICON)
#undef VORLIX_DECLARE_ICON

    // Every icon with its name ("export_" is the export icon), in the order of the list.
    struct Named {
        const char* name;
        const Icon& (*icon)();
    };
    static std::span<const Named> all();
};

} // namespace vorlix
