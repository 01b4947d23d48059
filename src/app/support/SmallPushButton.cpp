/*
 * Sizes a push button to its title instead of the style's minimum width. Width is the text's
 * metrics plus padding and frame on each side, height comes from the style, and the minimum is the
 * same size.
 */
#include "app/support/SmallPushButton.h"

#include "app/support/SystemFont.h"

#include <QStyle>
#include <QStyleOptionButton>

namespace vorlix {

SmallPushButton::SmallPushButton(const QString& title, const QString& toolTip, QWidget* parent)
    : QPushButton(title, parent)
{
    setFont(systemFont(fontPixels));
    setToolTip(toolTip);
    setAutoDefault(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SmallPushButton::sizeHint() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // TextShowMnemonic keeps an '&' marker from being counted as a character.
    QSize contents = fontMetrics().size(Qt::TextShowMnemonic, text());
    if (!icon().isNull())
        contents.rwidth() += iconSize().width() + 4;
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const int height = style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, this).height();
    // For example, a title 40 pixels wide with a frame of 2 gives 40 + 2 × (10 + 2) = 64 pixels.
    return {contents.width() + 2 * (padding + frame), height};
}

// Together with the Fixed size policy, this means layouts neither shrink nor stretch the button.
QSize SmallPushButton::minimumSizeHint() const { return sizeHint(); }

} // namespace vorlix
