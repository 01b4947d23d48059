/*
 * Typing and the arrows both end in changed. changed clamps the value, shows it through setValue,
 * then calls onChange. m_stepperValue holds the clamped number that the arrows step from. The
 * field itself may show an out-of-range value put there by setValue from a stored setting.
 */
#include "app/settings/NumberStepper.h"

#include "app/settings/SettingsRow.h"
#include "app/support/SystemFont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vorlix {

NumberStepper::NumberStepper(int minimum, int maximum, const QString& unit, QWidget* parent)
    : QWidget(parent),
      m_field(new QLineEdit),
      m_up(new QToolButton),
      m_down(new QToolButton),
      m_minimum(minimum),
      m_maximum(maximum),
      m_stepperValue(minimum)
{
    m_field->setFont(digitsFont(11));
    m_field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Nine digits at most keep any typed text within the range of toLongLong. An empty field or a
    // lone "-" reads as 0 and is then clamped.
    m_field->setFixedWidth(44);
    // Whole numbers only; the range is applied by changed(), so that a number outside it
    // is brought into it rather than refused.
    m_field->setValidator(new QRegularExpressionValidator(QRegularExpression(u"-?[0-9]{0,9}"_s), m_field));
    // Leaving the field untouched changes nothing.
    connect(m_field, &QLineEdit::editingFinished, this, [this] {
        if (m_field->isModified())
            changed(m_field->text().toLongLong());
    });

    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* arrow : {m_up, m_down}) {
        arrow->setFixedSize(16, 11);
        // Holding an arrow repeats its click, so each repeat steps once more.
        arrow->setAutoRepeat(true);
        // The arrows take no focus, so the field keeps it while stepping.
        arrow->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->addWidget(m_up);
    arrows->addWidget(m_down);

    QLabel* unitLabel = settingsLabel(unit, 11);
    makeSecondary(*unitLabel);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_field);
    layout->addLayout(arrows);
    layout->addWidget(unitLabel);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void NumberStepper::setValue(std::int64_t value)
{
    m_field->setText(QString::number(value));
    // Example with range 0 to 60: setValue(90) shows "90" but the arrows start from 60, so a step
    // down gives 59.
    m_stepperValue = int(std::clamp<std::int64_t>(value, m_minimum, m_maximum));
}

QString NumberStepper::text() const { return m_field->text(); }

// Widened before adding, so stepping from the int limits cannot overflow.
void NumberStepper::step(int by) { changed(std::int64_t(m_stepperValue) + by); }

void NumberStepper::changed(std::int64_t value)
{
    const int clamped = int(std::clamp<std::int64_t>(value, m_minimum, m_maximum));
    // setText inside setValue resets the field's modified flag, so a later editingFinished with no
    // typing does not report the value again.
    setValue(clamped);
    // onChange gets the clamped value, never the raw one.
    if (onChange)
        onChange(clamped);
}

} // namespace vorlix
