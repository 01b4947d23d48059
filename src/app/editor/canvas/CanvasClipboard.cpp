// The Edit menu's Copy, Cut and Paste on the canvas, which Edit items it offers, and the
// hovered colour copied.
//
// Copied annotations go on the clipboard twice: as our own JSON, which any program on the
// desktop could also have written (so decoding checks everything), and as a picture of
// the copied shapes alone for other programs, drawn on a worker thread. The picture is
// offered only when one can be drawn: a receiver must never find the PNG type announced
// where no picture could ever come.

#include "app/editor/canvas/CanvasClipboard.h"
#include "app/editor/canvas/CanvasHandles.h"
#include "app/editor/canvas/CanvasHost.h"
#include "app/editor/canvas/CanvasSessions.h"
#include "app/editor/document/PastedImage.h"
#include "app/editor/document/ProjectDocument.h"
#include "app/support/Beeper.h"
#include "app/support/CopyNotice.h"
#include "app/support/Pasteboard.h"
#include "core/document/AnnotationClipboard.h"
#include "core/document/DocumentAnnotations.h"
#include "core/imaging/Exporter.h"
#include "core/model/DocumentEditor.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// The copied shapes alone hold no panel, so their picture draws no image.
class NoImages final : public ImageProviding {
public:
    QImage image(const QUuid&) const override { return {}; }
};

// The copied shapes' picture at the source document's own pixel density, on nothing.
std::optional<Pasteboard::Picture> clipboardPicture(const AnnotationClipboard& clipboard, const DocumentModel& source)
{
    ExportOptions native;
    native.resolution = ExportOptions::Native{};
    const double density = Exporter::pixelsPerPoint(source, native);

    ExportOptions options;
    options.resolution = ExportOptions::Scale{density};
    options.background = TransparentBackground{};
    return Pasteboard::drawnPicture(clipboard.standaloneDocument(), std::make_shared<NoImages>(), options);
}

} // namespace

QString CanvasClipboard::annotationsPasteboardType() { return u"application/x-org.vorlix.Vorlix.annotations"_s; }

void CanvasClipboard::writeSelectionToPasteboard(const std::optional<QString>& notice)
{
    const DocumentModel& model = m_editor.model();
    const AnnotationClipboard clipboard = AnnotationClipboard::copy(model, m_canvas.state().selection);
    Pasteboard::Clipboard& pasteboard = m_host.clipboard();
    pasteboard.copy({clipboardPicture(clipboard, model), {{annotationsPasteboardType(), clipboard.encoded()}}}, notice,
                    m_host.noticeWindow());
    m_pasteSequence = {pasteboard.changeCount(), 0};
}

void CanvasClipboard::copy()
{
    m_sessions.commitTextEditing();
    if (m_sessions.session<CutOutSession>()) {
        m_sessions.copyCutOut(); // a session with nothing left copies nothing else either
        return;
    }
    if (m_canvas.state().selection.empty()) {
        if (ProjectDocument* document = m_canvas.document())
            document->copyImageToPasteboard(m_host.clipboard(), m_host.noticeWindow());
        else
            Beeper::beep();
        return;
    }
    const std::size_t count = m_canvas.state().selection.size();
    writeSelectionToPasteboard(count == 1 ? u"Oggetto copiato"_s : QString::number(count) + u" oggetti copiati"_s);
}

void CanvasClipboard::cut()
{
    if (m_canvas.state().selection.empty())
        return;
    m_canvas.endContinuousChange();
    writeSelectionToPasteboard(std::nullopt);
    const std::set<QUuid> ids = m_canvas.state().selection;
    m_editor.perform(u"Taglia "_s + vorlix::objectName(m_editor.model(), ids),
                     [&](DocumentModel& doc) { removeAnnotations(doc, ids); });
    m_canvas.setSelection({});
}

void CanvasClipboard::paste()
{
    m_sessions.commitTextEditing();
    m_canvas.endContinuousChange();
    pasteClipboard(this, &m_lifetime);
}

QCoro::Task<void> CanvasClipboard::pasteClipboard(CanvasClipboard* clipboard, QPointer<QObject> lifetime)
{
    const Pasteboard::Offer offer = co_await clipboard->m_host.clipboard().offer();
    std::optional<AnnotationClipboard> annotations;
    if (const std::optional<QByteArray> data = co_await offer.data(annotationsPasteboardType()))
        annotations = AnnotationClipboard::decode(*data);
    if (!lifetime)
        co_return;
    if (annotations) {
        clipboard->pasteAnnotations(*annotations);
        co_return;
    }
    const std::optional<Pasted> pasted = co_await readPasted(offer);
    if (!lifetime)
        co_return;
    ProjectDocument* document = clipboard->m_canvas.document();
    if (pasted && document)
        document->addPasted(*pasted, clipboard->m_host.noticeWindow());
    else
        Beeper::beep();
}

void CanvasClipboard::pasteAnnotations(const AnnotationClipboard& clipboard)
{
    const std::int64_t changeCount = m_host.clipboard().changeCount();
    PasteSequence& sequence = m_pasteSequence;
    sequence = sequence.changeCount == changeCount ? PasteSequence{changeCount, sequence.count + 1}
                                                   : PasteSequence{changeCount, 1};
    const double step = double(sequence.count) * AnnotationClipboard::pasteOffset;
    Point offset{step, step};
    const Rect bounds = clipboard.bounds();
    const Rect visible = m_host.visibleRect();
    if (!bounds.offsetBy(offset.x, offset.y).intersects(visible))
        offset = {visible.midX() - bounds.midX(), visible.midY() - bounds.midY()};

    std::vector<QUuid> ids;
    m_editor.perform(u"Incolla"_s, [&](DocumentModel& doc) { ids = clipboard.paste(doc, offset); });
    m_canvas.setSelection({ids.begin(), ids.end()});
}

bool CanvasClipboard::validateMenuItem(EditAction action) const
{
    const DocumentModel& model = m_editor.model();
    switch (action) {
    case EditAction::cut:
        return !m_canvas.state().selection.empty();
    case EditAction::paste: {
        // Asked on every key that pastes: what another program offers is taken as it was
        // last learnt, and a paste is let through while it is still being asked for.
        const std::optional<Pasteboard::Offered> offered = m_host.clipboard().offered();
        return !offered || offered->types.contains(annotationsPasteboardType()) || offered->image;
    }
    case EditAction::deleteSelection:
        return !m_canvas.state().selection.empty() || (m_canvas.state().selectedPanel && model.panels.size() > 1);
    case EditAction::selectAll:
        return !annotationIDsInDrawOrder(model).empty();
    case EditAction::copy:
        return true;
    }
    return true;
}

void CanvasClipboard::copyHoveredColor()
{
    const std::optional<RGBAColor>& hovered = m_canvas.state().hoveredColor;
    if (!hovered) {
        Beeper::beep();
        return;
    }
    const QString hex = hovered->hexString();
    m_host.clipboard().copyText(hex);
    CopyNotice::show(u"Colore "_s + hex + u" copiato"_s, m_host.noticeWindow());
}

} // namespace vorlix
