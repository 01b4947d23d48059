#include "app/editor/window/ColumnScroller.h"

#include "app/editor/inspectors/PropertyColumn.h"

#include <QProxyStyle>
#include <QScrollBar>

namespace vorlix {

namespace {

// Scroll bars laid over the content and shown while it scrolls: the column keeps its whole
// width for its buttons.
class OverlayBarStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ScrollBar_Transient)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

ColumnScroller::ColumnScroller(PropertyColumn* column, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Keys stay with the canvas, as with the column alone.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    setFixedWidth(PropertyColumn::columnWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    // A child made after the bars, so deleted after them.
    auto* barStyle = new OverlayBarStyle;
    barStyle->setParent(this);
    setStyle(barStyle);
    verticalScrollBar()->setStyle(barStyle);
    setWidget(column);
}

} // namespace vorlix
