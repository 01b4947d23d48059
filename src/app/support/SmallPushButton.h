#pragma once
// A push button of the small control size: its title in the interface font at 11 pixels,
// as wide as the title and its padding. The desktop style's push buttons are at least 80
// pixels wide whatever their title, which leaves three buttons no room beside a note in
// a 260-pixel panel.

#include <QPushButton>

namespace vorlix {

class SmallPushButton : public QPushButton {
    Q_OBJECT

public:
    static constexpr double fontPixels = 11;
    // Between the title and each side of the button.
    static constexpr int padding = 10;

    explicit SmallPushButton(const QString& title, const QString& toolTip = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace vorlix
