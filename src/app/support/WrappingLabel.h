#pragma once
// A label whose text wraps at its maximum width, or at the room it is given when that is
// less, and which asks for the width of its text on one line up to that maximum. A plain
// wrapping label asks for a narrow, tall block instead, and so wraps well short of the
// room it could have.

#include <QLabel>

namespace vorlix {

class WrappingLabel final : public QLabel {
    Q_OBJECT

public:
    explicit WrappingLabel(const QString& text = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    int heightForWidth(int width) const override;
};

} // namespace vorlix
