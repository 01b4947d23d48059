#pragma once
// What the controls of an editor window (its canvas, toolbar and property bar) ask of the
// window that holds them. The window implements it and hands itself to each control once;
// a control without an owner does nothing when pressed.

#include "app/editor/canvas/CanvasHost.h"
#include "app/editor/tools/EditorCommand.h"
#include "app/editor/tools/Tool.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>

class QWidget;

namespace vorlix {

class EditorControlsOwner : public CanvasOwner {
public:
    virtual void selectTool(Tool tool) = 0;
    // One of the window's commands, from a button of a bar.
    virtual void runCommand(EditorCommand command) = 0;
    // The menus that open under a button of the toolbar.
    virtual void showShareMenu(QWidget* anchor) = 0;
    virtual void showAddMenu(QWidget* anchor) = 0;
    // The PNG data and file name of the annotated image, for the drag button.
    virtual std::optional<std::pair<QByteArray, QString>> annotatedImageFile() = 0;
    // The colour under the pointer, if any, for the colour menu.
    virtual std::optional<RGBAColor> hoveredColor() const = 0;
    // Copies the colour code when there is no colour to offer a menu for.
    virtual void copyHoveredColor() = 0;
    // A level chosen in the zoom menu; nothing means fit to the window.
    virtual void zoomTo(std::optional<double> magnification) = 0;
};

} // namespace vorlix
