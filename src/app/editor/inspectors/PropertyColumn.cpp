/*
 * Builds and runs the narrow column beside the canvas. The constructor stacks the options, crop,
 * pin and cut-out buttons, then the swatch stack and the measure's value, slider and title, each
 * group after a separator, and wires every callback through a guarded pointer. refresh() reads the
 * canvas state and the property bar, then decides which of these widgets show, which swatch is
 * marked, and the slider's range, steps and value. measureChanged() sends slider moves back to the
 * canvas, as a style edit or as the cut-out sensitivity. The popover hosts the property bar, and a
 * palette change rebuilds the swatches and ends in a refresh.
 */
#include "app/editor/inspectors/PropertyColumn.h"

#include "app/editor/inspectors/ColumnButton.h"
#include "app/editor/inspectors/PaletteEditor.h"
#include "app/editor/inspectors/PropertyBar.h"
#include "app/editor/inspectors/SwatchButton.h"
#include "app/editor/tools/EditorCommand.h"
#include "app/support/Beeper.h"
#include "app/support/ElidedLabel.h"
#include "app/support/Files.h"
#include "app/support/Settings.h"
#include "app/support/StyleSettings.h"
#include "app/support/SystemFont.h"

#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vorlix {

using namespace Qt::StringLiterals;

namespace {

// A 32-pixel sunken rule. The first one sits above the swatches and the second above the slider
// group; refresh() shows each one only with the group below it.
QWidget* makeSeparator(QWidget* parent)
{
    auto* rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setFixedWidth(32);
    return rule;
}

} // namespace

