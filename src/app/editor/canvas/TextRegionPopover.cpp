/*
 * A popup frame that wraps a TextResultView with a one-pixel margin and sizes itself to it.
 * showBeside places it by a region's screen coordinates, and closeEvent hands the one close notice
 * to onClosed.
 */
#include "app/editor/canvas/TextRegionPopover.h"

#include "app/support/TextResultView.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace vorlix {

TextRegionPopover::TextRegionPopover(const TextRecognition::Result& result, Pasteboard::Clipboard& clipboard,
                                     QWidget* parent)
    : QFrame(parent, Qt::Popup)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    m_view = new TextResultView(result, clipboard, this);
    // The view's own close request goes through close(), so closeEvent runs and onClosed fires as
    // for any other close.
    m_view->setOnClose([this] { close(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_view);
    adjustSize();
}

void TextRegionPopover::showBeside(const QRect& region)
{
    // QRect's bottom is inclusive, so bottom() + 1 is the first row under the region.
    QPoint topLeft(region.center().x() - width() / 2, region.bottom() + 1);
    const QScreen* screen = QGuiApplication::screenAt(region.center());
    if (!screen)
        screen = this->screen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        // Slid along the screen's edge rather than cut off by it; above the region when
        // there is no room below it and more above.
        topLeft.setX(std::clamp(topLeft.x(), room.left(), std::max(room.left(), room.right() + 1 - width())));
        // With room rows 0 to 1079 and a region ending at row 999, below is 80; a 120-high popover
        // moves above only if above exceeds 80.
        const int below = room.bottom() + 1 - (region.bottom() + 1);
        const int above = region.top() - room.top();
        if (below < height() && above > below)
            topLeft.setY(region.top() - height());
    }
    move(topLeft);
    show();
}

void TextRegionPopover::closeEvent(QCloseEvent* event)
{
    // onClosed is swapped for null before it runs, so a second close event calls nothing.
    QFrame::closeEvent(event);
    if (auto closed = std::exchange(onClosed, nullptr))
        closed();
}

} // namespace vorlix
