// The canvas as a drop target for pictures: image files from a file manager, or image
// data from another program. Each picture becomes a new panel of the document, placed
// where new panels go (not at the drop point), one undo step each.

#include "app/editor/canvas/CanvasView.h"

#include "app/editor/document/ProjectDocument.h"
#include "app/support/Pasteboard.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace vorlix {

bool CanvasView::canAcceptImages(const QMimeData& data, const QObject* source) const
{
    if (!m_canvas->document())
        return false;
    // A picture dragged out of this window is never dropped back into it.
    if (const auto* widget = qobject_cast<const QWidget*>(source); widget && widget->window() == window())
        return false;
    return Pasteboard::offersImage(data);
}

void CanvasView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && canAcceptImages(*event->mimeData(), event->source())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CanvasView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData() && canAcceptImages(*event->mimeData(), event->source())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CanvasView::dropEvent(QDropEvent* event)
{
    if (!event->mimeData() || !canAcceptImages(*event->mimeData(), event->source())) {
        event->ignore();
        return;
    }
    if (m_canvas->clipboard().performDrop(*event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace vorlix
