#include "app/settings/SettingsPage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace vorlix {

SettingsPage::SettingsPage(const std::vector<QWidget*>& sections, QWidget* trailing, QWidget* parent)
    : QWidget(parent), m_scroll(new QScrollArea(this)), m_content(new Content)
{
    auto* stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(24, 20, 24, 22);
    stack->setSpacing(22);
    for (QWidget* section : sections)
        stack->addWidget(section);
    if (trailing) {
        auto* holder = new QWidget;
        auto* line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        line->addStretch(1);
        line->addWidget(trailing);
        if (!sections.empty())
            stack->addSpacing(12 - stack->spacing());
        stack->addWidget(holder);
    }
    stack->addStretch(1);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setWidget(m_content);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);

    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_scroll);
    m_content->installEventFilter(this);
    m_scroll->viewport()->installEventFilter(this);
    fitContent();
}

int SettingsPage::contentHeight(int width) const
{
    QLayout* stack = m_content->layout();
    return stack->hasHeightForWidth() ? stack->totalHeightForWidth(width) : stack->totalSizeHint().height();
}

int SettingsPage::contentWidth() const
{
    // As wide as the page is given, up to its own width; a vertical scroll bar lies over the
    // margin at its right. Narrower than its rows can be made only in a window the window
    // manager sizes itself, which then scrolls sideways.
    const int narrowest = m_content->layout()->totalMinimumSize().width();
    return std::max(narrowest, std::min(pageWidth, width()));
}

QSize SettingsPage::sizeHint() const { return {pageWidth, contentHeight(pageWidth)}; }

void SettingsPage::fitContent()
{
    const int width = contentWidth();
    m_scroll->setHorizontalScrollBarPolicy(width > this->width() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_content->resize(width, std::max(contentHeight(width), m_scroll->viewport()->height()));
}

void SettingsPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitContent();
}

// Content that grows or shrinks (a line of tags more or less) keeps its full height, and
// follows the width left beside a vertical scroll bar.
bool SettingsPage::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_content && event->type() == QEvent::LayoutRequest) ||
        (watched == m_scroll->viewport() && event->type() == QEvent::Resize))
        QMetaObject::invokeMethod(this, &SettingsPage::fitContent, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

QSize SettingsPage::minimumSizeHint() const { return {0, 0}; }

} // namespace vorlix
