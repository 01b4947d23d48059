// The commands on what is selected on a canvas: pruning what the document no longer
// holds, select all, delete, nudge, and the panel commands act on.

#include "app/editor/canvas/CanvasSelection.h"
#include "app/editor/canvas/CanvasHandles.h"

#include "app/support/Beeper.h"
#include "core/document/DocumentAnnotations.h"
#include "core/document/PanelComposition.h"
#include "core/model/DocumentEditor.h"

#include <algorithm>
#include <iterator>
#include <utility>

using namespace Qt::StringLiterals;

namespace vorlix {

void CanvasSelection::keepExisting()
{
    const std::vector<QUuid> ids = annotationIDsInDrawOrder(m_editor.model());
    const std::set<QUuid> existing(ids.begin(), ids.end());
    const std::set<QUuid>& selection = m_canvas.state().selection;
    // Both sets are sorted, as std::includes needs; setSelection is called only when some selected
    // id is no longer in the document.
    if (!std::includes(existing.begin(), existing.end(), selection.begin(), selection.end())) {
        std::set<QUuid> kept;
        std::set_intersection(selection.begin(), selection.end(), existing.begin(), existing.end(),
                              std::inserter(kept, kept.end()));
        m_canvas.setSelection(std::move(kept));
    }
}

void CanvasSelection::deleteSelection()
{
    // A continuous change still running is ended before this one is performed.
    m_canvas.endContinuousChange();
    const CanvasState& state = m_canvas.state();
    // With no annotations selected the selected panel, if any, is the one removed.
    if (state.selection.empty()) {
        if (state.selectedPanel)
            removeSelectedPanel(*state.selectedPanel);
        return;
    }
    // Copied, because perform and setSelection change the state this reference reads.
    const std::set<QUuid> ids = state.selection;
    m_editor.perform(u"Elimina "_s + vorlix::objectName(m_editor.model(), ids),
                     [&](DocumentModel& doc) { removeAnnotations(doc, ids); });
    // The removed ids must not stay selected.
    m_canvas.setSelection({});
}

void CanvasSelection::selectAll()
{
    const std::vector<QUuid> ids = annotationIDsInDrawOrder(m_editor.model());
    m_canvas.setSelection({ids.begin(), ids.end()});
}

void CanvasSelection::nudge(Point offset)
{
    m_canvas.endContinuousChange();
    const CanvasState& state = m_canvas.state();
    if (state.selection.empty()) {
        // With no annotations selected the selected panel moves; nothing happens without one or
        // when it is no longer in the document.
        if (!state.selectedPanel)
            return;
        const QUuid id = *state.selectedPanel;
        const vorlix::Panel* panel = findPanel(m_editor.model(), id);
        if (!panel)
            return;
        // For example an origin of (100, 40) nudged by (0, -1) becomes (100, 39).
        const Point origin = panel->origin + offset;
        m_editor.perform(u"Sposta pannello"_s, [&](DocumentModel& doc) { movePanel(doc, id, origin); });
        return;
    }
    const std::set<QUuid> ids = state.selection;
    // All selected annotations move in one perform call; ids with no canvas shape are skipped.
    m_editor.perform(u"Sposta "_s + vorlix::objectName(m_editor.model(), ids), [&](DocumentModel& doc) {
        for (const QUuid& id : ids) {
            std::optional<CanvasShape> shape = canvasShape(doc, id);
            if (!shape)
                continue;
            for (Point& point : shape->points)
                point = point + offset;
            setCanvasPoints(doc, id, shape->points);
        }
    });
}

std::optional<QUuid> CanvasSelection::targetPanelID() const
{
    // The selected panel first, else the first panel of the document, none when the document has
    // no panels.
    if (const std::optional<QUuid>& selected = m_canvas.state().selectedPanel)
        return selected;
    const std::vector<vorlix::Panel>& panels = m_editor.model().panels;
    if (panels.empty())
        return std::nullopt;
    return panels.front().id;
}

std::optional<Panel> CanvasSelection::selectedPanelModel() const
{
    // A copy of the selected panel; none when no panel is selected or its id is not found.
    const std::optional<QUuid>& selected = m_canvas.state().selectedPanel;
    if (!selected)
        return std::nullopt;
    for (const vorlix::Panel& panel : m_editor.model().panels) {
        if (panel.id == *selected)
            return panel;
    }
    return std::nullopt;
}

void CanvasSelection::removeSelectedPanel(const QUuid& id)
{
    // With fewer than two panels the removal is refused with a beep.
    if (m_editor.model().panels.size() < 2) {
        Beeper::beep(); // a document keeps its last panel
        return;
    }
    m_editor.perform(u"Rimuovi pannello"_s, [&](DocumentModel& doc) { removePanel(doc, id); });
    // The removed panel's id must not stay selected.
    m_canvas.setSelectedPanel(std::nullopt);
}

} // namespace vorlix
