#pragma once
// The rule a settings section draws above a row that starts a new group (SettingsSection.h).

#include <QSize>
#include <QWidget>

namespace vorlix {

// A horizontal dashed rule, 1 point high, drawn across its contents rectangle.
class DashedLine : public QWidget {
    Q_OBJECT

public:
    explicit DashedLine(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {0, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vorlix
