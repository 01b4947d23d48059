#pragma once
// A titled group of settings rows on a rounded card, with an optional footer under it.
// Rows are separated by a thin rule inset 14 points on the left: solid, or dashed above
// the rows that ask for it. A page gives a section as a table of `Row`s.

#include "app/settings/SettingsCard.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <set>
#include <vector>

namespace vorlix {

class SettingsSection : public QWidget {
    Q_OBJECT

public:
    // The kinds of what lies between two rows of the card, for a look from outside.
    enum class Separator { solid, dashed };

    // One row of a page's table, shown as a SettingsRow.
    struct Row {
        QString label = {};
        std::optional<QString> detail = std::nullopt;
        QWidget* control = nullptr;
        // A dashed rule above the row, where a new group of rows starts.
        bool dashedAbove = false;
    };

    SettingsSection(const QString& title, const std::vector<Row>& rows,
                    const std::optional<QString>& footer = std::nullopt, QWidget* parent = nullptr);
    // Rows made by the page, with the indexes of those that have a dashed rule above.
    SettingsSection(const QString& title, const std::vector<QWidget*>& rows, const std::set<int>& dashedAbove = {},
                    const std::optional<QString>& footer = std::nullopt, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    SettingsCard* card() const { return m_card; }
    // The rows and separators of the card, top to bottom.
    std::vector<QWidget*> cardItems() const;
    static std::optional<Separator> separatorKind(const QWidget* item);

private:
    QString m_title;
    SettingsCard* m_card;
};

} // namespace vorlix
