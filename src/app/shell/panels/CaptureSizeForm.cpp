/*
 * Builds the form for a fixed capture size: width and height fields, a ratio-only box, an optional
 * favourite box, and a note underneath. Each labelled row uses one fixed label width, so the
 * fields and boxes line up in a column. The "px" unit labels of the number fields are collected as
 * rows are made, and ratioChanged hides them while ratio-only is ticked. The constructor calls
 * ratioChanged only after every row exists. enteredSize reads the fields as typed, and showProblem
 * turns the note into a red message or back into the hint.
 */
#include "app/shell/panels/CaptureSizeForm.h"

#include "app/support/SystemFont.h"
#include "app/support/WrappingLabel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

constexpr int rowSpacing = 8;

// Returns a copy whose text colour is the placeholder colour; used for the units and the note.
QPalette secondaryText(QPalette palette)
{
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    return palette;
}

// Empty or non-numeric text gives 0. The validator limits typing but still allows empty fields.
std::int64_t numberIn(const QLineEdit& field)
{
    bool ok = false;
    const int value = field.text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

CaptureSizeForm::CaptureSizeForm(const CaptureSize& size, bool favorite, bool forCapture, QWidget* parent)
    : QWidget(parent),
      m_forCapture(forCapture),
      m_width(new QLineEdit),
      m_height(new QLineEdit),
      m_note(new WrappingLabel),
      m_ratio(new QCheckBox(u"Solo proporzioni"_s))
{
    // A capped width makes the note wrap rather than widen the form.
    m_note->setMaximumWidth(noteWidth);
    m_note->setFont(withPixelSize(m_note->font(), 11));
    m_note->setPalette(secondaryText(m_note->palette()));

    // Negative values start as 0 and values above maximumValue start as maximumValue, so the
    // initial text is inside the validator's range.
    const auto clamp = [](std::int64_t value) {
        return QString::number(std::clamp<std::int64_t>(value, 0, maximumValue));
    };
    m_width->setText(clamp(size.width));
    m_height->setText(clamp(size.height));
    m_ratio->setChecked(size.ratioOnly);
    connect(m_ratio, &QCheckBox::toggled, this, &CaptureSizeForm::ratioChanged);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(rowSpacing);
    layout->addWidget(row(u"Larghezza"_s, m_width));
    layout->addWidget(row(u"Altezza"_s, m_height));
    layout->addWidget(row(QString(), m_ratio));
    if (m_forCapture) {
        // Created only for a capture. Otherwise favoriteRequested treats the missing box as
        // unticked.
        m_favorite = new QCheckBox(u"Aggiungi alle misure preferite"_s);
        m_favorite->setChecked(favorite);
        layout->addWidget(row(QString(), m_favorite));
    }
    layout->addWidget(row(QString(), m_note));
    setFixedWidth(formWidth);
    // Sets the units' visibility for the initial ratio-only state; m_units is filled only once the
    // rows above are built.
    ratioChanged();
}

QWidget* CaptureSizeForm::row(const QString& label, QWidget* view)
{
    auto* container = new QWidget;
    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(rowSpacing);
    // An empty label still takes labelWidth, so check boxes and the note line up under the fields.
    auto* title = new QLabel(label);
    title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    title->setFixedWidth(labelWidth);
    layout->addWidget(title);
    layout->addWidget(view);
    if (auto* field = qobject_cast<QLineEdit*>(view)) {
        field->setAlignment(Qt::AlignRight);
        // The validator is parented to the field and is deleted with it.
        field->setValidator(new QIntValidator(0, maximumValue, field));
        field->setFixedWidth(fieldWidth);
        auto* unit = new QLabel(u"px"_s);
        unit->setPalette(secondaryText(unit->palette()));
        layout->addWidget(unit);
        m_units << unit;
    }
    // The stretch keeps the row's content against the label.
    layout->addStretch(1);
    return container;
}

void CaptureSizeForm::ratioChanged()
{
    for (QLabel* unit : std::as_const(m_units))
        unit->setHidden(m_ratio->isChecked());
}

CaptureSize CaptureSizeForm::enteredSize() const
{
    return {.width = numberIn(*m_width), .height = numberIn(*m_height), .ratioOnly = m_ratio->isChecked()};
}

bool CaptureSizeForm::favoriteRequested() const { return m_favorite && m_favorite->isChecked(); }

void CaptureSizeForm::showProblem(const std::optional<QString>& problem)
{
    // Rebuilt from the form's palette on each call, so red text from an earlier problem does not
    // remain once the problem clears.
    QPalette palette = secondaryText(this->palette());
    if (problem)
        palette.setColor(QPalette::WindowText, QColor(Qt::red));
    m_note->setPalette(palette);
    m_note->setText(problem.value_or(u"Pixel dell'immagine finale."_s));
}

} // namespace vorlix
