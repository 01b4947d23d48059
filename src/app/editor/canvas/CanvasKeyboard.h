#pragma once
// The keys that act on the drawing without a menu: the crop and cut-out sessions' keys,
// style presets on the digits, pinning a measurement, copying the hovered colour,
// deleting, cancelling, nudging and the one-letter tool shortcuts.

#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>

namespace vorlix {

class Canvas;

class CanvasKeyboard {
public:
    // The keys reach every part of `canvas`, which outlives this, through its public
    // operations.
    explicit CanvasKeyboard(Canvas& canvas) : m_canvas(canvas) {}
    CanvasKeyboard(const CanvasKeyboard&) = delete;
    CanvasKeyboard& operator=(const CanvasKeyboard&) = delete;

    // A key by its stored key number (its position; none for a key the canvas knows not)
    // and the text it types; false when the canvas leaves it to the host.
    bool key(std::optional<std::uint32_t> position, const QString& text, Qt::KeyboardModifiers modifiers);

private:
    Canvas& m_canvas;
};

} // namespace vorlix
