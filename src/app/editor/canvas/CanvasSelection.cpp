// What is selected on a canvas and the commands on it: selecting, pruning what the
// document no longer holds, select all, delete, nudge, and the panel commands act on.

#include "app/editor/canvas/CanvasSelection.h"
#include "app/editor/canvas/Canvas.h"
#include "app/editor/canvas/CanvasHandles.h"

#include "app/support/Beeper.h"
#include "core/document/DocumentAnnotations.h"
#include "core/document/PanelComposition.h"

#include <algorithm>
#include <iterator>
#include <utility>

using namespace Qt::StringLiterals;

namespace vorlix {

void CanvasSelection::setSelection(std::set<QUuid> selection)
{
    const bool changed = selection != m_canvas.m_state.selection;
    m_canvas.m_state.selection = std::move(selection);
    m_canvas.m_host.redrawAll();
    if (!m_canvas.m_state.selection.empty())
        setSelectedPanel(std::nullopt); // selecting annotations ends a panel selection
    if (changed)
        m_canvas.stateChanged();
}

void CanvasSelection::setSelectedPanel(std::optional<QUuid> panelID)
{
    const bool changed = panelID != m_canvas.m_state.selectedPanel;
    m_canvas.m_state.selectedPanel = panelID;
    m_canvas.m_host.redrawAll();
    if (changed)
        m_canvas.stateChanged();
}

void CanvasSelection::keepExisting()
{
    const std::vector<QUuid> ids = annotationIDsInDrawOrder(m_canvas.m_editor.model());
    const std::set<QUuid> existing(ids.begin(), ids.end());
    const std::set<QUuid>& selection = m_canvas.m_state.selection;
    if (!std::includes(existing.begin(), existing.end(), selection.begin(), selection.end())) {
        std::set<QUuid> kept;
        std::set_intersection(selection.begin(), selection.end(), existing.begin(), existing.end(),
                              std::inserter(kept, kept.end()));
        setSelection(std::move(kept));
    }
}

void CanvasSelection::deleteSelection()
{
    m_canvas.endContinuousChange();
    if (m_canvas.m_state.selection.empty()) {
        if (m_canvas.m_state.selectedPanel)
            removeSelectedPanel(*m_canvas.m_state.selectedPanel);
        return;
    }
    const std::set<QUuid> ids = m_canvas.m_state.selection;
    m_canvas.m_editor.perform(u"Elimina "_s + vorlix::objectName(m_canvas.m_editor.model(), ids),
                              [&](DocumentModel& doc) { removeAnnotations(doc, ids); });
    setSelection({});
}

void CanvasSelection::selectAll()
{
    const std::vector<QUuid> ids = annotationIDsInDrawOrder(m_canvas.m_editor.model());
    setSelection({ids.begin(), ids.end()});
}

void CanvasSelection::nudge(Point offset)
{
    m_canvas.endContinuousChange();
    if (m_canvas.m_state.selection.empty()) {
        if (!m_canvas.m_state.selectedPanel)
            return;
        const QUuid id = *m_canvas.m_state.selectedPanel;
        const vorlix::Panel* panel = findPanel(m_canvas.m_editor.model(), id);
        if (!panel)
            return;
        const Point origin = panel->origin + offset;
        m_canvas.m_editor.perform(u"Sposta pannello"_s, [&](DocumentModel& doc) { movePanel(doc, id, origin); });
        return;
    }
    const std::set<QUuid> ids = m_canvas.m_state.selection;
    m_canvas.m_editor.perform(u"Sposta "_s + vorlix::objectName(m_canvas.m_editor.model(), ids),
                              [&](DocumentModel& doc) {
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
    if (m_canvas.m_state.selectedPanel)
        return m_canvas.m_state.selectedPanel;
    const std::vector<vorlix::Panel>& panels = m_canvas.m_editor.model().panels;
    if (panels.empty())
        return std::nullopt;
    return panels.front().id;
}

std::optional<Panel> CanvasSelection::selectedPanelModel() const
{
    if (!m_canvas.m_state.selectedPanel)
        return std::nullopt;
    for (const vorlix::Panel& panel : m_canvas.m_editor.model().panels) {
        if (panel.id == *m_canvas.m_state.selectedPanel)
            return panel;
    }
    return std::nullopt;
}

void CanvasSelection::removeSelectedPanel(const QUuid& id)
{
    if (m_canvas.m_editor.model().panels.size() < 2) {
        Beeper::beep(); // a document keeps its last panel
        return;
    }
    m_canvas.m_editor.perform(u"Rimuovi pannello"_s, [&](DocumentModel& doc) { removePanel(doc, id); });
    setSelectedPanel(std::nullopt);
}

} // namespace vorlix