PropertyColumn::PropertyColumn(CanvasView& canvas, PropertyBar* propertyBar, Settings& settings,
                               PaletteEditor& paletteEditor, QWidget* parent)
    : QFrame(parent), m_canvas(&canvas), m_settings(settings), m_paletteEditor(paletteEditor)
{
    // With the 1-pixel side margins set below, 54 of the 56 pixels are left for content, which is
    // the measure label's fixed width (columnWidth - 2).
    setFixedWidth(columnWidth);
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    m_stack = new QVBoxLayout(this);
    m_stack->setSpacing(8);
    // Everything is centred; the measure's title may take the column's whole width.
    m_stack->setContentsMargins(1, 10, 1, 10);
    m_stack->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    using P = Picture;
    // The buttons enter the stack in the order they are made, so this is their top-to-bottom
    // order. The cut-out list must stay add, copy, drag, save, cancel: the wiring below indexes
    // it, and refresh() keeps only the last one enabled without a result.
    m_optionsButton = addButton(P::sliderHorizontal3, u"Opzioni"_s, {});
    m_applyCropButton = addButton(P::checkmarkCircle, u"Applica"_s, u"Conferma il ritaglio (Invio)"_s);
    m_cancelCropButton = addButton(P::xmarkCircle, u"Annulla"_s, u"Lascia il ritaglio com'era (Esc)"_s);
    m_pinMeasureButton = addButton(P::pin, u"Fissa"_s, u"Lascia la misura sull'immagine, come quota (Invio)"_s);
    m_cutOutButtons = {
        addButton(P::plusRectangleOnRectangle, u"Aggiungi"_s,
                  u"Mette lo scontorno sulla tela come immagine nuova (Invio)"_s),
        addButton(P::docOnDoc, u"Copia"_s,
                  toolTipWithKey(u"Copia lo scontorno, con il fondo trasparente"_s, EditorCommand::copy)),
        addButton(P::handDraw, u"Trascina"_s, u"Trascina da qui lo scontorno in un'altra app"_s),
        addButton(P::squareAndArrowDown, u"Salva"_s, u"Salva lo scontorno in un file PNG con il fondo trasparente"_s),
        addButton(P::xmarkCircle, u"Annulla"_s, u"Lascia perdere questo scontorno (Esc)"_s),
    };

    // The callbacks capture this QPointer rather than this, so a callback that runs after the
    // column is gone finds it null.
    QPointer<PropertyColumn> self(this);
    // Every button acts through the canvas, and does nothing once it is gone.
    const auto onCanvas = [self](void (*action)(Canvas&)) {
        return [self, action] {
            if (self && self->m_canvas)
                action(self->m_canvas->canvas());
        };
    };
    m_optionsButton->onPress = [self] {
        if (self)
            self->toggleOptions();
    };
    m_applyCropButton->onPress = onCanvas([](Canvas& canvas) { canvas.sessions().applyCrop(); });
    m_cancelCropButton->onPress = onCanvas([](Canvas& canvas) { canvas.sessions().cancelCrop(); });
    m_pinMeasureButton->onPress = onCanvas([](Canvas& canvas) { canvas.pinMeasure(); });
    m_cutOutButtons[0]->onPress = onCanvas([](Canvas& canvas) { canvas.sessions().placeCutOut(); });
    m_cutOutButtons[1]->onPress = [self] {
        if (self && self->m_canvas)
            self->m_canvas->canvas().sessions().copyCutOut();
    };
    // The drag button asks for the PNG's bytes and file name when a drag begins. It gets none when
    // the column or canvas is gone or the session has no result yet.
    m_cutOutButtons[2]->dragData = [self]() -> std::optional<std::pair<QByteArray, QString>> {
        if (!self || !self->m_canvas)
            return std::nullopt;
        std::optional<CanvasSessions::CutOutPNG> png = self->m_canvas->canvas().sessions().cutOutPNG();
        if (!png)
            return std::nullopt;
        return std::pair(png->data, png->fileName);
    };
    m_cutOutButtons[3]->onPress = [self] {
        if (self)
            self->saveCutOut();
    };
    m_cutOutButtons[4]->onPress = [self] {
        if (self)
            self->cancelCutOut();
    };

    // The swatches get a layout of their own, with 5-pixel spacing, so rebuildSwatches() can
    // replace them without touching the outer stack.
    m_separators.push_back(makeSeparator(this));
    m_stack->addWidget(m_separators.back(), 0, Qt::AlignHCenter);
    m_swatchStack = new QWidget(this);
    auto* swatchLayout = new QVBoxLayout(m_swatchStack);
    swatchLayout->setContentsMargins(0, 0, 0, 0);
    swatchLayout->setSpacing(5);
    swatchLayout->setAlignment(Qt::AlignHCenter);
    m_stack->addWidget(m_swatchStack, 0, Qt::AlignHCenter);
    m_separators.push_back(makeSeparator(this));
    m_stack->addWidget(m_separators.back(), 0, Qt::AlignHCenter);

    m_measureValue = new QLabel(this);
    m_measureValue->setFont(digitsFont(11, QFont::DemiBold));
    m_measureValue->setAlignment(Qt::AlignHCenter);
    // The slider's height is fixed at 110, which tallestHeight() counts as it is.
    m_measureSlider = new QSlider(Qt::Vertical, this);
    m_measureSlider->setFixedHeight(110);
    m_measureSlider->setAttribute(Qt::WA_MacSmallSize);
    m_measureLabel = new ElidedLabel(ElidedLabel::Cut::end, {}, this);
    m_measureLabel->setFont(systemFont(11));
    m_measureLabel->setAlignment(Qt::AlignCenter);
    m_measureLabel->setFixedWidth(columnWidth - 2);
    m_measureLabel->setForegroundRole(QPalette::PlaceholderText);
    m_stack->addWidget(m_measureValue, 0, Qt::AlignHCenter);
    m_stack->addWidget(m_measureSlider, 0, Qt::AlignHCenter);
    m_stack->addWidget(m_measureLabel, 0, Qt::AlignHCenter);
    // A column taller than its content keeps the room under it.
    m_stack->addStretch(1);
    // While the slider is held every move is part of one step, which its release ends;
    // keys and the wheel change it by steps of their own.
    connect(m_measureSlider, &QSlider::valueChanged, this, [this] { measureChanged(); });
    // The release sends the same value once more, now with isSliderDown() false, which is what
    // measureChanged() passes on to changeStyle.
    connect(m_measureSlider, &QSlider::sliderReleased, this, [this] { measureChanged(); });

    // As a Qt::Popup, the popover closes on any press outside it. The bar is moved into the
    // popover's layout, so it is seen only there.
    m_popover = new QFrame(this, Qt::Popup);
    m_popover->setFrameShape(QFrame::StyledPanel);
    auto* popoverLayout = new QVBoxLayout(m_popover);
    popoverLayout->setContentsMargins(8, 8, 8, 8);
    // With a fixed-size constraint, the popover takes exactly its content's size; fitPopover()
    // makes it take the bar's size again after the bar changes.
    popoverLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_propertyBar = propertyBar;
    popoverLayout->addWidget(m_propertyBar);
    // Both filters feed eventFilter(): the popover's hide and the options button's press.
    m_popover->installEventFilter(this);
    m_optionsButton->installEventFilter(this);

    // The connection is kept so the destructor can cut it; the first rebuild below builds the
    // swatches and ends with the first refresh.
    m_paletteConnection =
        settings.notifications().observe(setting::paletteDidChange, this, [this] { rebuildSwatches(); });
    rebuildSwatches();
}

