/*
 * Builds the property bar's style rows as live widgets. The constructor adds a head row (a preset
 * pop-up when exactly one kind is given, then a reset button), then walks the table from styleRows
 * and turns each item into a control through appendItem. Controls that edit a style field register
 * a binding in m_bindings. refresh passes the current style context to every binding and re-syncs
 * the preset title, the stamp buttons' checked state and the numbering stepper from the canvas.
 * Stamps, "Altro…" and the stepper act on the canvas directly, and each of those actions first
 * checks through the QPointer that the canvas is still there.
 */
#include "app/editor/inspectors/StyleRows.h"

#include "app/editor/inspectors/PropertyBar.h"
#include "app/editor/inspectors/SegmentedControl.h"
#include "app/editor/inspectors/StyleBinding.h"
#include "app/editor/inspectors/StylePresetMenu.h"
#include "app/editor/inspectors/SwatchButton.h"
#include "app/editor/inspectors/ValueSlider.h"
#include "app/support/Alerts.h"
#include "app/support/Picture.h"
#include "app/support/Settings.h"
#include "app/support/StyleSettings.h"
#include "app/support/SystemFont.h"
#include "core/render/ShapeEffects.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// Side passed to pictureIcon for picture segments. Cursor segments use cursorPreviewSize instead,
// and the image control's icon size is raised to it when any segment is a cursor.
constexpr int imageSize = 24;
constexpr int cursorPreviewSize = 28;

// Picture segments go through pictureIcon; cursor shapes are rendered by Renderer::cursorPreview.
// A null preview yields an empty icon, so that segment shows no image instead of failing.
QIcon imageOf(const RowImage& image)
{
    struct Make {
        QIcon operator()(Picture picture) const { return pictureIcon(picture, imageSize); }
        QIcon operator()(CursorShape shape) const
        {
            constexpr double scale = 2;
            QImage preview = Renderer::cursorPreview(shape, cursorPreviewSize, scale);
            if (preview.isNull())
                return {};
            // Tells Qt the image holds `scale` pixels per logical pixel, matching the scale it was
            // rendered at.
            preview.setDevicePixelRatio(scale);
            return QIcon(QPixmap::fromImage(preview));
        }
    };
    return std::visit(Make{}, image);
}

// Copies both functions of a table ChoiceAccess into the IndexAccess form that ChoiceBinding and
// PopupBinding take.
IndexAccess indexAccess(const ChoiceAccess& access) { return {.get = access.get, .set = access.set}; }

} // namespace

StyleRows::StyleRows(PropertyBar& bar, const std::set<AnnotationKind>& kinds)
    : BarRows(&bar), m_bar(bar), m_canvas(bar.canvas())
{
    // The head row is added before the table rows so it sits on top. presetMenu returns null for
    // zero or several kinds, and then only the reset button is in it.
    std::vector<QWidget*> head;
    if (QWidget* presets = presetMenu(kinds))
        head.push_back(presets);
    QPushButton* reset = textButton(u"Ripristina"_s, u"Riporta colore, spessore e opzioni a quelli predefiniti"_s);
    // resetStyle does nothing once the canvas is gone, so a late click is harmless.
    connect(reset, &QPushButton::clicked, this, [this] { resetStyle(); });
    head.push_back(reset);
    bar.addRow(head);

    for (const StyleRow& row : styleRows(kinds)) {
        std::vector<QWidget*> items;
        for (const StyleRowItem& item : row)
            appendItem(item, items);
        bar.addRow(items);
    }
}

StyleRows::~StyleRows() = default;

