/*
 * Shows one kind of content per refresh: crop, panel, document or style, checked in that order.
 * The rows are rebuilt only when that choice changes; otherwise only the shown rows' `refresh`
 * runs. The BarRows subclasses add rows through `addRow` while they are constructed, and each row
 * is a fixed-size group aligned right in the vertical layout. A palette change forgets the current
 * content, so the next refresh builds everything again with the new swatches.
 */
#include "app/editor/inspectors/PropertyBar.h"

#include "app/editor/inspectors/CropRows.h"
#include "app/editor/inspectors/DocumentRows.h"
#include "app/editor/inspectors/PanelRows.h"
#include "app/editor/inspectors/StyleRows.h"
#include "app/support/Settings.h"
#include "app/support/StyleSettings.h"
#include "core/model/Overloaded.h"

#include <QVBoxLayout>

namespace vorlix {

PropertyBar::PropertyBar(CanvasView& canvas, Settings& settings, QWidget* parent)
    : QFrame(parent), m_canvas(&canvas), m_settings(settings)
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_rows = new QVBoxLayout(this);
    m_rows->setSpacing(6);
    m_rows->setContentsMargins(10, 7, 10, 7);
    m_rows->setSizeConstraint(QLayout::SetMinimumSize);
    // The observation's handle is kept in m_paletteConnection.
    m_paletteConnection =
        settings.notifications().observe(setting::paletteDidChange, this, [this] { paletteChanged(); });
}

PropertyBar::~PropertyBar() = default;

std::vector<QWidget*> PropertyBar::rowWidgets() const
{
    std::vector<QWidget*> widgets;
    // Only widget items are collected; layout items without a widget are skipped.
    for (int i = 0; i < m_rows->count(); ++i)
        if (QWidget* widget = m_rows->itemAt(i)->widget())
            widgets.push_back(widget);
    return widgets;
}

void PropertyBar::refresh()
{
    CanvasView* canvas = m_canvas;
    const std::optional<CanvasStyleEditing::StyleContext> context =
        canvas ? canvas->canvas().styleEditing().styleContext() : std::nullopt;
    const std::optional<BarContent> wanted = wantedContent(context);
    // With nothing to show, the bar hides and keeps its old rows and content.
    setVisible(wanted.has_value());
    if (!wanted)
        return;
    // Variant equality compares the alternative and its value: two Style contents with the same
    // kinds reuse the rows, while different kinds rebuild them.
    if (wanted != m_content)
        build(*wanted);
    m_shownRows->refresh(context);
}

std::optional<BarContent> PropertyBar::wantedContent(
    const std::optional<CanvasStyleEditing::StyleContext>& context) const
{
    const CanvasView* canvas = m_canvas;
    // An open crop session wins even over a selected panel.
    if (canvas && canvas->canvas().session<CropSession>())
        return barcontent::Crop{};
    if (canvas && canvas->canvas().selection().selectedPanelModel())
        return barcontent::Panel{};
    if (canvas && canvas->canvas().showsDocumentSettings())
        return barcontent::Document{};
    // Without a canvas the context is already none, so the bar is hidden.
    if (context)
        return barcontent::Style{context->kinds};
    return std::nullopt;
}

void PropertyBar::build(const BarContent& content)
{
    // The old rows must go first, because the new rows' constructors append to m_rows.
    clearRows();
    m_content = content;
    m_shownRows = std::visit(
        Overloaded{
            [this](const barcontent::Crop&) -> std::unique_ptr<BarRows> { return std::make_unique<CropRows>(*this); },
            [this](const barcontent::Panel&) -> std::unique_ptr<BarRows> { return std::make_unique<PanelRows>(*this); },
            [this](const barcontent::Document&) -> std::unique_ptr<BarRows> {
                return std::make_unique<DocumentRows>(*this);
            },
            [this](const barcontent::Style& style) -> std::unique_ptr<BarRows> {
                return std::make_unique<StyleRows>(*this, style.kinds);
            },
        },
        content);
    // Activates the layout at once, so the bar's size follows the new rows.
    layout()->activate();
}

void PropertyBar::clearRows()
{
    // A control may be telling its rows of a change that led here: both go once the event
    // is handled.
    if (m_shownRows)
        m_shownRows.release()->deleteLater();
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hiding keeps the old row from showing until its deferred deletion runs.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

QWidget* PropertyBar::addRow(const std::vector<QWidget*>& items)
{
    // Items within a row are 8 pixels apart.
    QWidget* row = BarRows::group(items, 8);
    row->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_rows->addWidget(row, 0, Qt::AlignRight);
    return row;
}

void PropertyBar::paletteChanged()
{
    // With no content remembered, `wanted != m_content` holds, so `refresh` rebuilds.
    m_content.reset(); // built again in the new colours
    refresh();
}

bool PropertyBar::canUpdateStylePreset(const QVariant& kind) const
{
    // Only a string kind is considered; it must parse as an AnnotationKind whose presets have a
    // selected index.
    if (kind.typeId() != QMetaType::QString)
        return false;
    const std::optional<AnnotationKind> parsed = enumFromText<AnnotationKind>(kind.toString().toStdString());
    return parsed && m_settings.get(setting::stylePresets).selectedIndex(*parsed).has_value();
}

} // namespace vorlix
