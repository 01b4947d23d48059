// The canvas's operations on panels and on the document as a whole, for the editor
// window and the property bar: which panel a command acts on, removing a panel, showing
// the document's settings and changing them, a dragged slider as one undo step.

#include "app/editor/canvas/Canvas.h"

#include "app/support/Beeper.h"
#include "core/document/PanelComposition.h"

using namespace Qt::StringLiterals;

namespace vorlix {

std::optional<QUuid> Canvas::targetPanelID() const
{
    if (m_state.selectedPanel)
        return m_state.selectedPanel;
    const std::vector<vorlix::Panel>& panels = m_editor.model().panels;
    if (panels.empty())
        return std::nullopt;
    return panels.front().id;
}

std::optional<Panel> Canvas::selectedPanelModel() const
{
    if (!m_state.selectedPanel)
        return std::nullopt;
    for (const vorlix::Panel& panel : m_editor.model().panels) {
        if (panel.id == *m_state.selectedPanel)
            return panel;
    }
    return std::nullopt;
}

void Canvas::removeSelectedPanel(const QUuid& id)
{
    if (m_editor.model().panels.size() < 2) {
        Beeper::beep(); // a document keeps its last panel
        return;
    }
    m_editor.perform(u"Rimuovi pannello"_s, [&](DocumentModel& doc) { removePanel(doc, id); });
    setSelectedPanel(std::nullopt);
}

bool Canvas::showsDocumentSettings() const
{
    return m_state.tool == Tool::select && m_state.selection.empty() && !m_state.selectedPanel && !m_state.hasSession();
}

void Canvas::showDocumentSettings()
{
    setTool(Tool::select);
    setSelection({});
    setSelectedPanel(std::nullopt);
    stateChanged();
}

void Canvas::changeDocument(const QString& actionName, bool continuous, const DocumentEditor::Mutation& change)
{
    applyChange(ContinuousChange::Subject::document, actionName, continuous, change);
    m_host.refitFrame();
}

} // namespace vorlix
