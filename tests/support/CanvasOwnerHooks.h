#pragma once
// A canvas owner made of functions, for a test that listens to a canvas: each one empty
// stays unheard, and the colour menu opens only where `onColorMenuRequest` is set.

#include "app/editor/canvas/CanvasHost.h"

#include <functional>
#include <optional>

namespace vorlix::test {

struct CanvasOwnerHooks : CanvasOwner {
    std::function<void()> onStateChange;
    std::function<void(std::optional<RGBAColor>)> onHoverColor;
    std::function<void(QPoint, RGBAColor, std::function<void(RGBAColor)>)> onColorMenuRequest;

    void canvasStateChanged() override
    {
        if (onStateChange)
            onStateChange();
    }
    void hoveredColorChanged(std::optional<RGBAColor> color) override
    {
        if (onHoverColor)
            onHoverColor(color);
    }
    bool showColorMenu(QPoint globalPosition, RGBAColor current, std::function<void(RGBAColor)> choose) override
    {
        if (!onColorMenuRequest)
            return false;
        onColorMenuRequest(globalPosition, current, std::move(choose));
        return true;
    }
};

} // namespace vorlix::test