PropertyColumn::~PropertyColumn() { disconnect(m_paletteConnection); }

// Each button is parented to the column and appended, centred, to the stack, so its place follows
// the order of calls.
ColumnButton* PropertyColumn::addButton(Picture picture, const QString& title, const QString& toolTip)
{
    auto* button = new ColumnButton(picture, title, toolTip, this);
    m_stack->addWidget(button, 0, Qt::AlignHCenter);
    return button;
}

// std::exchange reads and clears the flag in one step. If the same press that closed the popover
// caused this click, the click is swallowed; otherwise it closes an open popover or opens a closed
// one.
void PropertyColumn::toggleOptions()
{
    if (std::exchange(m_optionsPressClosedPopover, false))
        return;
    if (m_popover->isVisible())
        m_popover->close();
    else
        showOptions();
}

// The popover's hide starts a timer, and a press on the options button within 100 ms counts as the
// press that closed it. For example, a hide at t and a press at t+30 ms set the flag; a press a
// second later, or with the timer never started, clears it. The filter only watches and lets every
// event through.
bool PropertyColumn::eventFilter(QObject* watched, QEvent* event)
{
    // A popover closes on any press outside it, the options button's too, before the
    // button hears of that press (if it does at all).
    if (watched == m_popover && event->type() == QEvent::Hide)
        m_sincePopoverHidden.start();
    else if (watched == m_optionsButton && event->type() == QEvent::MouseButtonPress)
        m_optionsPressClosedPopover = m_sincePopoverHidden.isValid() && m_sincePopoverHidden.elapsed() < 100;
    return QFrame::eventFilter(watched, event);
}

void PropertyColumn::fitPopover()
{
    // The bar may have been rebuilt since the popover last took its size, and the popover's
    // layout keeps the bar's old size until told.
    m_propertyBar->updateGeometry();
    m_popover->layout()->activate();
    m_popover->adjustSize();
    // The popover goes left of the button, its vertical centre on the button's, then it is clamped
    // into the screen's free area. std::max keeps each upper bound from falling below the lower
    // one when the popover is larger than the area, so it then sticks to the left or top edge.
    // Example: a button at x 200 and a popover 300 wide give x -100, clamped to the area's left.
    const QRect button(m_optionsButton->mapToGlobal(QPoint(0, 0)), m_optionsButton->size());
    QPoint at(button.left() - m_popover->width(), button.center().y() - m_popover->height() / 2);
    if (const QScreen* screen = m_optionsButton->screen()) {
        const QRect area = screen->availableGeometry();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - m_popover->width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - m_popover->height())));
    }
    m_popover->move(at);
}

void PropertyColumn::showOptions()
{
    // The column's refresh also refreshes the bar and fits an open popover, so with the popover
    // open nothing more is needed.
    refresh();
    if (m_popover->isVisible())
        return;
    m_propertyBar->refresh();
    // A hidden bar has nothing to show: a beep, and the popover stays closed.
    if (m_propertyBar->isHidden()) {
        Beeper::beep();
        return;
    }
    // Placed once before it shows, so it opens at its place.
    fitPopover();
    m_popover->show();
    // A pop-up button of the bar shown for the first time widens to its longest item.
    fitPopover();
}

