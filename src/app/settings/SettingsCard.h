#pragma once
// The card a settings section lays its rows on (SettingsSection.h).

#include <QColor>
#include <QWidget>

namespace vorlix {

// The rounded card behind a section's rows: whitish with a faint outline in a light
// look, almost transparent with a stronger outline in a dark one.
class SettingsCard : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    struct Look {
        QColor fill;
        QColor stroke;
    };
    // The look for the card's palette (dark when its window colour is dark).
    Look look() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vorlix