// Visits the item's variant alternative. Each case appends zero or more widgets to `items`, and
// every control that edits a style field registers its binding so that refresh reaches it.
void StyleRows::appendItem(const StyleRowItem& item, std::vector<QWidget*>& items)
{
    // Read out of the QPointer once; the bindings made below receive it as it is now, which may be
    // null.
    CanvasView* canvas = m_canvas;
    struct Append {
        StyleRows& rows;
        CanvasView* canvas;
        std::vector<QWidget*>& items;

        void operator()(const SliderItem& s) const
        {
            auto* slider = new ValueSlider(s.minimum, s.maximum);
            slider->setFixedWidth(84);
            // Stays at the minimum until a refresh gives the binding a style to show.
            slider->setValueQuietly(s.minimum);
            QLabel* value = valueLabel(30);
            // Copied out because the table item lives only during the constructor's loop, while
            // the formatting lambda lives as long as the binding.
            const SliderFormat format = s.format;
            rows.addBinding(
                std::make_unique<SliderBinding>(canvas, s.actionName, slider, value, s.field, s.step,
                                                [format](double v) { return formatSliderValue(format, v); }));
            // The title, slider and value label enter the row as one widget, so they stay
            // together.
            items.push_back(group({label(s.title), slider, value}));
        }
        void operator()(const ToggleItem& t) const
        {
            auto* box = new QCheckBox(t.title);
            box->setAttribute(Qt::WA_MacSmallSize);
            box->setFont(systemFont(11));
            // An empty tip clears the tool tip, so toggles without one show none.
            box->setToolTip(t.tip);
            rows.addBinding(std::make_unique<ToggleBinding>(canvas, t.actionName, box, t.field));
            items.push_back(box);
        }
        void operator()(const ChoiceItem& c) const
        {
            auto* control = new SegmentedControl;
            control->setFont(systemFont(11));
            for (const QString& text : c.labels)
                control->addSegment(text);
            rows.addBinding(std::make_unique<ChoiceBinding>(canvas, c.actionName, control, indexAccess(c.access)));
            items.push_back(control);
        }
        void operator()(const ImageChoiceItem& c) const
        {
            std::vector<QIcon> images;
            // Set if any segment is a cursor; the control's icons are then enlarged to
            // cursorPreviewSize.
            bool cursors = false;
            for (const RowImage& image : c.images) {
                images.push_back(imageOf(image));
                cursors = cursors || std::holds_alternative<CursorShape>(image);
            }
            SegmentedControl* control = largeImageControl(images, c.tips);
            if (cursors)
                control->setIconSize(QSize(cursorPreviewSize, cursorPreviewSize));
            // The loop stops at the shorter of segments and tips, so a short tip list leaves the
            // last segments unnamed instead of reading past its end.
            for (int i = 0; i < control->count() && i < c.tips.size(); ++i)
                control->segment(i)->setAccessibleName(c.tips[i]);
            rows.addBinding(std::make_unique<ChoiceBinding>(canvas, c.actionName, control, indexAccess(c.access)));
            items.push_back(control);
        }
        void operator()(const LabelItem& l) const { items.push_back(label(l.text)); }
        void operator()(const SeparatorItem&) const { items.push_back(separator(20)); }
        void operator()(const StampButtonsItem& s) const
        {
            // mid clips the range to the catalogue. With 16 entries, first 12 and count 8 give
            // four buttons.
            for (const QString& stamp : stampCatalogue().mid(s.first, s.count))
                items.push_back(rows.stampButton(stamp));
        }
        void operator()(SpecialItem special) const
        {
            switch (special) {
            case SpecialItem::fontPopup:
                items.push_back(rows.fontPopup());
                return;
            case SpecialItem::backgroundPopup:
                items.push_back(rows.backgroundColorPopup());
                return;
            case SpecialItem::numberStartValue:
                // Kept so that refresh and numberStartChanged can write the start number into it;
                // it is empty until the first refresh.
                rows.m_numberStartLabel = valueLabel(26);
                items.push_back(rows.m_numberStartLabel);
                return;
            case SpecialItem::numberStartStepper: {
                auto* stepper = new QSpinBox;
                // setValue clamps to this range. A model start above 999 therefore shows 999 on
                // the stepper at refresh, while the label shows the true number.
                stepper->setRange(0, 999);
                stepper->setAttribute(Qt::WA_MacSmallSize);
                stepper->setToolTip(u"Parti da"_s);
                // The value label beside it shows the number: only the arrows are needed.
                stepper->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
                // At this width only the arrows remain visible.
                stepper->setFixedWidth(18);
                // The lambda captures a pointer because the Append visitor and its reference exist
                // only during std::visit. The rows are the context, so the connection ends with
                // them.
                connect(stepper, &QSpinBox::valueChanged, &rows,
                        [rows = &rows](int value) { rows->numberStartChanged(value); });
                // Kept so that refresh can set it from the model with its signals blocked.
                rows.m_numberStepper = stepper;
                items.push_back(stepper);
                return;
            }
            case SpecialItem::otherStamp: {
                QPushButton* other = textButton(u"Altro…"_s, u"Qualsiasi emoji o simbolo"_s);
                connect(other, &QPushButton::clicked, &rows, [rows = &rows] { rows->chooseOtherStamp(); });
                items.push_back(other);
                return;
            }
            }
        }
    };
    std::visit(Append{*this, canvas, items}, item);
}

