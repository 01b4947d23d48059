// The canvas as a drop target for pictures: image files from a file manager, or image
// data from another program. Each picture becomes a new panel of the document, placed
// where new panels go (not at the drop point), one undo step each.
//
// Whether a drag may be dropped is judged from the types it offers alone: reading its data
// waits on the program dragging, which may be slow, hung or gone, and the pointer's every
// move asks again. The data is read at the drop, off the interface thread.

#include "app/editor/canvas/CanvasView.h"

#include "app/editor/document/PastedImage.h"
#include "app/editor/document/ProjectDocument.h"
#include "app/support/Alerts.h"
#include "app/support/Beeper.h"
#include "app/support/Pasteboard.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace vorlix {

namespace {

// How long a drop may hold the interface for the dropping program's first answer: a file
// manager answers within a few milliseconds; one that takes longer is answered later.
constexpr auto firstAnswerWait = 200ms;

// Adds what `offer` holds to `document` once it has arrived, and sets `added`. A drop that
// brings nothing to add is refused aloud, a picture refused is told by the document, and
// one whose program never handed it over is told in an alert.
QCoro::Task<void> addDropped(Pasteboard::Offer offer, QPointer<ProjectDocument> document, QPointer<QWidget> window,
                             std::shared_ptr<std::optional<bool>> added)
{
    const std::optional<Pasted> pasted = co_await readPasted(offer);
    if (!document)
        co_return;
    if (pasted) {
        *added = co_await document->addPasted(*pasted, window);
        co_return;
    }
    *added = false;
    if (offer.firstHandedOver()) {
        Beeper::beep();
        co_return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, u"Trascinamento non riuscito"_s,
                                u"L'immagine trascinata non è arrivata."_s);
    box->setInformativeText(u"Il programma da cui proviene non l'ha consegnata."_s);
    box->addButton(u"OK"_s, QMessageBox::AcceptRole);
    Alerts::present(box, window, {});
}

} // namespace

bool CanvasView::canAcceptImages(const QMimeData& data, const QObject* source) const
{
    if (!m_document)
        return false;
    // A picture dragged out of this window is never dropped back into it.
    if (const auto* widget = qobject_cast<const QWidget*>(source); widget && widget->window() == window())
        return false;
    return Pasteboard::mayOfferImage(data.formats());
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
    const Pasteboard::Offer offer = Pasteboard::Offer::ofDrop(*event->mimeData(), event->source() != nullptr);
    offer.awaitFirst(firstAnswerWait);
    const auto added = std::make_shared<std::optional<bool>>();
    addDropped(offer, m_document, window(), added);
    // Data at hand is added by now; a drop that added nothing is refused rather than passed
    // off as done. Data still on its way counts as taken.
    if (added->has_value() && !**added) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace vorlix