// The save needs the canvas's window, passed as the parent to Files::savePNG, and a PNG of the
// result; without either it beeps.
void PropertyColumn::saveCutOut()
{
    if (!m_canvas)
        return;
    QWidget* window = m_canvas->window();
    const std::optional<CanvasSessions::CutOutPNG> png =
        window ? m_canvas->canvas().sessions().cutOutPNG() : std::nullopt;
    if (!png) {
        Beeper::beep();
        return;
    }
    Files::savePNG(png->data, png->fileName, window);
}

void PropertyColumn::cancelCutOut()
{
    if (m_canvas)
        m_canvas->canvas().sessions().cancelCutOut();
}

// Values go into the slider's integer hundredths, rounded to the nearest: 2.5 becomes 250. Signals
// are blocked so that a value set here never comes back through measureChanged() as an edit.
void PropertyColumn::setSliderValue(double value)
{
    const QSignalBlocker quiet(m_measureSlider);
    m_measureSlider->setValue(int(std::lround(value * sliderScale)));
}

// The inverse: 250 reads as 2.5, so values keep at most two decimals.
double PropertyColumn::sliderValue() const { return m_measureSlider->value() / sliderScale; }

void PropertyColumn::refresh()
{
    // The bar comes first, because the options button below reads whether the bar is hidden after
    // that refresh.
    m_propertyBar->refresh();
    if (m_popover->isVisible())
        fitPopover();

    const bool barHidden = m_propertyBar->isHidden();
    m_optionsButton->setEnabled(!barHidden);
    m_optionsButton->setToolTip(barHidden ? u"Questo strumento non ha opzioni"_s
                                          : u"Tutte le opzioni dello strumento o dell'oggetto selezionato"_s);
    if (barHidden && m_popover->isVisible())
        m_popover->close();

    // The QPointer is read once; with the canvas gone, every canvas-dependent part below hides.
    CanvasView* canvas = m_canvas;
    const CanvasState* state = canvas ? &canvas->canvas().state() : nullptr;
    const bool cropping = canvas && canvas->canvas().session<CropSession>();
    m_applyCropButton->setVisible(cropping);
    m_cancelCropButton->setVisible(cropping);
    // The pin shows only when the tool keeps a measurement and one exists.
    m_pinMeasureButton->setVisible(state && keeps(state->tool) == ToolKeeps::measurement && state->measurement);
    const CutOutSession* cutOut = canvas ? canvas->canvas().session<CutOutSession>() : nullptr;
    const bool cuttingOut = cutOut != nullptr;
    const bool hasCutOut = cutOut && cutOut->result();
    // All cut-out buttons show during a cut-out session. All but the last, cancel, also need a
    // result.
    for (ColumnButton* button : m_cutOutButtons) {
        button->setVisible(cuttingOut);
        button->setEnabled(button == m_cutOutButtons.back() || hasCutOut);
    }

    // There is no style context while cropping, so the swatches and the style slider hide during a
    // crop.
    const std::optional<CanvasStyleEditing::StyleContext> context =
        canvas && !cropping ? canvas->canvas().styleEditing().styleContext() : std::nullopt;
    // Swatches show only when at least one of the kinds being drawn or edited takes a colour.
    const bool swatchesShown = context && std::any_of(context->kinds.begin(), context->kinds.end(), hasColor);
    m_swatchStack->setVisible(swatchesShown);
    // Every swatch equal to the current stroke colour is marked; without a context none is.
    for (SwatchButton* swatch : m_swatches)
        swatch->setSelected(context && swatch->color() == context->style.strokeColor);

    const bool cutOutTool = state && keeps(state->tool) == ToolKeeps::cutOutSession;
    // The cut-out tool wins over any style context. The slider spans 0 to 10000, one step is 100
    // (1%) and a page 1000 (10%). Sensitivity 0.37 shows as 37, sits at 3700 and reads "37%".
    // Signals are blocked because setRange can move the value and emit valueChanged.
    if (cutOutTool) {
        m_measure.reset();
        {
            const QSignalBlocker quiet(m_measureSlider);
            m_measureSlider->setRange(0, int(100 * sliderScale));
            m_measureSlider->setSingleStep(int(sliderScale));
            m_measureSlider->setPageStep(int(10 * sliderScale));
        }
        setSliderValue(canvas->canvas().sessions().cutOutSensitivity() * 100);
        m_measureValue->setText(QString::number(std::lround(sliderValue())) + u'%');
        showMeasureTitle(u"Sensibilità"_s, 9.5);
        m_measureSlider->setToolTip(u"Sensibilità: quanto sfondo togliere attorno all'elemento"_s);
    } else if (context) {
        // The range and steps come from the primary measure of the kinds, in hundredths. A step of
        // 0.5 gives a single step of 50 and a page of 250; std::max keeps each at least 1 when a
        // step rounds to 0.
        m_measure = StyleMeasure::primary(context->kinds);
        {
            const QSignalBlocker quiet(m_measureSlider);
            m_measureSlider->setRange(int(std::lround(m_measure->lowerBound * sliderScale)),
                                      int(std::lround(m_measure->upperBound * sliderScale)));
            m_measureSlider->setSingleStep(std::max(1, int(std::lround(m_measure->step * sliderScale))));
            m_measureSlider->setPageStep(std::max(1, int(std::lround(m_measure->step * sliderScale * 5))));
        }
        // The pointer to member reads whichever field the measure names, so one path serves every
        // measure.
        setSliderValue(context->style.*(m_measure->field));
        m_measureValue->setText(m_measure->formatted(sliderValue()));
        showMeasureTitle(m_measure->title, 11);
        m_measureSlider->setToolTip(m_measure->title + u" (anche Alt + rotella)"_s);
    } else {
        m_measure.reset();
    }

    // The value, slider and title show as one group, and the second separator with them.
    const bool sliderShown = cutOutTool || context;
    m_measureSlider->setVisible(sliderShown);
    m_measureValue->setVisible(sliderShown);
    m_measureLabel->setVisible(sliderShown);
    m_separators[0]->setVisible(swatchesShown);
    m_separators[1]->setVisible(sliderShown);
}