// Without a context the bindings keep what they last showed, but the preset title, stamps and
// stepper are still re-synced.
void StyleRows::refresh(const std::optional<CanvasStyleEditing::StyleContext>& context)
{
    if (context)
        for (const std::unique_ptr<StyleBinding>& binding : m_bindings)
            binding->update(*context);
    refreshPresetTitle();
    refreshStampButtons();
    CanvasView* canvas = m_canvas;
    if (m_numberStepper && canvas) {
        const std::int64_t start = canvas->canvas().editor().model().numberingStart;
        {
            // Blocks the stepper's signals so that writing the model's value back does not reach
            // numberStartChanged and set the numbering start again.
            const QSignalBlocker blocker(m_numberStepper);
            m_numberStepper->setValue(int(start));
        }
        if (m_numberStartLabel)
            m_numberStartLabel->setText(QString::number(start));
    }
}

// The rows own every binding. The returned reference stays valid when the vector grows, because
// only the unique_ptr moves, not its target.
StyleBinding& StyleRows::addBinding(std::unique_ptr<StyleBinding> binding)
{
    m_bindings.push_back(std::move(binding));
    return *m_bindings.back();
}

// Returns null unless exactly one kind is given, since the preset menu is made for a single kind.
QWidget* StyleRows::presetMenu(const std::set<AnnotationKind>& kinds)
{
    if (kinds.size() != 1)
        return nullptr;
    auto* presets = new StylePresetMenu(m_canvas, m_bar.settings(), &m_bar);
    QToolButton* popup = presets->makePopup(*kinds.begin());
    presets->setParent(popup); // the menu's commands live as long as the pop-up
    // Kept so that refreshPresetTitle can find the menu again as the pop-up's direct child.
    m_presetPopup = popup;
    return popup;
}

void StyleRows::refreshPresetTitle()
{
    if (!m_presetPopup)
        return;
    if (auto* presets = m_presetPopup->findChild<StylePresetMenu*>(QString(), Qt::FindDirectChildrenOnly))
        presets->refreshTitle();
}

// Built once, on the first call, as a function-local static. Index 0 is nullopt (the system font),
// followed by the candidates that are installed, matched case-insensitively and stored in the
// candidate's spelling. The pop-up is filled in this order, so pop-up index i always means
// fontFamilies()[i].
const std::vector<std::optional<QString>>& StyleRows::fontFamilies()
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

