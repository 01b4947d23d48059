#pragma once
// The property bar's style rows, for the kinds being drawn or edited: a head row with the
// style presets (StylePresetMenu, for exactly one kind) and "Ripristina", then the rows
// of the style-row table (StyleRowTable.h) turned into controls with their bindings, and
// the controls that act on the canvas directly (stamps, the number the numbering starts
// from).

#include "app/editor/canvas/CanvasView.h"
#include "app/editor/inspectors/BarRows.h"
#include "app/editor/inspectors/StyleRowTable.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QString>

#include <memory>
#include <optional>
#include <set>
#include <vector>

class QComboBox;

namespace vorlix {

class PropertyBar;
class StyleBinding;

class StyleRows final : public BarRows {
public:
    // Appends the rows of `kinds` to `bar`, which outlives it.
    StyleRows(PropertyBar& bar, const std::set<AnnotationKind>& kinds);
    ~StyleRows() override;

    void refresh(const std::optional<CanvasStyleEditing::StyleContext>& context) override;

    // Font families offered, the system font (none) first; computed once per run.
    static const std::vector<std::optional<QString>>& fontFamilies();
    // The font pop-up, bound to the style's font name ("Cambia carattere").
    QComboBox* fontPopup();

    // The current style context back to its kinds' defaults; the canvas takes the focus.
    void resetStyle();
    // The stamp of a stamp button, "Altro…" and the "Parti da" stepper.
    void stampChosen(const QString& stamp);
    void chooseOtherStamp();
    void numberStartChanged(int value);

private:
    QWidget* presetMenu(const std::set<AnnotationKind>& kinds);
    void appendItem(const StyleRowItem& item, std::vector<QWidget*>& items);
    QComboBox* backgroundColorPopup();
    QAbstractButton* stampButton(const QString& stamp);
    // Takes the binding; it lives as long as the rows.
    StyleBinding& addBinding(std::unique_ptr<StyleBinding> binding);
    void refreshPresetTitle();
    void refreshStampButtons();

    PropertyBar& m_bar;
    QPointer<CanvasView> m_canvas;
    std::vector<std::unique_ptr<StyleBinding>> m_bindings;
    QPointer<QSpinBox> m_numberStepper;
    QPointer<QLabel> m_numberStartLabel;
    std::vector<QPointer<QAbstractButton>> m_stampButtons;
    QPointer<QWidget> m_presetPopup;
};

} // namespace vorlix
