/*
 * Builds a section from a heading, a card of rows with a one-pixel rule between each pair, and an
 * optional grey footer. A table of Row values becomes SettingsRow widgets and a set of dashed
 * indexes, handed on to the constructor that takes ready widgets. Each rule's holder carries its
 * kind in a dynamic property, which separatorKind reads back, so code outside can tell rows from
 * rules in cardItems.
 */
#include "app/settings/SettingsSection.h"

#include "app/settings/DashedLine.h"
#include "app/settings/SettingsRow.h"
#include "app/support/SystemFont.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vorlix {

namespace {

constexpr int separatorInset = 14;
// Set only on rule holders, so a card widget without it is a row.
const char* const separatorProperty = "vorlixSeparator";

// A rule inset on the left only.
QWidget* separator(SettingsSection::Separator kind)
{
    auto* holder = new QWidget;
    holder->setProperty(separatorProperty, int(kind));
    auto* layout = new QHBoxLayout(holder);
    // Only a left margin: the rule starts 14 points in and runs on to the card's right edge.
    layout->setContentsMargins(separatorInset, 0, 0, 0);
    layout->setSpacing(0);
    switch (kind) {
    case SettingsSection::Separator::dashed:
        layout->addWidget(new DashedLine);
        break;
    case SettingsSection::Separator::solid: {
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        line->setFixedHeight(1);
        QPalette palette = line->palette();
        palette.setColor(QPalette::WindowText, withAlpha(palette.color(QPalette::WindowText), 0.12));
        line->setPalette(palette);
        layout->addWidget(line);
        break;
    }
    }
    // One pixel high, whichever line it holds.
    holder->setFixedHeight(1);
    return holder;
}

std::vector<QWidget*> rowWidgets(const std::vector<SettingsSection::Row>& rows)
{
    std::vector<QWidget*> made;
    for (const SettingsSection::Row& row : rows)
        made.push_back(new SettingsRow(row.label, row.detail, row.control));
    return made;
}

std::set<int> dashedRows(const std::vector<SettingsSection::Row>& rows)
{
    std::set<int> dashed;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].dashedAbove)
            dashed.insert(int(i));
    return dashed;
}

} // namespace

SettingsSection::SettingsSection(const QString& title, const std::vector<Row>& rows,
                                 const std::optional<QString>& footer, QWidget* parent)
    : SettingsSection(title, rowWidgets(rows), dashedRows(rows), footer, parent)
{
}

SettingsSection::SettingsSection(const QString& title, const std::vector<QWidget*>& rows,
                                 const std::set<int>& dashedAbove, const std::optional<QString>& footer,
                                 QWidget* parent)
    : QWidget(parent), m_title(title), m_card(new SettingsCard)
{
    auto* inner = new QVBoxLayout(m_card);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rules go only between rows: three rows get two rules, none above the first or under the
        // last.
        if (i > 0)
            inner->addWidget(separator(dashedAbove.contains(int(i)) ? Separator::dashed : Separator::solid));
        inner->addWidget(rows[i]);
    }

    QLabel* heading = settingsLabel(title, 13);
    // Replaces the regular weight settingsLabel gave, for a demi-bold heading.
    heading->setFont(systemFont(13, QFont::DemiBold));
    heading->setContentsMargins(4, 0, 0, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(heading);
    layout->addSpacing(8);
    layout->addWidget(m_card);
    if (footer) {
        QLabel* note = settingsLabel(*footer, 11, true);
        // The footer wraps at 500 points at most, however wide the card is.
        note->setMaximumWidth(500);
        QPalette palette = note->palette();
        palette.setColor(QPalette::WindowText, secondaryLabelColor(*note));
        note->setPalette(palette);
        layout->addSpacing(6);
        layout->addWidget(note, 0, Qt::AlignLeft);
    }
}

std::vector<QWidget*> SettingsSection::cardItems() const
{
    std::vector<QWidget*> items;
    const QLayout* inner = m_card->layout();
    for (int i = 0; i < inner->count(); ++i)
        if (QWidget* widget = inner->itemAt(i)->widget())
            items.push_back(widget);
    return items;
}

std::optional<SettingsSection::Separator> SettingsSection::separatorKind(const QWidget* item)
{
    const QVariant kind = item->property(separatorProperty);
    // A widget without the property, as every row is, has no kind.
    if (!kind.isValid())
        return std::nullopt;
    // The int stored by separator turns back into the enum.
    return Separator(kind.toInt());
}

} // namespace vorlix
