#pragma once
// The property bar with a panel selected: its place among the panels, its caption and its
// captured cursor's switches, then the commands that turn it, the panels' layout, the
// numbering of the steps, the marks of the strips cut out of it, and removing it.

#include "app/editor/inspectors/ModelRows.h"

#include <QLineEdit>
#include <QPointer>
#include <QUuid>

#include <optional>

class QAbstractButton;

namespace vorlix {

class ClosureCheckbox;
struct CursorElement;

// A switch of the selected panel's captured cursor, shown while the panel has one.
struct CursorOptionRow {
    const char16_t* title = u"";
    const char16_t* toolTip = u"";
    bool CursorElement::*field = nullptr;
    const char16_t* showName = u""; // the step that turns it on
    const char16_t* hideName = u"";
};

class PanelRows final : public ModelRows {
public:
    // Appends its rows to `bar`, which outlives it.
    explicit PanelRows(PropertyBar& bar);

    // The panel's caption, typed in place.
    QLineEdit* captionField() const { return m_captionField; }

    // The caption field's text was typed (each keystroke) and its editing ended.
    void captionTextChanged();
    void captionEditingFinished();
    void cutMarkChosen(int index);
    void restoreStrips();
    void removePanel();

private:
    // The selected panel, none without one.
    std::optional<vorlix::Panel> selectedPanel() const;
    void applyCaption(bool continuous);
    ClosureCheckbox* cursorOption(const CursorOptionRow& row);
    // A button that sends `command`, with its picture and its title and key as tool tip.
    QAbstractButton* commandButton(EditorCommand command);
    QWidget* cutMarkControl();

    QPointer<QLineEdit> m_captionField;
    // The panel whose caption is being typed.
    std::optional<QUuid> m_captionPanel;
};

} // namespace vorlix
