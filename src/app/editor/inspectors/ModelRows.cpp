/*
 * Shared machinery of the panel and document rows. Each control registers a refresher closure, and
 * `refresh` runs them all in the order they were added. Edits reach the canvas through
 * changeDocument as non-continuous steps. The canvas is held by a QPointer, so each path checks it
 * first. `model()` dereferences it without a check, so callers test `canvas()` before calling it.
 * The layout and numbering controls, shown by both kinds of rows, are built here.
 */
#include "app/editor/inspectors/ModelRows.h"

#include "app/editor/inspectors/EditorControlsOwner.h"
#include "app/editor/inspectors/PropertyBar.h"
#include "app/editor/inspectors/SegmentedControl.h"
#include "app/support/Picture.h"
#include "core/document/PanelComposition.h"
#include "core/document/StepNumbers.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <array>

namespace vorlix {

namespace {

// Index i of the layout control's pictures stands for layoutModes[i]; the picture list in
// layoutControl must keep this order.
constexpr std::array layoutModes{PanelLayout::Mode::vertical, PanelLayout::Mode::horizontal, PanelLayout::Mode::grid};

} // namespace

ModelRows::ModelRows(PropertyBar& bar) : BarRows(&bar), m_bar(bar), m_canvas(bar.canvas()) {}

// The style context is ignored; every value shown comes from the document.
void ModelRows::refresh(const std::optional<CanvasStyleEditing::StyleContext>&)
{
    for (const std::function<void()>& refresher : m_refreshers)
        refresher();
}

// Dereferences m_canvas without a check.
const DocumentModel& ModelRows::model() const { return m_canvas->canvas().editor().model(); }

void ModelRows::addRefresher(std::function<void()> refresher) { m_refreshers.push_back(std::move(refresher)); }

void ModelRows::changeDocument(const QString& actionName, const DocumentEditor::Mutation& change)
{
    // Once the canvas is gone the change is dropped. Passing false makes each call its own step.
    if (CanvasView* canvas = m_canvas)
        canvas->canvas().changeDocument(actionName, false, change);
}

void ModelRows::runCommand(EditorCommand command) const
{
    // Without an owner the command is dropped.
    if (EditorControlsOwner* owner = m_bar.owner())
        owner->runCommand(command);
}

QWidget* ModelRows::layoutControl()
{
    const QSize size(24, 24);
    SegmentedControl* control = largeImageControl(
        {drawing(Picture::layoutVertical).templateImage(size), drawing(Picture::layoutHorizontal).templateImage(size),
         drawing(Picture::layoutGrid).templateImage(size)},
        {QStringLiteral("In colonna (uno sotto l'altro)"), QStringLiteral("In riga (uno accanto all'altro)"),
         QStringLiteral("A griglia")});
    connect(control, &SegmentedControl::activated, this, &ModelRows::layoutChosen);
    addRefresher([this, control = QPointer<SegmentedControl>(control)] {
        if (!m_canvas || !control)
            return;
        const PanelLayout::Mode mode = model().layout.mode;
        const auto found = std::find(layoutModes.begin(), layoutModes.end(), mode);
        // A mode missing from layoutModes falls back to segment 0, the vertical picture.
        control->setSelectedSegment(found == layoutModes.end() ? 0 : int(found - layoutModes.begin()));
    });
    return group({label(QStringLiteral("Disponi")), control});
}

void ModelRows::layoutChosen(int index)
{
    // Out-of-range indices clamp to the ends: -1 gives vertical and 5 gives grid.
    const PanelLayout::Mode mode = layoutModes[std::size_t(std::clamp(index, 0, int(layoutModes.size()) - 1))];
    changeDocument(QStringLiteral("Cambia disposizione"), [mode](DocumentModel& doc) {
        doc.layout.mode = mode;
        // The panels are rearranged inside the same mutation, so the mode change and the new
        // positions form one step.
        arrangePanels(doc);
    });
}

QWidget* ModelRows::numberButtons()
{
    QPushButton* number = textButton(
        QStringLiteral("Numera i passaggi"),
        QStringLiteral("Mette un numero su ogni pannello: si sposta e si modifica come quelli dello strumento Numeri"));
    connect(number, &QPushButton::clicked, this, [this] { runCommand(EditorCommand::numberPanels); });
    QPushButton* remove = textButton(
        QStringLiteral("Togli"), QStringLiteral("Toglie la numerazione dei passaggi (tutti i numeri del documento)"));
    connect(remove, &QPushButton::clicked, this, [this] { runCommand(EditorCommand::removePanelNumbers); });
    addRefresher([this, remove = QPointer<QPushButton>(remove)] {
        if (m_canvas && remove)
            remove->setEnabled(hasNumbers(model()));
    });
    return group({number, remove}, 4);
}

} // namespace vorlix
