#pragma once
// The inspector of an editor window: a stack of compact rows showing the options of what
// the canvas works on, and turning each edit of them into one named undo step through the
// canvas (or the document's editor, through the canvas).
//
// What it shows (`BarContent`), chosen by `refresh()` in this order: the crop bar while a
// panel is being cropped; the panel rows with a panel selected; the document's settings
// with nothing selected under the select tool; otherwise the style rows of the kinds
// being drawn or edited, with the style presets at their head. With nothing to show the
// bar hides itself and keeps its rows.
//
// The rows are rebuilt only when what they show changes (another content, other kinds, a
// palette change); every other refresh only puts current values into the controls.
// Each content is built in a file of its own: StyleRows.cpp and StylePresetsMenu.cpp
// (style), CropBar.cpp, PanelRows.cpp and DocumentRows.cpp. Main thread only.

#include "app/editor/canvas/CanvasView.h"
#include "app/editor/inspectors/StyleRowTable.h"
#include "app/editor/tools/EditorCommand.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <variant>
#include <vector>

class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace vorlix {

class ClosureCheckbox;
class EditorControlsOwner;
class ClosureSlider;
class SegmentedControl;
class Settings;
class StyleBinding;

// What the bar shows: one content, with its rows.
namespace barcontent {
struct Crop {
    bool operator==(const Crop&) const = default;
};
struct Panel {
    bool operator==(const Panel&) const = default;
};
struct Document {
    bool operator==(const Document&) const = default;
};
struct Style {
    std::set<AnnotationKind> kinds;
    bool operator==(const Style&) const = default;
};
} // namespace barcontent
using BarContent = std::variant<barcontent::Crop, barcontent::Panel, barcontent::Document, barcontent::Style>;

// Rows of the panel and document contents, each control one row of a table.
// A slider over a number of the document: the whole drag is one step `actionName`.
struct DocumentSliderRow {
    const char16_t* title = u"";
    double minimum = 0;
    double maximum = 0;
    double (*get)(const DocumentModel&) = nullptr;
    void (*set)(DocumentModel&, double) = nullptr;
    const char16_t* actionName = u"";
};
struct DocumentSwitchRow {
    const char16_t* title = u"";
    bool (*get)(const DocumentModel&) = nullptr;
    void (*set)(DocumentModel&, bool) = nullptr;
    const char16_t* actionName = u"";
};
// A switch of the selected panel's captured cursor, shown while the panel has one.
struct CursorOptionRow {
    const char16_t* title = u"";
    const char16_t* toolTip = u"";
    bool CursorElement::*field = nullptr;
    const char16_t* showName = u""; // the step that turns it on
    const char16_t* hideName = u"";
};

class PropertyBar final : public QFrame {
    Q_OBJECT

public:
    PropertyBar(CanvasView& canvas, Settings& settings, QWidget* parent = nullptr);
    ~PropertyBar() override;

    // Whom the bar sends the editor window's commands; without one such buttons do nothing.
    void setOwner(EditorControlsOwner* owner) { m_owner = owner; }

    // Brings the bar up to date with the canvas.
    void refresh();

    CanvasView* canvas() const { return m_canvas; }
    Settings& settings() const { return m_settings; }
    // What the rows show; none before the first refresh that shows something.
    const std::optional<BarContent>& content() const { return m_content; }
    // The row widgets shown now, top first.
    std::vector<QWidget*> rowWidgets() const;
    QLineEdit* captionField() const { return m_captionField; }
    QLabel* cropSizeLabel() const { return m_cropSizeLabel; }

    // ---- Making rows (shared by every mode)
    // A row of the items, appended to the bar: spacing 8, centred vertically, as narrow
    // as its items.
    QWidget* addRow(const std::vector<QWidget*>& items);
    // A labelled group inside a row: its items side by side, `spacing` apart.
    static QWidget* group(const std::vector<QWidget*>& items, int spacing = 5);
    // Secondary 11-point text.
    static QLabel* label(const QString& text);
    // An empty label of fixed width for a value, in digits of equal width.
    static QLabel* valueLabel(int width);
    // A choice among pictures: 40-point segments, the i-th tip on segment i.
    static SegmentedControl* largeImageControl(const std::vector<QIcon>& images, const QStringList& tips);
    // A small push button of 11-point text.
    static QPushButton* textButton(const QString& title, const QString& toolTip = {});
    // A vertical rule 9 points wide.
    static QWidget* separator(int height = 20);
    // The font pop-up, bound to the style's font name ("Cambia carattere").
    QComboBox* fontPopup();
    // Takes the binding; it lives until the next rebuild.
    StyleBinding& addBinding(std::unique_ptr<StyleBinding> binding);

