#pragma once
// The commands on what is selected on a canvas, annotations or one panel: select all,
// delete, nudge, the panel that panel commands act on, removing a panel, and pruning what
// the document no longer holds. The selection itself is the canvas's state
// (`CanvasState::selection` and `selectedPanel`), which the view draws and the inspectors
// read; these commands change it through the canvas's setters.

#include "app/editor/canvas/CanvasState.h"
#include "core/model/Geometry.h"

#include <QUuid>

#include <optional>
#include <set>

namespace vorlix {

class DocumentEditor;

// The canvas as the selection's commands see it: the selection they read and change, and
// the continuous change an edit ends first. The canvas implements it.
class SelectionCanvas {
public:
    virtual const CanvasState& state() const = 0;
    virtual void setSelection(std::set<QUuid> selection) = 0;
    virtual void setSelectedPanel(std::optional<QUuid> panelID) = 0;
    virtual void endContinuousChange() = 0;

protected:
    ~SelectionCanvas() = default;
};

class CanvasSelection {
public:
    // The editor and the canvas outlive the commands.
    CanvasSelection(DocumentEditor& editor, SelectionCanvas& canvas) : m_editor(editor), m_canvas(canvas) {}
    CanvasSelection(const CanvasSelection&) = delete;
    CanvasSelection& operator=(const CanvasSelection&) = delete;

    // The document changed: what it no longer holds leaves the selection.
    void keepExisting();

    // The selected annotations removed as one step, else the selected panel.
    void deleteSelection();
    // Every annotation, the panels' and the document's own; never a panel.
    void selectAll();
    // The selected annotations, else the selected panel, moved by `offset` canvas points
    // as one step.
    void nudge(Point offset);

    // The panel rotate and flip act on: the selected one, else the first.
    std::optional<QUuid> targetPanelID() const;
    std::optional<Panel> selectedPanelModel() const;
    // One step "Rimuovi pannello"; the last panel of a document is never removed (a beep).
    void removeSelectedPanel(const QUuid& id);

private:
    DocumentEditor& m_editor;
    SelectionCanvas& m_canvas;
};

} // namespace vorlix
