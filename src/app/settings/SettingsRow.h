#pragma once
// The row every setting of a page is shown in, and the labels of the pages, so that all
// pages look alike. A SettingsRow is a label on the left with an optional grey explanation
// under it and a red warning line (hidden until a page shows one), a control on the right
// (under the text in a row too narrow for both); at least 40 points high, inset 14 points
// at the sides.
//
// The number field of every numeric setting is in NumberStepper.h; sections, their cards
// and rules, and the scrolling page are in SettingsSection.h, SettingsCard.h,
// DashedLine.h and SettingsPage.h.

#include <QColor>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QLabel;

namespace vorlix {

// `color` with its alpha set to `alpha` (0 to 1).
QColor withAlpha(QColor color, double alpha);
// The grey of explanations and units.
QColor secondaryLabelColor(const QWidget& widget);
// Paints `label`'s text in that grey.
void makeSecondary(QLabel& label);
// A label in the interface font at `pixels`; `wraps` for explanations, which wrap at their
// maximum width or the room they are given, whichever is less.
QLabel* settingsLabel(const QString& text, double pixels, bool wraps = false);

class SettingsRow : public QWidget {
    Q_OBJECT

public:
    // Text wider than this wraps.
    static constexpr int textWidth = 260;
    static constexpr int minimumHeight = 40;

    SettingsRow(const QString& label, const std::optional<QString>& detail, QWidget* control,
                QWidget* parent = nullptr);

    QLabel* title() const { return m_title; }
    QLabel* warning() const { return m_warning; }
    QWidget* control() const { return m_control; }

    // Narrower than its text's longest word beside its control, the row puts the control
    // under the text.
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int sideBySideWidth() const;

    QLabel* m_title;
    QLabel* m_warning;
    QWidget* m_control;
    QBoxLayout* m_text = nullptr;
    QBoxLayout* m_line = nullptr;
};

} // namespace vorlix
