#pragma once
// What is selected on a canvas, annotations or one panel, and the commands on it: select
// all, delete, nudge, the panel that panel commands act on, removing a panel. The
// selection itself is the canvas's shared state (`CanvasState::selection` and
// `selectedPanel`), which the view draws and the inspectors read; it changes only here.

#include "core/model/DocumentModel.h"
#include "core/model/Geometry.h"

#include <QUuid>

#include <optional>
#include <set>

namespace vorlix {

class Canvas;

class CanvasSelection {
public:
    // Part of `canvas`, which outlives it.
    explicit CanvasSelection(Canvas& canvas) : m_canvas(canvas) {}
    CanvasSelection(const CanvasSelection&) = delete;
    CanvasSelection& operator=(const CanvasSelection&) = delete;

    // Selecting annotations ends a panel selection.
    void setSelection(std::set<QUuid> selection);
    void setSelectedPanel(std::optional<QUuid> panelID);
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
    Canvas& m_canvas;
};

} // namespace vorlix