    // Font families offered, the system font (none) first; computed once per run.
    static const std::vector<std::optional<QString>>& fontFamilies();

    // ---- Actions
    // The current style context back to its kinds' defaults; the canvas takes the focus.
    void resetStyle();
    void paletteChanged();
    void cropAspectChanged(int index);
    void resetCrop();
    void cancelCrop();
    void applyCrop();
    void layoutChanged(int index);
    void cutMarkChanged(int index);
    void restoreStrips();
    void removePanel();
    // The caption field's text was typed (each keystroke) and its editing ended.
    void captionTextChanged();
    void captionEditingFinished();
    // Whether "Aggiorna" of the preset menu may act: `kind` names a kind whose preset
    // library has a selected preset.
    bool canUpdateStylePreset(const QVariant& kind) const;
    // The stamp of a stamp button, "Altro…" and the "Parti da" stepper (StyleRows.cpp).
    void stampChosen(const QString& stamp);
    void chooseOtherStamp();
    void numberStartChanged(int value);

private:
    // What the canvas asks the bar to show now; none when there is nothing.
    std::optional<BarContent> wantedContent(const std::optional<CanvasStyleEditing::StyleContext>& context) const;
    // Builds the rows of a content afresh.
    void build(const BarContent& content);
    void clearRows();
    void runModelRefreshers();
    void applyCaption(bool continuous);

    // ---- Crop rows (CropBar.cpp)
    void buildCropRows();
    void refreshCropSize();

    // ---- Style rows and presets (StyleRows.cpp, StylePresetsMenu.cpp)
    void buildStyleRows(const std::set<AnnotationKind>& kinds);
    void refreshStyleRows(const CanvasStyleEditing::StyleContext& context);
    void refreshPresetTitle();
    void refreshStampButtons();
    QWidget* presetMenu(const std::set<AnnotationKind>& kinds);
    void appendStyleItem(const StyleRowItem& item, std::vector<QWidget*>& items);
    QComboBox* backgroundColorPopup();
    QAbstractButton* stampButton(const QString& stamp);

    // ---- Panel and document rows (PanelRows.cpp, DocumentRows.cpp)
    void buildPanelRows();
    void buildDocumentRows();
    QWidget* layoutControl();
    QWidget* numberButton();
    QWidget* cutMarkControl();
    QWidget* modelSlider(const DocumentSliderRow& row);
    ClosureCheckbox* modelToggle(const DocumentSwitchRow& row);
    ClosureCheckbox* cursorOption(const CursorOptionRow& row);
    // A button that sends `command`, with its picture and its title and key as tool tip.
    QAbstractButton* commandButton(EditorCommand command);
    void addModelRefresher(std::function<void()> refresher);
    void changeDocument(const QString& actionName, const DocumentEditor::Mutation& change);

    QPointer<CanvasView> m_canvas;
    EditorControlsOwner* m_owner = nullptr;
    Settings& m_settings;
    QVBoxLayout* m_rows = nullptr;
    std::optional<BarContent> m_content;
    std::vector<std::unique_ptr<StyleBinding>> m_bindings;
    QPointer<QSpinBox> m_numberStepper;
    std::vector<std::function<void()>> m_modelRefreshers;
    std::vector<QPointer<QAbstractButton>> m_stampButtons;
    QPointer<QLineEdit> m_captionField;
    // The panel whose caption is being typed.
    std::optional<QUuid> m_captionPanel;
    QPointer<QLabel> m_cropSizeLabel;
    QPointer<QLabel> m_numberStartLabel;
    QPointer<QWidget> m_presetPopup;
    QMetaObject::Connection m_paletteConnection;
};

} // namespace vorlix
