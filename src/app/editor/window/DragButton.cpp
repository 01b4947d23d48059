/*
 * Extends ToolButton so that dragging it carries the image out through ImageDrag. A press accepted
 * by the base records its point; the first move while that point is held and dragData yields an
 * image starts the drag and clears the button's press.
 */
#include "app/editor/window/DragButton.h"

#include "app/support/ImageDrag.h"

#include <QMouseEvent>

namespace vorlix {

void DragButton::mousePressEvent(QMouseEvent* event)
{
    ToolButton::mousePressEvent(event);
    // Only a press the base accepted is remembered as a possible drag start.
    if (event->isAccepted()) {
        m_dragDown = event->position().toPoint();
        setCursor(Qt::OpenHandCursor);
    }
}

// Dragging this button drags the image, never the window.
void DragButton::mouseMoveEvent(QMouseEvent* event)
{
    updateHover(event->position());
    if (isHovered())
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
    if (!m_dragDown || !dragData)
        return;
    const auto data = dragData();
    if (!data)
        return;
    // Taking the point out clears it, so one press starts at most one drag; the following lines
    // drop the button's own press and pressed look.
    const QPoint down = *std::exchange(m_dragDown, std::nullopt);
    m_press.down.reset();
    setPressed(false);
    ImageDrag::begin(this, down, data->first, data->second, Qt::CopyAction);
}

void DragButton::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragDown.reset();
    ToolButton::mouseReleaseEvent(event);
}

} // namespace vorlix
