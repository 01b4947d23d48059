/*
 * Sizes a plain-text, word-wrapping label: its hint is the one-line text width plus margins,
 * capped at the maximum width, with the height that `heightForWidth` gives, which never measures
 * wider than that maximum.
 */
#include "app/support/WrappingLabel.h"

#include <algorithm>

namespace vorlix {

WrappingLabel::WrappingLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
}

QSize WrappingLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int line = fontMetrics().horizontalAdvance(text()) + margins.left() + margins.right() + 2 * margin() + 1;
    const int width = std::min(line, maximumWidth());
    return {width, heightForWidth(width)};
}

int WrappingLabel::heightForWidth(int width) const { return QLabel::heightForWidth(std::min(width, maximumWidth())); }

} // namespace vorlix
