#pragma once
// The ring of palette colours that RadialColorMenu shows: a disc with a dot for each
// colour, the hovered one grown and the current one marked. It is a popup window, so it
// takes the pointer and the keys while it is shown. Without a compositing manager it is
// cut round by a window mask.

#include "core/model/Color.h"

#include <QPointF>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace vorlix {

// Where the dots sit in the ring's window, in points with y downwards.
struct RadialRing {
    static constexpr double size = 170;
    static constexpr double discInset = 8;
    static constexpr double radius = 58;
    static constexpr double dotRadius = 12;
    static constexpr double hoveredDotRadius = 15;
    static constexpr double hitRadius = 15;
    // How far the mark of the current colour lies outside its dot.
    static constexpr double currentMarkGap = 3;

    // Colour 0 straight above the centre, the others following clockwise at equal steps.
    static QPointF dotCenter(std::size_t index, std::size_t count);
    // The first colour whose dot centre lies within the hit radius of `point`; the hit
    // area does not grow with hovering.
    static std::optional<std::size_t> index(QPointF point, std::size_t count);
};

class RadialColorView final : public QWidget {
public:
    RadialColorView(std::vector<RGBAColor> colors, std::optional<RGBAColor> current);

    // A colour was clicked.
    std::function<void(RGBAColor)> onChoose;
    // Closed without a choice, by the user or by hiding it.
    std::function<void()> onCancel;

    const std::vector<RGBAColor>& colors() const { return m_colors; }
    std::optional<std::size_t> hovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const std::vector<RGBAColor> m_colors;
    const std::optional<RGBAColor> m_current;
    std::optional<std::size_t> m_hovered;
};

} // namespace vorlix
