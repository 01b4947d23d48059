#include "app/editor/inspectors/PropertyBar.h"

#include "app/editor/inspectors/SegmentedControl.h"
#include "app/editor/inspectors/StyleBinding.h"
#include "app/support/Settings.h"
#include "app/support/SmallPushButton.h"
#include "app/support/StyleSettings.h"
#include "app/support/SystemFont.h"
#include "core/document/PanelComposition.h"
#include "core/model/Overloaded.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vorlix {

namespace {

} // namespace

PropertyBar::PropertyBar(CanvasView& canvas, Settings& settings, QWidget* parent)
    : QFrame(parent), m_canvas(&canvas), m_settings(settings)
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_rows = new QVBoxLayout(this);
    m_rows->setSpacing(6);
    m_rows->setContentsMargins(10, 7, 10, 7);
    m_rows->setSizeConstraint(QLayout::SetMinimumSize);
    m_paletteConnection =
        settings.notifications().observe(setting::paletteDidChange, this, [this] { paletteChanged(); });
}

PropertyBar::~PropertyBar() = default;

std::vector<QWidget*> PropertyBar::rowWidgets() const
{
    std::vector<QWidget*> widgets;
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
    setVisible(wanted.has_value());
    if (!wanted)
        return;
    if (wanted != m_content)
        build(*wanted);
    std::visit(Overloaded{
                   [this](const barcontent::Crop&) { refreshCropSize(); },
                   [this](const OneOf<barcontent::Panel, barcontent::Document> auto&) { runModelRefreshers(); },
                   [&](const barcontent::Style&) { refreshStyleRows(*context); },
               },
               *m_content);
}

std::optional<BarContent> PropertyBar::wantedContent(
    const std::optional<CanvasStyleEditing::StyleContext>& context) const
{
    const CanvasView* canvas = m_canvas;
    if (canvas && canvas->canvas().session<CropSession>())
        return barcontent::Crop{};
    if (canvas && canvas->canvas().selection().selectedPanelModel())
        return barcontent::Panel{};
    if (canvas && canvas->canvas().showsDocumentSettings())
        return barcontent::Document{};
    if (context)
        return barcontent::Style{context->kinds};
    return std::nullopt;
}

void PropertyBar::build(const BarContent& content)
{
    clearRows();
    m_modelRefreshers.clear();
    m_numberStepper = nullptr;
    m_numberStartLabel = nullptr;
    m_stampButtons.clear();
    m_presetPopup = nullptr;
    m_captionField = nullptr;
    m_captionPanel.reset();
    m_cropSizeLabel = nullptr;
    m_content = content;
    std::visit(Overloaded{
                   [this](const barcontent::Crop&) { buildCropRows(); },
                   [this](const barcontent::Panel&) { buildPanelRows(); },
                   [this](const barcontent::Document&) { buildDocumentRows(); },
                   [this](const barcontent::Style& style) { buildStyleRows(style.kinds); },
               },
               content);
    layout()->activate();
}

void PropertyBar::clearRows()
{
    // A control may be telling its binding of a change that led here: both go once the
    // event is handled.
    for (std::unique_ptr<StyleBinding>& binding : m_bindings)
        binding.release()->deleteLater();
    m_bindings.clear();
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

void PropertyBar::runModelRefreshers()
{
    for (const std::function<void()>& refresher : m_modelRefreshers)
        refresher();
}

void PropertyBar::addModelRefresher(std::function<void()> refresher)
{
    m_modelRefreshers.push_back(std::move(refresher));
}

// ---- Making rows

QWidget* PropertyBar::addRow(const std::vector<QWidget*>& items)
{
    QWidget* row = group(items, 8);
    row->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_rows->addWidget(row, 0, Qt::AlignRight);
    return row;
}

QWidget* PropertyBar::group(const std::vector<QWidget*>& items, int spacing)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* item : items)
        layout->addWidget(item, 0, Qt::AlignVCenter);
    return box;
}

QLabel* PropertyBar::label(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(systemFont(11));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel* PropertyBar::valueLabel(int width)
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setFont(digitsFont(11));
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setFixedWidth(width);
    return label;
}

SegmentedControl* PropertyBar::largeImageControl(const std::vector<QIcon>& images, const QStringList& tips)
{
    auto* control = new SegmentedControl;
    control->setSegmentWidth(40);
    control->setIconSize(QSize(24, 24));
    for (std::size_t i = 0; i < images.size(); ++i)
        control->addSegment({}, images[i], i < std::size_t(tips.size()) ? tips[qsizetype(i)] : QString());
    return control;
}

