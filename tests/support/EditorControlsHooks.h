/*
 * A test double for EditorControlsOwner that forwards each call to a std::function member, so a
 * test sets only the hooks it listens to. The three canvas calls go on to the embedded
 * CanvasOwnerHooks, so a test sets those hooks through `canvas`. Calls without a result go through
 * `call`, which does nothing for an empty hook. The two queries return nullopt for an empty hook.
 */
#pragma once
// An owner of editor controls made of functions, for a test of a control: each one empty
// stays unheard.

#include "app/editor/inspectors/EditorControlsOwner.h"

#include "support/CanvasOwnerHooks.h"

#include <functional>
#include <optional>

namespace vorlix::test {

struct EditorControlsHooks : EditorControlsOwner {
    // Holds the canvas hooks; an unset `canvas.onColorMenuRequest` makes showColorMenu return
    // false.
    CanvasOwnerHooks canvas;
    std::function<void(Tool)> onSelectTool;
    std::function<void(EditorCommand)> onCommand;
    std::function<void(QWidget* anchor)> onShare;
    std::function<void(QWidget* anchor)> onAdd;
    std::function<std::optional<std::pair<QByteArray, QString>>()> dragData;
    std::function<std::optional<RGBAColor>()> currentColor;
    std::function<void()> onCopyColor;
    std::function<void(std::optional<double>)> onZoomTo;

    void canvasStateChanged() override { canvas.canvasStateChanged(); }
    void hoveredColorChanged(std::optional<RGBAColor> color) override { canvas.hoveredColorChanged(color); }
    bool showColorMenu(QPoint globalPosition, RGBAColor current, std::function<void(RGBAColor)> choose) override
    {
        return canvas.showColorMenu(globalPosition, current, std::move(choose));
    }
    void selectTool(Tool tool) override { call(onSelectTool, tool); }
    void runCommand(EditorCommand command) override { call(onCommand, command); }
    void showShareMenu(QWidget* anchor) override { call(onShare, anchor); }
    void showAddMenu(QWidget* anchor) override { call(onAdd, anchor); }
    std::optional<std::pair<QByteArray, QString>> annotatedImageFile() override
    {
        // With no `dragData`, the owner has no image file to give.
        return dragData ? dragData() : std::nullopt;
    }
    std::optional<RGBAColor> hoveredColor() const override { return currentColor ? currentColor() : std::nullopt; }
    void copyHoveredColor() override { call(onCopyColor); }
    void zoomTo(std::optional<double> magnification) override { call(onZoomTo, magnification); }

private:
    // Arguments are taken by value and passed on as lvalues, so a hook taking them by value copies
    // them again.
    template <class F, class... A>
    static void call(const F& f, A... arguments)
    {
        if (f)
            f(arguments...);
    }
};

} // namespace vorlix::test
