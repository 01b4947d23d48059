/*
 * Carries values both ways between the property bar's controls and the canvas style. Each
 * binding's constructor connects the control's user-action signal to its `changed`. `changed`
 * reads the control and hands `write` a function that sets one field of a `Style`, while `update`
 * copies the style context back into the control. `write` goes through the canvas's style editing
 * under the binding's action name, so every change becomes a named undo step. The continuous flag
 * is set only while a slider is being dragged.
 */
#include "app/editor/inspectors/StyleBinding.h"

#include "app/editor/inspectors/SegmentedControl.h"
#include "app/editor/inspectors/ValueSlider.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

#include <cmath>

namespace vorlix {

StyleBinding::StyleBinding(CanvasView* canvas, QString actionName)
    : m_canvas(canvas), m_actionName(std::move(actionName))
{
}

// The base binding shows nothing, so it ignores the context.
void StyleBinding::update(const CanvasStyleEditing::StyleContext&) {}

void StyleBinding::write(bool continuous, const std::function<void(Style&)>& change) const
{
    // m_canvas is a QPointer, so once the canvas is destroyed it reads as null and the change is
    // dropped without effect.
    if (CanvasView* canvas = m_canvas)
        canvas->canvas().styleEditing().changeStyle(m_actionName, continuous, change);
}

// std::llround rounds halves away from zero: 2.5 gives "3" and -2.5 gives "-3".
QString wholeNumberText(double value) { return QString::number(std::llround(value)); }

SliderBinding::SliderBinding(CanvasView* canvas, QString actionName, ValueSlider* slider, QLabel* label,
                             double Style::*field, double step, Format format)
    : StyleBinding(canvas, std::move(actionName)),
      m_slider(slider),
      m_label(label),
      m_field(field),
      m_step(step),
      m_format(std::move(format))
{
    // At least one tick, so a step finer than one tick still moves the slider by one tick per
    // arrow key.
    slider->setSingleStep(std::max(1, int(std::lround(step * ValueSlider::ticksPerUnit))));
    connect(slider, &QSlider::valueChanged, this, &SliderBinding::changed);
    // The release ends the drag's undo step.
    connect(slider, &QSlider::sliderReleased, this, &SliderBinding::changed);
}

void SliderBinding::changed()
{
    // Snaps to the nearest multiple of the step: with step 0.05 a reading of 0.37 gives 7.4,
    // rounded to 7, so 0.35.
    const double value = m_step * std::round(m_slider->value() / m_step);
    m_label->setText(m_format(value));
    double Style::*field = m_field;
    // The lambda captures the member pointer and the value, not the binding; isDragged() decides
    // whether this write continues the drag's undo step.
    write(m_slider->isDragged(), [field, value](Style& style) { style.*field = value; });
}

void SliderBinding::update(const CanvasStyleEditing::StyleContext& context)
{
    const double value = context.style.*m_field;
    if (!m_slider->isDragged())
        m_slider->setValueQuietly(value);
    m_label->setText(m_format(value));
}

ToggleBinding::ToggleBinding(CanvasView* canvas, QString actionName, QAbstractButton* button, bool Style::*field)
    : StyleBinding(canvas, std::move(actionName)), m_button(button), m_field(field)
{
    connect(button, &QAbstractButton::clicked, this, &ToggleBinding::changed);
}

void ToggleBinding::changed()
{
    const bool on = m_button->isChecked();
    bool Style::*field = m_field;
    write(false, [field, on](Style& style) { style.*field = on; });
}

void ToggleBinding::update(const CanvasStyleEditing::StyleContext& context)
{
    // Blocks the button's signals while it is set from the style, so showing a value does not feed
    // back as an edit.
    const QSignalBlocker blocker(m_button);
    m_button->setChecked(context.style.*m_field);
}

ChoiceBinding::ChoiceBinding(CanvasView* canvas, QString actionName, SegmentedControl* control, IndexAccess access)
    : StyleBinding(canvas, std::move(actionName)), m_control(control), m_access(std::move(access))
{
    connect(control, &SegmentedControl::activated, this, &ChoiceBinding::changed);
}

void ChoiceBinding::changed()
{
    // A selected segment below zero means nothing is selected, and it becomes option 0.
    const int index = std::max(m_control->selectedSegment(), 0);
    // Only the setter and the index are copied into the lambda, so the change holds no pointer to
    // the binding.
    write(false, [set = m_access.set, index](Style& style) { set(style, index); });
}

void ChoiceBinding::update(const CanvasStyleEditing::StyleContext& context)
{
    m_control->setSelectedSegment(m_access.get(context.style));
}

PopupBinding::PopupBinding(CanvasView* canvas, QString actionName, QComboBox* popup, IndexAccess access)
    : StyleBinding(canvas, std::move(actionName)), m_popup(popup), m_access(std::move(access))
{
    // QComboBox::activated fires only on a user choice, not on setCurrentIndex, so update does not
    // lead back here.
    connect(popup, &QComboBox::activated, this, &PopupBinding::changed);
}

void PopupBinding::changed()
{
    // An empty combo reports -1, which the clamp turns into option 0.
    const int index = std::max(m_popup->currentIndex(), 0);
    write(false, [set = m_access.set, index](Style& style) { set(style, index); });
}

void PopupBinding::update(const CanvasStyleEditing::StyleContext& context)
{
    const QSignalBlocker blocker(m_popup);
    m_popup->setCurrentIndex(m_access.get(context.style));
}

} // namespace vorlix
