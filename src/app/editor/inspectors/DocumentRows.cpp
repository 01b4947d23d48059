/*
 * Builds the property bar's three rows of document settings: background swatches, then margin,
 * shadow and corners, then layout, spacing, rearranging and numbering. Each number or switch is a
 * constexpr table entry whose function pointers read and write one field of DocumentModel.
 * `slider` and `toggle` turn an entry into a widget plus a refresher that ModelRows::refresh runs
 * to copy the document's current value back into it. An edit goes to the canvas as a named step,
 * and the next refresh of the bar puts the new values into every control.
 */
#include "app/editor/inspectors/DocumentRows.h"

#include "app/editor/inspectors/ClosureControls.h"
#include "app/editor/inspectors/PaletteEditor.h"
#include "app/editor/inspectors/PropertyBar.h"
#include "app/editor/inspectors/SwatchButton.h"
#include "core/document/PanelComposition.h"

#include <QLabel>
#include <QPushButton>

namespace vorlix {

namespace {

// Range 0 to 120 bounds only the slider; `set` writes the value into doc.padding as given, with no
// clamping here.
constexpr DocumentSliderRow margin{
    .title = u"Margine",
    .minimum = 0,
    .maximum = 120,
    .get = [](const DocumentModel& doc) { return doc.padding; },
    .set = [](DocumentModel& doc, double value) { doc.padding = value; },
    .actionName = u"Cambia margine",
};
constexpr DocumentSwitchRow shadow{
    .title = u"Ombra",
    .get = [](const DocumentModel& doc) { return doc.panelShadow; },
    .set = [](DocumentModel& doc, bool on) { doc.panelShadow = on; },
    .actionName = u"Cambia ombra",
};
constexpr DocumentSliderRow corners{
    .title = u"Angoli",
    .minimum = 0,
    .maximum = 30,
    .get = [](const DocumentModel& doc) { return doc.panelCornerRadius; },
    .set = [](DocumentModel& doc, double value) { doc.panelCornerRadius = value; },
    .actionName = u"Cambia angoli",
};
// The only table entry whose setter does more than store one field.
constexpr DocumentSliderRow spacing{
    .title = u"Distanza",
    .minimum = 0,
    .maximum = 96,
    .get = [](const DocumentModel& doc) { return doc.layout.spacing; },
    .set =
        [](DocumentModel& doc, double value) {
            doc.layout.spacing = value;
            // Re-places the panels in the same mutation, so the new spacing and the positions that
            // follow from it arrive as one change rather than two.
            layoutAutomaticPanels(doc);
        },
    .actionName = u"Cambia distanza",
};

// The colour a swatch would carry for this background. A ColorBackground gives its own colour; any
// other alternative gives RGBAColor::clear(), which is also the transparent swatch's colour, so
// that swatch is the one marked.
RGBAColor backgroundColor(const CanvasBackground& background)
{
    if (const auto* color = std::get_if<ColorBackground>(&background))
        return color->color;
    return RGBAColor::clear();
}

} // namespace

DocumentRows::DocumentRows(PropertyBar& bar) : ModelRows(bar)
{
    // First row: the background swatches.
    bar.addRow({label(QStringLiteral("Sfondo")), backgroundSwatches()});

    // Second row: margin, then a separator, then shadow and corners.
    bar.addRow({slider(margin), separator(20), toggle(shadow), slider(corners)});

    QPushButton* arrange = textButton(QStringLiteral("Riordina"),
                                      QStringLiteral("Rimette in fila tutti i pannelli, anche quelli spostati a mano"));
    connect(arrange, &QPushButton::clicked, this, [this] { runCommand(EditorCommand::arrangePanels); });
    // Third row: layoutControl and numberButtons are built by ModelRows, which PanelRows uses as
    // well.
    bar.addRow({layoutControl(), slider(spacing), arrange, separator(20), numberButtons()});
}

// The transparent swatch comes first, then one per palette colour in palette order. The palette is
// read only here; PropertyBar::paletteChanged rebuilds all rows, so new colours appear then.
QWidget* DocumentRows::backgroundSwatches()
{
    Settings& settings = bar().settings();
    std::vector<QWidget*> swatches;
    auto* transparent = new SwatchButton(RGBAColor::clear(), settings);
    transparent->setToolTip(QStringLiteral("Trasparente"));
    transparent->onPress = [this] {
        changeDocument(QStringLiteral("Cambia sfondo"),
                       [](DocumentModel& doc) { doc.background = TransparentBackground{}; });
    };
    swatches.push_back(transparent);
    for (const RGBAColor& color : storedPalette(settings).colors) {
        auto* swatch = new SwatchButton(color, settings);
        // `color` is captured by value, so each swatch sets its own colour even after the loop
        // moves on.
        swatch->onPress = [this, color] {
            changeDocument(QStringLiteral("Cambia sfondo"),
                           [color](DocumentModel& doc) { doc.background = ColorBackground{color}; });
        };
        swatches.push_back(swatch);
    }
    QWidget* swatchRow = group(swatches, 4);
    // The QPointer lets the refresher skip its work once the swatch row has been destroyed.
    addRefresher([this, swatchRow = QPointer<QWidget>(swatchRow)] {
        if (!canvas() || !swatchRow)
            return;
        const RGBAColor shown = backgroundColor(model().background);
        for (SwatchButton* swatch : swatchRow->findChildren<SwatchButton*>())
            swatch->setSelected(swatch->color() == shown);
    });
    return swatchRow;
}

QWidget* DocumentRows::slider(const DocumentSliderRow& row)
{
    const QString title = QString::fromUtf16(row.title);
    // The slider's `continuous` flag goes straight to Canvas::changeDocument, unlike
    // ModelRows::changeDocument, which always passes false.
    auto* slider = new ClosureSlider(row.minimum, row.maximum, [this, row](double value, bool continuous) {
        if (CanvasView* canvas = this->canvas())
            canvas->canvas().changeDocument(QString::fromUtf16(row.actionName), continuous,
                                            [row, value](DocumentModel& doc) { row.set(doc, value); });
    });
    slider->setToolTip(title);
    QLabel* value = valueLabel(26);
    slider->setValueLabel(value);
    // `row` is copied into the closure, so the table entry's function pointers stay with the
    // refresher.
    addRefresher([this, slider = QPointer<ClosureSlider>(slider), row] {
        if (canvas() && slider)
            slider->showValue(row.get(model()));
    });
    return group({label(title), slider, value});
}

ClosureCheckbox* DocumentRows::toggle(const DocumentSwitchRow& row)
{
    // Each click is its own non-continuous step, named by the row's actionName.
    auto* box = new ClosureCheckbox(QString::fromUtf16(row.title), [this, row](bool on) {
        changeDocument(QString::fromUtf16(row.actionName), [row, on](DocumentModel& doc) { row.set(doc, on); });
    });
    addRefresher([this, box = QPointer<ClosureCheckbox>(box), row] {
        if (canvas() && box)
            box->setChecked(row.get(model()));
    });
    return box;
}

} // namespace vorlix
