/*
 * Draws its text itself, cutting it on each paint to the width of the contents rectangle.
 * shownText is where the cut is made, so the painted text and the tool tip always agree. The tool
 * tip is recomputed whenever the text, the width or the font changes. The size hint follows the
 * whole text, and the minimum size hint is a single ellipsis.
 */
#include "app/support/ElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace vorlix {

ElidedLabel::ElidedLabel(Cut cut, const QString& text, QWidget* parent) : QWidget(parent), m_text(text), m_cut(cut)
{
    // Fixed vertical policy: the label stays one line high.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateToolTip();
}

void ElidedLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    updateToolTip();
    update();
}

QString ElidedLabel::shownText() const { return elided(m_text, m_cut, fontMetrics(), contentsRect().width()); }

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QString ElidedLabel::elided(const QString& text, Cut cut, const QFontMetrics& metrics, int width)
{
    // Text that fits comes back untouched, which leaves the tool tip empty.
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    switch (cut) {
    case Cut::end:
        return metrics.elidedText(text, Qt::ElideRight, width);
    case Cut::middle:
        return metrics.elidedText(text, Qt::ElideMiddle, width);
    case Cut::path: {
        // "/home/anna/Imm…/Vorlix": the start of the path, then its last part whole.
        const qsizetype slash = text.lastIndexOf(u'/', text.endsWith(u'/') ? -2 : -1);
        // When slash is 0 (a root-level name such as "/home"), or when the last part leaves no
        // room for "/…", the start is cut instead.
        if (slash > 0) {
            const QString last = text.mid(slash);
            const int room = width - metrics.horizontalAdvance(last);
            if (room >= metrics.horizontalAdvance(u"/…"_s))
                return metrics.elidedText(text.left(slash), Qt::ElideMiddle, room) + last;
        }
        return metrics.elidedText(text, Qt::ElideLeft, width);
    }
    }
    return text;
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(m_text), fontMetrics().height()).grownBy(margins);
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(u"…"_s), fontMetrics().height()).grownBy(margins);
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), int(m_alignment) | Qt::TextSingleLine, shownText());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateToolTip();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        updateToolTip();
    }
}

// The tool tip is empty while the whole text shows.
void ElidedLabel::updateToolTip() { setToolTip(shownText() == m_text ? QString() : m_text); }

} // namespace vorlix
