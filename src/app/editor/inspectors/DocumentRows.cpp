#include "app/editor/inspectors/EditorControlsOwner.h"
#include "app/editor/inspectors/PropertyBar.h"

#include "app/editor/inspectors/ClosureControls.h"
#include "app/editor/inspectors/PaletteEditor.h"
#include "app/editor/inspectors/SegmentedControl.h"
#include "app/editor/inspectors/SwatchButton.h"
#include "app/support/Picture.h"
#include "core/document/PanelComposition.h"
#include "core/document/StepNumbers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <array>

namespace vorlix {

namespace {

constexpr std::array layoutModes{PanelLayout::Mode::vertical, PanelLayout::Mode::horizontal, PanelLayout::Mode::grid};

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
constexpr DocumentSliderRow spacing{
    .title = u"Distanza",
    .minimum = 0,
    .maximum = 96,
    .get = [](const DocumentModel& doc) { return doc.layout.spacing; },
    .set =
        [](DocumentModel& doc, double value) {
            doc.layout.spacing = value;
            layoutAutomaticPanels(doc);
        },
    .actionName = u"Cambia distanza",
};

RGBAColor backgroundColor(const CanvasBackground& background)
{
    if (const auto* color = std::get_if<ColorBackground>(&background))
        return color->color;
    return RGBAColor::clear();
}

} // namespace

void PropertyBar::buildDocumentRows()
{
    std::vector<QWidget*> swatches;
    auto* transparent = new SwatchButton(RGBAColor::clear(), m_settings);
    transparent->setToolTip(QStringLiteral("Trasparente"));
    transparent->onPress = [this] {
        changeDocument(QStringLiteral("Cambia sfondo"),
                       [](DocumentModel& doc) { doc.background = TransparentBackground{}; });
    };
    swatches.push_back(transparent);
    for (const RGBAColor& color : storedPalette(m_settings).colors) {
        auto* swatch = new SwatchButton(color, m_settings);
        swatch->onPress = [this, color] {
            changeDocument(QStringLiteral("Cambia sfondo"),
                           [color](DocumentModel& doc) { doc.background = ColorBackground{color}; });
        };
        swatches.push_back(swatch);
    }
    QWidget* swatchRow = group(swatches, 4);
    addModelRefresher([this, swatchRow = QPointer<QWidget>(swatchRow)] {
        CanvasView* canvas = m_canvas;
        if (!canvas || !swatchRow)
            return;
        const RGBAColor shown = backgroundColor(canvas->canvas().editor().model().background);
        for (SwatchButton* swatch : swatchRow->findChildren<SwatchButton*>())
            swatch->setSelected(swatch->color() == shown);
    });
    addRow({label(QStringLiteral("Sfondo")), swatchRow});

    addRow({modelSlider(margin), separator(20), modelToggle(shadow), modelSlider(corners)});

    QPushButton* arrange = textButton(QStringLiteral("Riordina"),
                                      QStringLiteral("Rimette in fila tutti i pannelli, anche quelli spostati a mano"));
    connect(arrange, &QPushButton::clicked, this, [this] {
        if (m_owner)
            m_owner->runCommand(EditorCommand::arrangePanels);
    });
    addRow({layoutControl(), modelSlider(spacing), arrange, separator(20), numberButton()});
}

QWidget* PropertyBar::modelSlider(const DocumentSliderRow& row)
{
    const QString title = QString::fromUtf16(row.title);
    auto* slider = new ClosureSlider(row.minimum, row.maximum, [this, row](double value, bool continuous) {
        if (CanvasView* canvas = m_canvas)
            canvas->canvas().changeDocument(QString::fromUtf16(row.actionName), continuous,
                                            [row, value](DocumentModel& doc) { row.set(doc, value); });
    });
    slider->setToolTip(title);
    QLabel* value = valueLabel(26);
    slider->setValueLabel(value);
    addModelRefresher([this, slider = QPointer<ClosureSlider>(slider), row] {
        if (CanvasView* canvas = m_canvas; canvas && slider)
            slider->showValue(row.get(canvas->canvas().editor().model()));
    });
    return group({label(title), slider, value});
}

ClosureCheckbox* PropertyBar::modelToggle(const DocumentSwitchRow& row)
{
    auto* box = new ClosureCheckbox(QString::fromUtf16(row.title), [this, row](bool on) {
        changeDocument(QString::fromUtf16(row.actionName), [row, on](DocumentModel& doc) { row.set(doc, on); });
    });
    addModelRefresher([this, box = QPointer<ClosureCheckbox>(box), row] {
        if (CanvasView* canvas = m_canvas; canvas && box)
            box->setChecked(row.get(canvas->canvas().editor().model()));
    });
    return box;
}

QWidget* PropertyBar::layoutControl()
{
    const QSize size(24, 24);
    SegmentedControl* control = largeImageControl(
        {drawing(Picture::layoutVertical).templateImage(size), drawing(Picture::layoutHorizontal).templateImage(size),
         drawing(Picture::layoutGrid).templateImage(size)},
        {QStringLiteral("In colonna (uno sotto l'altro)"), QStringLiteral("In riga (uno accanto all'altro)"),
         QStringLiteral("A griglia")});
    connect(control, &SegmentedControl::activated, this, &PropertyBar::layoutChanged);
    addModelRefresher([this, control = QPointer<SegmentedControl>(control)] {
        CanvasView* canvas = m_canvas;
        if (!canvas || !control)
            return;
        const PanelLayout::Mode mode = canvas->canvas().editor().model().layout.mode;
        const auto found = std::find(layoutModes.begin(), layoutModes.end(), mode);
        control->setSelectedSegment(found == layoutModes.end() ? 0 : int(found - layoutModes.begin()));
    });
    return group({label(QStringLiteral("Disponi")), control});
}

void PropertyBar::layoutChanged(int index)
{
    const PanelLayout::Mode mode = layoutModes[std::size_t(std::clamp(index, 0, int(layoutModes.size()) - 1))];
    changeDocument(QStringLiteral("Cambia disposizione"), [mode](DocumentModel& doc) {
        doc.layout.mode = mode;
        arrangePanels(doc);
    });
}

QWidget* PropertyBar::numberButton()
{
    QPushButton* number = textButton(
        QStringLiteral("Numera i passaggi"),
        QStringLiteral("Mette un numero su ogni pannello: si sposta e si modifica come quelli dello strumento Numeri"));
    connect(number, &QPushButton::clicked, this, [this] {
        if (m_owner)
            m_owner->runCommand(EditorCommand::numberPanels);
    });
    QPushButton* remove = textButton(
        QStringLiteral("Togli"), QStringLiteral("Toglie la numerazione dei passaggi (tutti i numeri del documento)"));
    connect(remove, &QPushButton::clicked, this, [this] {
        if (m_owner)
            m_owner->runCommand(EditorCommand::removePanelNumbers);
    });
    addModelRefresher([this, remove = QPointer<QPushButton>(remove)] {
        if (CanvasView* canvas = m_canvas; canvas && remove)
            remove->setEnabled(hasNumbers(canvas->canvas().editor().model()));
    });
    return group({number, remove}, 4);
}

} // namespace vorlix