int PropertyColumn::tallestHeight() const
{
    // What refresh() shows together: a crop's buttons alone; the cut-out's buttons with the
    // slider but no colours; a drawing tool's or a selection's colours and slider. (The
    // ruler's pin comes with a measurement, which has no style of its own.)
    const std::vector<const QWidget*> slider{m_separators[1], m_measureValue, m_measureSlider, m_measureLabel};
    const std::vector<const QWidget*> crop{m_optionsButton, m_applyCropButton, m_cancelCropButton};
    std::vector<const QWidget*> cutOut{m_optionsButton};
    cutOut.insert(cutOut.end(), m_cutOutButtons.begin(), m_cutOutButtons.end());
    cutOut.insert(cutOut.end(), slider.begin(), slider.end());
    std::vector<const QWidget*> drawing{m_optionsButton, m_separators[0], m_swatchStack};
    drawing.insert(drawing.end(), slider.begin(), slider.end());

    const QMargins margins = m_stack->contentsMargins();
    const auto heightShowing = [&](const std::vector<const QWidget*>& shown) {
        // Each widget in the list counts, whether shown now or not, plus a spacing for each gap
        // between them. The three crop widgets give 10 + 10 + 2 × 8 = 36 before their own heights.
        int height = margins.top() + margins.bottom() + m_stack->spacing() * int(shown.size() - 1);
        for (const QWidget* widget : shown) {
            // As the layout takes it: a fixed height whatever the hint; an empty label still
            // takes a line.
            const int hint = std::max({widget->sizeHint().height(), widget->minimumSizeHint().height(),
                                       qobject_cast<const QLabel*>(widget) ? widget->fontMetrics().height() : 0});
            // Clamped like the layout does, so the slider's fixed 110 counts as 110 whatever its
            // hint.
            height += std::clamp(hint, widget->minimumHeight(), widget->maximumHeight());
        }
        return height;
    };
    return std::max({heightShowing(crop), heightShowing(cutOut), heightShowing(drawing)});
}

