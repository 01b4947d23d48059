#pragma once
// A drawing of the interface: a list of drawing elements on a 24 × 24 grid (y pointing
// down), drawn in order in any colour and at any size. Strokes are 1.2 grid units wide
// with round caps and joins. The interface's own drawings are the rows of its pictures
// (Picture.h).

#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QRectF>
#include <QSize>

#include <optional>
#include <variant>
#include <vector>

class QPainter;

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
};

} // namespace vorlix
