#pragma once
// The button of the editor's top bar that drags the annotated image out of the program
// instead of firing: a ToolButton in every other way. Dragging it never moves the window.

#include "app/editor/window/ToolButton.h"

#include <QByteArray>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace vorlix {

class DragButton : public ToolButton {
public:
    using ToolButton::ToolButton;

    // The PNG data and the file name of the image to drag; nothing when there is none.
    std::function<std::optional<std::pair<QByteArray, QString>>()> dragData;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QPoint> m_dragDown;
};

} // namespace vorlix