// A title wider than the column steps down to the caption size before it is cut.
void PropertyColumn::showMeasureTitle(const QString& title, double pixels)
{
    QFont font = systemFont(pixels);
    // Measured against the label's fixed width of 54. A wider title drops to the button title
    // size, or keeps its own size when that is smaller already; if it is still too wide, the label
    // cuts its end.
    if (QFontMetrics(font).horizontalAdvance(title) > m_measureLabel->width())
        font = systemFont(std::min(pixels, ColumnButton::titlePixelSize));
    m_measureLabel->setFont(font);
    m_measureLabel->setText(title);
}

void PropertyColumn::measureChanged()
{
    if (!m_canvas)
        return;
    // The cut-out sensitivity takes whole percents: 3749 reads as 37.49, rounds to 37 and is
    // stored as 0.37.
    if (keeps(m_canvas->canvas().tool()) == ToolKeeps::cutOutSession) {
        const long percent = std::lround(sliderValue());
        m_measureValue->setText(QString::number(percent) + u'%');
        m_canvas->canvas().sessions().setCutOutSensitivity(double(percent) / 100);
        return;
    }
    // With no measure, as when there is no style context, the slider has nothing to edit.
    if (!m_measure)
        return;
    const StyleMeasure measure = *m_measure;
    // The value snaps to a multiple of the measure's step: with step 0.5, a slider at 237 reads
    // 2.37, and 2.37 / 0.5 = 4.74 rounds to 5, giving 2.5.
    const double value = measure.step * std::round(sliderValue() / measure.step);
    m_measureValue->setText(measure.formatted(value));
    // The step's name comes from the lowercased title. The second argument is true while the
    // slider is held, so the drag's moves join one undo step.
    m_canvas->canvas().styleEditing().changeStyle(u"Cambia "_s + measure.title.toLower(),
                                                  m_measureSlider->isSliderDown(),
                                                  [&](Style& style) { style.*(measure.field) = value; });
}

void PropertyColumn::rebuildSwatches()
{
    // A swatch may be what changed the palette, from inside its own menu ("Ripristina
    // colori predefiniti"): the old ones go once that event is over.
    for (SwatchButton* swatch : m_swatches) {
        // Old swatches leave the layout and hide at once, so the stack looks right now, though
        // they are deleted later.
        m_swatchStack->layout()->removeWidget(swatch);
        swatch->hide();
        swatch->deleteLater();
    }
    m_swatches.clear();

    // One swatch per palette colour, in palette order; the index i tells the palette editor which
    // colour to edit.
    const Palette palette = storedPalette(m_settings);
    QPointer<PropertyColumn> self(this);
    for (std::size_t i = 0; i < palette.colors.size(); ++i) {
        const RGBAColor color = palette.colors[i];
        auto* swatch = new SwatchButton(color, m_settings, m_swatchStack);
        // A press sets the stroke colour and clears the arrow-head colour in one undo step; false,
        // because no drag goes on.
        swatch->onPress = [self, color] {
            if (!self || !self->m_canvas)
                return;
            self->m_canvas->canvas().styleEditing().changeStyle(u"Cambia colore"_s, false, [color](Style& style) {
                style.strokeColor = color;
                style.arrowHeadColor.reset();
            });
        };
        swatch->onEdit = [&editor = m_paletteEditor, i] { editor.edit(i); };
        m_swatchStack->layout()->addWidget(swatch);
        m_swatches.push_back(swatch);
    }
    // The refresh marks the current colour among the new swatches and sets what shows.
    refresh();
}

void PropertyColumn::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.15f);
    // A 1-pixel line down the left edge, in the text colour at 15% opacity.
    painter.fillRect(QRect(0, 0, 1, height()), line);
}

} // namespace vorlix
