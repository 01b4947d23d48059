/*
 * Makes the small controls that the property bar's row contents share. Each helper returns a new
 * widget that the caller puts into a row's layout. Fonts, colour roles and fixed sizes are set
 * here, so rows built by different contents look alike.
 */
#include "app/editor/inspectors/BarRows.h"

#include "app/editor/inspectors/SegmentedControl.h"
#include "app/support/SmallPushButton.h"
#include "app/support/SystemFont.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vorlix {

QWidget* BarRows::group(const std::vector<QWidget*>& items, int spacing)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    // Zero margins, so a group lines up with the single controls in the same row.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* item : items)
        layout->addWidget(item, 0, Qt::AlignVCenter);
    return box;
}

QLabel* BarRows::label(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(systemFont(11));
    // The placeholder-text role gives the secondary colour.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel* BarRows::valueLabel(int width)
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    // Digits of equal width plus a fixed width keep the row from shifting while the value changes.
    label->setFont(digitsFont(11));
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setFixedWidth(width);
    return label;
}

SegmentedControl* BarRows::largeImageControl(const std::vector<QIcon>& images, const QStringList& tips)
{
    auto* control = new SegmentedControl;
    control->setSegmentWidth(40);
    control->setIconSize(QSize(24, 24));
    // Missing tips leave segments without one. For example, 3 images with 2 tips give the third
    // segment no tip.
    for (std::size_t i = 0; i < images.size(); ++i)
        control->addSegment({}, images[i], i < std::size_t(tips.size()) ? tips[qsizetype(i)] : QString());
    return control;
}

QPushButton* BarRows::textButton(const QString& title, const QString& toolTip)
{
    auto* button = new SmallPushButton(title, toolTip);
    // Reached by Tab but not focused by a click.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QWidget* BarRows::separator(int height)
{
    auto* box = new QWidget;
    box->setFixedSize(9, height);
    auto* line = new QFrame(box);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    // A 1-pixel line at x = 4 inside the 9-wide box, leaving 4 points of space on each side.
    line->setGeometry(4, 0, 1, height);
    return box;
}

} // namespace vorlix
