/*
 * Builds the label helpers shared by every page and the settings row: a text column beside a
 * control in one box layout whose direction turns with the row's width. The size hints,
 * heightForWidth and resizeEvent all measure against sideBySideWidth; below it the control goes
 * under the text. heightForWidth can be asked for a width before resizeEvent has turned the
 * layout, so it then works the height out itself.
 */
#include "app/settings/SettingsRow.h"

#include "app/support/SystemFont.h"
#include "app/support/WrappingLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace vorlix {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QColor secondaryLabelColor(const QWidget& widget)
{
    QColor color = widget.palette().color(QPalette::WindowText);
    // Derived from the widget's own text colour, so the grey follows a light or a dark palette.
    color.setAlphaF(0.55f);
    return color;
}

QLabel* settingsLabel(const QString& text, double pixels, bool wraps)
{
    QLabel* label = wraps ? new WrappingLabel(text) : new QLabel(text);
    // Plain text, so a label holding angle brackets is never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(systemFont(pixels));
    return label;
}

void makeSecondary(QLabel& label)
{
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, secondaryLabelColor(label));
    label.setPalette(palette);
}

SettingsRow::SettingsRow(const QString& label, const std::optional<QString>& detail, QWidget* control, QWidget* parent)
    : QWidget(parent),
      m_title(settingsLabel(label, 13, true)),
      m_warning(settingsLabel({}, 11, true)),
      m_control(control)
{
    // Empty and hidden until a page gives it a text and shows it.
    QPalette red = m_warning->palette();
    red.setColor(QPalette::WindowText, QColor(0xff, 0x3b, 0x30));
    m_warning->setPalette(red);
    m_warning->setMaximumWidth(textWidth);
    m_warning->hide();

    // Each line keeps to the left edge: a narrower one is not centred in the column.
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->setContentsMargins(0, 0, 0, 0);
    text->addWidget(m_title, 0, Qt::AlignLeft);
    if (detail) {
        QLabel* explanation = settingsLabel(*detail, 11, true);
        explanation->setMaximumWidth(textWidth);
        makeSecondary(*explanation);
        text->addWidget(explanation, 0, Qt::AlignLeft);
    }
    text->addWidget(m_warning, 0, Qt::AlignLeft);

    // The text gives way to the control.
    control->setSizePolicy(QSizePolicy::Fixed, control->sizePolicy().verticalPolicy());
    m_text = text;
    // Starts side by side; resizeEvent turns it top to bottom when the row gets narrower than
    // sideBySideWidth.
    m_line = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_line->setContentsMargins(14, 9, 14, 9);
    m_line->setSpacing(16);
    // Stretch 1 gives the text column all spare width, so the control keeps its fixed width at the
    // right.
    m_line->addLayout(text, 1);
    m_line->addWidget(control, 0, Qt::AlignVCenter);
    setMinimumHeight(minimumHeight);
}

int SettingsRow::sideBySideWidth() const
{
    // The text beside the control keeps room for a few words on a line.
    constexpr int narrowestText = 120;
    const QMargins margins = m_line->contentsMargins();
    // With margins 14 and 14, spacing 16, a text column whose minimum is under 120 and a control
    // 80 wide: 14 + 120 + 16 + 80 + 14 = 244.
    return margins.left() + std::max(m_text->minimumSize().width(), narrowestText) + m_line->spacing() +
           m_control->sizeHint().width() + margins.right();
}

QSize SettingsRow::minimumSizeHint() const
{
    const QMargins margins = m_line->contentsMargins();
    // Stacked, the row needs only the wider of the text column and the control, not their sum.
    const int narrowest = std::max(m_text->minimumSize().width(), m_control->sizeHint().width());
    return {margins.left() + narrowest + margins.right(), minimumHeight};
}

int SettingsRow::heightForWidth(int width) const
{
    const bool stacked = width < sideBySideWidth();
    // When the layout already runs the way this width calls for, its own height for the width is
    // right.
    if (stacked == (m_line->direction() == QBoxLayout::TopToBottom))
        return std::max(minimumHeight, m_line->totalHeightForWidth(width));
    // Asked before a resize has arranged it for this width.
    const QMargins margins = m_line->contentsMargins();
    const int inner = width - margins.left() - margins.right();
    const int control = m_control->sizeHint().height();
    const int text =
        m_text->hasHeightForWidth()
            ? m_text->totalHeightForWidth(stacked ? inner : inner - m_line->spacing() - m_control->sizeHint().width())
            : m_text->totalSizeHint().height();
    // Stacked heights add up with the spacing between; side by side, the taller part decides.
    const int content = stacked ? text + m_line->spacing() + control : std::max(text, control);
    return std::max(minimumHeight, margins.top() + content + margins.bottom());
}

void SettingsRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Too narrow for both side by side, the control goes under the text.
    const QBoxLayout::Direction direction =
        width() < sideBySideWidth() ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (direction != m_line->direction()) {
        m_line->setDirection(direction);
        // The new direction changes the height for a width, so the parent layout has to ask again.
        updateGeometry();
    }
}

} // namespace vorlix
