#pragma once
// Rows that show values of the document itself, the panel rows and the document rows: each
// control is made with the refresher that puts the document's value into it, which
// `refresh` runs, and each edit is one step through the canvas (`Canvas::changeDocument`).
// The controls both contents show, the panels' layout and the numbering of the steps, are
// made here.

#include "app/editor/canvas/CanvasView.h"
#include "app/editor/inspectors/BarRows.h"
#include "app/editor/tools/EditorCommand.h"
#include "core/model/DocumentEditor.h"

#include <QPointer>

#include <functional>
#include <vector>

namespace vorlix {

class PropertyBar;

class ModelRows : public BarRows {
public:
    void refresh(const std::optional<CanvasStyleEditing::StyleContext>& context) final;

    // The panels' layout chosen by its index among the three pictures.
    void layoutChosen(int index);

protected:
    // The rows go into `bar`, which outlives them.
    explicit ModelRows(PropertyBar& bar);

    PropertyBar& bar() const { return m_bar; }
    // The canvas, none once it is gone.
    CanvasView* canvas() const { return m_canvas; }
    // The current document; call only with the canvas there.
    const DocumentModel& model() const;

    // Runs on every refresh while the rows are shown.
    void addRefresher(std::function<void()> refresher);
    // A change of the document as one undo step `actionName`.
    void changeDocument(const QString& actionName, const DocumentEditor::Mutation& change);
    // Sends the window's command to the bar's owner, when there is one.
    void runCommand(EditorCommand command) const;

    // "Disponi": the panels' layout, a choice of three pictures.
    QWidget* layoutControl();
    // "Numera i passaggi" and "Togli", the window's commands.
    QWidget* numberButtons();

private:
    PropertyBar& m_bar;
    QPointer<CanvasView> m_canvas;
    std::vector<std::function<void()>> m_refreshers;
};

} // namespace vorlix
