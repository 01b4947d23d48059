#pragma once
// The inspector of an editor window: a stack of compact rows showing the options of what
// the canvas works on, and turning each edit of them into one named undo step through the
// canvas.
//
// What it shows (`BarContent`), chosen by `refresh()` in this order: the crop rows while a
// panel is being cropped; the panel rows with a panel selected; the document's settings
// with nothing selected under the select tool; otherwise the style rows of the kinds
// being drawn or edited, with the style presets at their head. With nothing to show the
// bar hides itself and keeps its rows.
//
// The rows are rebuilt only when what they show changes (another content, other kinds, a
// palette change); every other refresh only puts current values into the controls.
// Each content is a class of its own (BarRows.h) that builds its rows and keeps their
// controls: CropRows, PanelRows and DocumentRows (over ModelRows, the rows of the
// document's values), StyleRows (with the StylePresetMenu at its head). Main thread only.

#include "app/editor/canvas/CanvasView.h"
#include "app/editor/inspectors/BarRows.h"

#include <QFrame>
#include <QMetaObject>
#include <QPointer>
#include <QVariant>

#include <memory>
#include <optional>
#include <set>
#include <variant>
#include <vector>

class QVBoxLayout;

namespace vorlix {

class EditorControlsOwner;
class Settings;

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

class PropertyBar final : public QFrame {
    Q_OBJECT

public:
    PropertyBar(CanvasView& canvas, Settings& settings, QWidget* parent = nullptr);
    ~PropertyBar() override;

    // Whom the bar sends the editor window's commands; without one such buttons do nothing.
    void setOwner(EditorControlsOwner* owner) { m_owner = owner; }
    EditorControlsOwner* owner() const { return m_owner; }

    // Brings the bar up to date with the canvas.
    void refresh();

    CanvasView* canvas() const { return m_canvas; }
    Settings& settings() const { return m_settings; }
    // What the rows show; none before the first refresh that shows something.
    const std::optional<BarContent>& content() const { return m_content; }
    // The rows shown now when they are of type R (CropRows, PanelRows, …), else none.
    template <class R>
    R* shownRows() const
    {
        return dynamic_cast<R*>(m_shownRows.get());
    }
    // The row widgets shown now, top first.
    std::vector<QWidget*> rowWidgets() const;

    // A row of the items, appended to the bar: spacing 8, centred vertically, as narrow
    // as its items. The rows call it as they are made.
    QWidget* addRow(const std::vector<QWidget*>& items);

    // Whether "Aggiorna" of the preset menu may act: `kind` names a kind whose preset
    // library has a selected preset.
    bool canUpdateStylePreset(const QVariant& kind) const;

private:
    // What the canvas asks the bar to show now; none when there is nothing.
    std::optional<BarContent> wantedContent(const std::optional<CanvasStyleEditing::StyleContext>& context) const;
    // Builds the rows of a content afresh.
    void build(const BarContent& content);
    void clearRows();
    void paletteChanged();

    QPointer<CanvasView> m_canvas;
    EditorControlsOwner* m_owner = nullptr;
    Settings& m_settings;
    QVBoxLayout* m_rows = nullptr;
    std::optional<BarContent> m_content;
    std::unique_ptr<BarRows> m_shownRows;
    QMetaObject::Connection m_paletteConnection;
};

} // namespace vorlix
