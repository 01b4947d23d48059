/*
 * Builds the two rows shown while a panel is selected. Each refresher asks `selectedPanel` again,
 * so every widget follows whichever panel is selected when the bar refreshes. Edits capture the
 * panel's id, not a pointer, and look it up again with findPanel inside the mutation; a panel gone
 * by then is skipped. The caption field carries the only state: m_captionPanel ties typed text to
 * the panel it was started on across keystrokes. `applyCaption` keeps one continuous canvas change
 * open until editing finishes.
 */
#include "app/editor/inspectors/PanelRows.h"

#include "app/editor/inspectors/ClosureControls.h"
#include "app/editor/inspectors/PropertyBar.h"
#include "app/editor/inspectors/SegmentedControl.h"
#include "app/support/SystemFont.h"
#include "core/document/CropAndStrips.h"
#include "core/document/PanelComposition.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <vector>

namespace vorlix {

namespace {

// Side in pixels of the icons on the turn and flip buttons.
constexpr int commandPictureSide = 16;

// The panel's position in model.panels; none if no panel has this id. For example, the third panel
// gives 2, shown as "Pannello 3 di N".
std::optional<std::size_t> panelIndex(const DocumentModel& model, const QUuid& id)
{
    const auto found =
        std::find_if(model.panels.begin(), model.panels.end(), [&](const vorlix::Panel& p) { return p.id == id; });
    if (found == model.panels.end())
        return std::nullopt;
    return std::size_t(found - model.panels.begin());
}

// Segment i of the cut-mark control stands for cutMarks[i], so the segments added in
// cutMarkControl must follow this order.
constexpr auto cutMarks = allCases<CutMark>();

// Each entry becomes a checkbox that writes one bool of the panel's CursorElement through the
// pointer-to-member `field`.
constexpr std::array cursorOptions{
    CursorOptionRow{.title = u"Cursore",
                    .toolTip = u"Il puntatore del mouse catturato con lo scatto",
                    .field = &CursorElement::isVisible,
                    .showName = u"Mostra cursore",
                    .hideName = u"Nascondi cursore"},
    CursorOptionRow{.title = u"Clic",
                    .toolTip = u"Un cerchio attorno alla punta del cursore, come per un clic",
                    .field = &CursorElement::showsClick,
                    .showName = u"Mostra il clic",
                    .hideName = u"Togli il clic"},
};

// The order of the command buttons at the start of the second row.
constexpr std::array panelCommands{EditorCommand::rotateLeft, EditorCommand::rotateRight,
                                   EditorCommand::flipHorizontally, EditorCommand::flipVertically};

} // namespace

PanelRows::PanelRows(PropertyBar& bar) : ModelRows(bar)
{
    QLabel* title = label({});
    addRefresher([this, title = QPointer<QLabel>(title)] {
        const std::optional<vorlix::Panel> panel = selectedPanel();
        // With no panel, the title keeps its previous text.
        if (!panel || !title)
            return;
        if (const std::optional<std::size_t> index = panelIndex(model(), panel->id))
            title->setText(QStringLiteral("Pannello %1 di %2").arg(*index + 1).arg(model().panels.size()));
    });

    auto* caption = new QLineEdit;
    caption->setPlaceholderText(QStringLiteral("Didascalia (sotto il pannello)"));
    caption->setAttribute(Qt::WA_MacSmallSize);
    caption->setFont(systemFont(11));
    caption->setFixedWidth(230);
    connect(caption, &QLineEdit::textEdited, this, &PanelRows::captionTextChanged);
    connect(caption, &QLineEdit::editingFinished, this, &PanelRows::captionEditingFinished);
    m_captionField = caption;
    addRefresher([this, caption = QPointer<QLineEdit>(caption)] {
        if (!canvas() || !caption)
            return;
        const std::optional<vorlix::Panel> panel = selectedPanel();
        if (caption->hasFocus()) {
            // What is being typed is not overwritten, unless it was for another panel:
            // that one keeps it, and the field shows the selected one's.
            if (!m_captionPanel || (panel && panel->id == *m_captionPanel))
                return;
            // This commits the text to the panel it was typed for as a closing step and clears
            // m_captionPanel, before the field is loaded with the selected panel's caption.
            captionEditingFinished();
        }
        // A panel without a caption shows an empty field.
        caption->setText(panel ? panel->caption.value_or(QString()) : QString());
    });

    QWidget* cursorSeparator = separator(20);
    addRefresher([this, cursorSeparator = QPointer<QWidget>(cursorSeparator)] {
        if (!canvas() || !cursorSeparator)
            return;
        const std::optional<vorlix::Panel> panel = selectedPanel();
        // The separator is shown only together with the cursor checkboxes, which are also hidden
        // when there is no cursor.
        cursorSeparator->setHidden(!panel || !panel->cursor);
    });

    std::vector<QWidget*> head{title, separator(20), caption, cursorSeparator};
    for (const CursorOptionRow& option : cursorOptions)
        head.push_back(cursorOption(option));
    bar.addRow(head);

    QPushButton* restore = textButton(QStringLiteral("Ripristina strisce"),
                                      QStringLiteral("Rimette le strisce tolte con lo strumento Taglia (K)"));
    connect(restore, &QPushButton::clicked, this, &PanelRows::restoreStrips);
    addRefresher([this, restore = QPointer<QPushButton>(restore)] {
        if (!canvas() || !restore)
            return;
        const std::optional<vorlix::Panel> panel = selectedPanel();
        // "Ripristina strisce" is enabled only when the selected panel has removed strips.
        restore->setEnabled(panel && !panel->removedStrips.empty());
    });
    QPushButton* remove = textButton(QStringLiteral("Rimuovi"));
    connect(remove, &QPushButton::clicked, this, &PanelRows::removePanel);
    addRefresher([this, remove = QPointer<QPushButton>(remove)] {
        if (canvas() && remove)
            remove->setEnabled(model().panels.size() > 1);
    });

    std::vector<QWidget*> actions;
    for (const EditorCommand command : panelCommands)
        actions.push_back(commandButton(command));
    // The casts give the initializer list a single element type, QWidget*.
    for (QWidget* item : {separator(20), layoutControl(), separator(20), numberButtons(), separator(20),
                          cutMarkControl(), static_cast<QWidget*>(restore), static_cast<QWidget*>(remove)})
        actions.push_back(item);
    bar.addRow(actions);
}

std::optional<vorlix::Panel> PanelRows::selectedPanel() const
{
    const CanvasView* canvas = this->canvas();
    return canvas ? canvas->canvas().selection().selectedPanelModel() : std::nullopt;
}

ClosureCheckbox* PanelRows::cursorOption(const CursorOptionRow& row)
{
    bool CursorElement::*field = row.field;
    const QString showName = QString::fromUtf16(row.showName);
    const QString hideName = QString::fromUtf16(row.hideName);
    auto* box = new ClosureCheckbox(QString::fromUtf16(row.title), [this, field, showName, hideName](bool checked) {
        const std::optional<vorlix::Panel> panel = selectedPanel();
        if (!panel)
            return;
        // The step is named by the new state: showName when switching on, hideName when switching
        // off.
        changeDocument(checked ? showName : hideName, [id = panel->id, field, checked](DocumentModel& doc) {
            // If the panel or its cursor is gone by the time the mutation runs, nothing is
            // written.
            if (vorlix::Panel* target = findPanel(doc, id); target && target->cursor)
                (*target->cursor).*field = checked;
        });
    });
    box->setToolTip(QString::fromUtf16(row.toolTip));
    addRefresher([this, box = QPointer<ClosureCheckbox>(box), field] {
        if (!canvas() || !box)
            return;
        const std::optional<vorlix::Panel> panel = selectedPanel();
        const bool shown = panel && panel->cursor;
        box->setHidden(!shown);
        if (shown)
            box->setChecked((*panel->cursor).*field);
    });
    return box;
}

QAbstractButton* PanelRows::commandButton(EditorCommand command)
{
    const QString toolTip = commandToolTip(command);
    auto* button = new QToolButton;
    // A command without a picture gets a button with no icon, carrying only its tool tip and
    // accessible name.
    if (const std::optional<Picture> picture = row(command).picture)
        button->setIcon(pictureIcon(*picture, commandPictureSide));
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setAttribute(Qt::WA_MacSmallSize);
    connect(button, &QToolButton::clicked, this, [this, command] { runCommand(command); });
    return button;
}

QWidget* PanelRows::cutMarkControl()
{
    auto* control = new SegmentedControl;
    control->addSegment(QStringLiteral("Fulmine"));
    control->addSegment(QStringLiteral("Zigzag"));
    control->setToolTip(QStringLiteral("Segno sulle giunture delle strisce tolte con lo strumento Taglia"));
    connect(control, &SegmentedControl::activated, this, &PanelRows::cutMarkChosen);
    addRefresher([this, control = QPointer<SegmentedControl>(control)] {
        if (!canvas() || !control)
            return;
        const std::optional<vorlix::Panel> panel = selectedPanel();
        // The control is hidden while the panel has no removed strips, yet its selected segment is
        // still updated from the document.
        control->setHidden(!panel || panel->removedStrips.empty());
        const CutMark mark = model().cutMark;
        const auto found = std::find(cutMarks.begin(), cutMarks.end(), mark);
        // An unknown mark falls back to segment 0.
        control->setSelectedSegment(found == cutMarks.end() ? 0 : int(found - cutMarks.begin()));
    });
    return control;
}

void PanelRows::cutMarkChosen(int index)
{
    // Out-of-range indices clamp to the first or last mark.
    const CutMark mark = cutMarks[std::size_t(std::clamp(index, 0, int(cutMarks.size()) - 1))];
    changeDocument(QStringLiteral("Cambia segno del taglio"), [mark](DocumentModel& doc) { doc.cutMark = mark; });
}

void PanelRows::restoreStrips()
{
    if (const std::optional<vorlix::Panel> panel = selectedPanel())
        changeDocument(QStringLiteral("Ripristina strisce"),
                       [id = panel->id](DocumentModel& doc) { vorlix::restoreStrips(doc, id); });
}

void PanelRows::removePanel()
{
    if (const std::optional<vorlix::Panel> panel = selectedPanel())
        canvas()->canvas().selection().removeSelectedPanel(panel->id);
}

// ---- The caption field

void PanelRows::captionTextChanged() { applyCaption(true); }

void PanelRows::captionEditingFinished() { applyCaption(false); }

void PanelRows::applyCaption(bool continuous)
{
    CanvasView* canvas = this->canvas();
    if (!canvas || !m_captionField)
        return;
    const std::optional<vorlix::Panel> panel = selectedPanel();
    if (!panel)
        return;
    // The text belongs to the panel it was typed for, even when another one has been
    // selected meanwhile.
    const QUuid id = m_captionPanel.value_or(panel->id);
    // Keystrokes keep the id, so typing started on panel A still goes to A after B is selected.
    // Finishing clears it, so the next typing goes to the selected panel.
    m_captionPanel = continuous ? std::optional(id) : std::nullopt;
    const QString text = m_captionField->text();
    // An empty field stores no caption rather than an empty string.
    const std::optional<QString> caption = text.isEmpty() ? std::nullopt : std::optional(text);
    // Typing is one open change of the canvas until the field is left. Should any other
    // edit end it meanwhile, the text typed so far stays in the document and the next
    // keystroke opens a new change; the last one always carries the field's whole text.
    canvas->canvas().changeDocument(QStringLiteral("Cambia didascalia"), continuous, [id, caption](DocumentModel& doc) {
        if (vorlix::Panel* target = findPanel(doc, id))
            target->caption = caption;
        // The panels are laid out again in the same mutation, so whatever depends on the caption
        // moves within the same step.
        layoutAutomaticPanels(doc);
    });
}

} // namespace vorlix