QComboBox* StyleRows::fontPopup()
{
    auto* popup = new QComboBox;
    popup->setAttribute(Qt::WA_MacSmallSize);
    popup->setFont(systemFont(11));
    popup->setToolTip(QStringLiteral("Carattere"));
    const std::vector<std::optional<QString>>& families = fontFamilies();
    for (const std::optional<QString>& family : families) {
        // The nullopt entry is labelled "Sistema" and gets no font preview.
        if (!family) {
            popup->addItem(QStringLiteral("Sistema"));
            continue;
        }
        popup->addItem(*family);
        QFont font(*family);
        font.setPixelSize(12);
        // Each family is shown in its own face at 12 px.
        popup->setItemData(popup->count() - 1, font, Qt::FontRole);
    }
    IndexAccess access{
        .get =
            [](const Style& style) {
                const std::vector<std::optional<QString>>& list = fontFamilies();
                // A font name not in the list, such as a family missing on this machine, reads as
                // index 0 ("Sistema"). The style keeps its name until another entry is chosen.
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

QComboBox* StyleRows::backgroundColorPopup()
{
    auto* popup = new QComboBox;
    popup->setAttribute(Qt::WA_MacSmallSize);
    popup->setFont(systemFont(11));
    popup->setToolTip(u"Colore dello sfondo"_s);
    popup->setIconSize(QSize(14, 14));
    popup->addItem(u"Automatico"_s);
    Settings& settings = m_bar.settings();
    // Reads and migrates the palette on every call. The entries below are built from today's
    // palette, and backgroundColorAccess calls it again at each read and write.
    const auto palette = [&settings] { return settings.get(setting::palette).migratedToCurrentStandard(); };
    // Entries are "Automatico" at 0, then the palette's colours at 1…n, which is the numbering
    // backgroundColorAccess uses.
    for (const RGBAColor& color : palette().colors)
        popup->addItem(SwatchButton::image(color), color.hexString());
    addBinding(std::make_unique<PopupBinding>(m_canvas, u"Cambia colore dello sfondo"_s, popup,
                                              indexAccess(backgroundColorAccess(palette))));
    return popup;
}

QAbstractButton* StyleRows::stampButton(const QString& stamp)
{
    auto* button = new QToolButton;
    button->setText(stamp);
    // Checkable so the displayed stamp can be marked. A click also toggles the check itself;
    // stampChosen then sets every button from the displayed stamp, so clicking the current stamp
    // leaves it checked.
    button->setCheckable(true);
    button->setAutoRaise(true); // the bezel shows only under the pointer
    button->setFont(systemFont(17));
    button->setFixedWidth(30);
    connect(button, &QToolButton::clicked, this, [this, stamp] { stampChosen(stamp); });
    m_stampButtons.push_back(button);
    return button;
}

// Checks exactly the buttons whose text equals the stamp the canvas displays. Without a canvas
// every button is unchecked, and buttons already deleted are skipped.
void StyleRows::refreshStampButtons()
{
    CanvasView* canvas = m_canvas;
    const QString shown = canvas ? canvas->canvas().styleEditing().displayedStamp() : QString();
    for (const QPointer<QAbstractButton>& button : m_stampButtons)
        if (button)
            button->setChecked(canvas && button->text() == shown);
}

// ---- Actions

void StyleRows::resetStyle()
{
    // After resetting, focus goes back to the canvas so keys act there rather than on the button.
    CanvasView* canvas = m_canvas;
    if (!canvas)
        return;
    canvas->canvas().styleEditing().resetStyleToDefaults();
    canvas->setFocus(Qt::OtherFocusReason);
}

void StyleRows::stampChosen(const QString& stamp)
{
    if (CanvasView* canvas = m_canvas)
        canvas->canvas().styleEditing().chooseStamp(stamp);
    refreshStampButtons();
}

// The question is answered asynchronously, so the callback guards the bar and the rows with
// QPointers and fetches the canvas anew from the bar. Focus returns to the canvas even on cancel.
// Only the first three graphemes are kept: "👍🏽abc" becomes "👍🏽ab".
void StyleRows::chooseOtherStamp()
{
    CanvasView* canvas = m_canvas;
    Alerts::askText(u"Altro timbro"_s, u"Scrivi o incolla un'emoji o un simbolo."_s,
                    canvas ? canvas->canvas().styleEditing().displayedStamp() : QString(), u"Usa"_s, 20, 120,
                    m_bar.window(),
                    [bar = QPointer<PropertyBar>(&m_bar), rows = QPointer(this)](std::optional<QString> answer) {
                        if (!bar)
                            return;
                        CanvasView* canvas = bar->canvas();
                        if (canvas)
                            canvas->setFocus(Qt::OtherFocusReason);
                        if (!answer || !canvas)
                            return;
                        canvas->canvas().styleEditing().chooseStamp(leadingGraphemes(*answer, 3));
                        if (rows)
                            rows->refreshStampButtons();
                    });
}

void StyleRows::numberStartChanged(int value)
{
    CanvasView* canvas = m_canvas;
    if (!canvas)
        return;
    // The label is updated here, straight from the stepper's value, as well as in refresh.
    canvas->canvas().setNumberingStart(value);
    if (m_numberStartLabel)
        m_numberStartLabel->setText(QString::number(value));
}

} // namespace vorlix