QPushButton* PropertyBar::textButton(const QString& title, const QString& toolTip)
{
    auto* button = new SmallPushButton(title, toolTip);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QWidget* PropertyBar::separator(int height)
{
    auto* box = new QWidget;
    box->setFixedSize(9, height);
    auto* line = new QFrame(box);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    line->setGeometry(4, 0, 1, height);
    return box;
}

StyleBinding& PropertyBar::addBinding(std::unique_ptr<StyleBinding> binding)
{
    m_bindings.push_back(std::move(binding));
    return *m_bindings.back();
}

const std::vector<std::optional<QString>>& PropertyBar::fontFamilies()
{
    static const std::vector<std::optional<QString>> families = [] {
        static const char* const candidates[] = {
            "Helvetica Neue", "Avenir Next",      "Georgia",         "Times New Roman",  "Courier New",
            "Menlo",          "Marker Felt",      "Chalkboard SE",   "Noteworthy",       "DejaVu Sans",
            "DejaVu Serif",   "DejaVu Sans Mono", "Liberation Sans", "Liberation Serif", "Liberation Mono",
            "Noto Sans",      "Noto Serif",
        };
        const QStringList installed = QFontDatabase::families();
        std::vector<std::optional<QString>> list{std::nullopt};
        for (const char* candidate : candidates) {
            const QString family = QString::fromLatin1(candidate);
            if (installed.contains(family, Qt::CaseInsensitive))
                list.emplace_back(family);
        }
        return list;
    }();
    return families;
}

QComboBox* PropertyBar::fontPopup()
{
    auto* popup = new QComboBox;
    popup->setAttribute(Qt::WA_MacSmallSize);
    popup->setFont(systemFont(11));
    popup->setToolTip(QStringLiteral("Carattere"));
    const std::vector<std::optional<QString>>& families = fontFamilies();
    for (const std::optional<QString>& family : families) {
        if (!family) {
            popup->addItem(QStringLiteral("Sistema"));
            continue;
        }
        popup->addItem(*family);
        QFont font(*family);
        font.setPixelSize(12);
        popup->setItemData(popup->count() - 1, font, Qt::FontRole);
    }
    IndexAccess access{
        .get =
            [](const Style& style) {
                const std::vector<std::optional<QString>>& list = fontFamilies();
                const auto found = std::find(list.begin(), list.end(), style.fontName);
                return found == list.end() ? 0 : int(found - list.begin());
            },
        .set =
            [](Style& style, int index) {
                const std::vector<std::optional<QString>>& list = fontFamilies();
                if (index >= 0 && std::size_t(index) < list.size())
                    style.fontName = list[std::size_t(index)];
            },
    };
    addBinding(std::make_unique<PopupBinding>(m_canvas, QStringLiteral("Cambia carattere"), popup, access));
    return popup;
}

// ---- Actions

void PropertyBar::resetStyle()
{
    CanvasView* canvas = m_canvas;
    if (!canvas)
        return;
    canvas->canvas().styleEditing().resetStyleToDefaults();
    canvas->setFocus(Qt::OtherFocusReason);
}

void PropertyBar::paletteChanged()
{
    m_content.reset(); // built again in the new colours
    refresh();
}

bool PropertyBar::canUpdateStylePreset(const QVariant& kind) const
{
    if (kind.typeId() != QMetaType::QString)
        return false;
    const std::optional<AnnotationKind> parsed = enumFromText<AnnotationKind>(kind.toString().toStdString());
    return parsed && m_settings.get(setting::stylePresets).selectedIndex(*parsed).has_value();
}

// ---- The caption field

void PropertyBar::captionTextChanged() { applyCaption(true); }

void PropertyBar::captionEditingFinished() { applyCaption(false); }

void PropertyBar::applyCaption(bool continuous)
{
    CanvasView* canvas = m_canvas;
    if (!canvas || !m_captionField)
        return;
    const std::optional<vorlix::Panel> panel = canvas->canvas().selection().selectedPanelModel();
    if (!panel)
        return;
    // The text belongs to the panel it was typed for, even when another one has been
    // selected meanwhile.
    const QUuid id = m_captionPanel.value_or(panel->id);
    m_captionPanel = continuous ? std::optional(id) : std::nullopt;
    const QString text = m_captionField->text();
    const std::optional<QString> caption = text.isEmpty() ? std::nullopt : std::optional(text);
    // Typing is one open change of the canvas until the field is left. Should any other
    // edit end it meanwhile, the text typed so far stays in the document and the next
    // keystroke opens a new change; the last one always carries the field's whole text.
    canvas->canvas().changeDocument(QStringLiteral("Cambia didascalia"), continuous, [id, caption](DocumentModel& doc) {
        if (vorlix::Panel* target = findPanel(doc, id))
            target->caption = caption;
        layoutAutomaticPanels(doc);
    });
}

} // namespace vorlix
