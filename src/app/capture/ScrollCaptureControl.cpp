/*
 * Builds and drives the two windows of a scrolling capture: a ring-shaped frame that takes no
 * input and a dark panel holding the count label and the two buttons. show() and hide() put both
 * windows up or down and take or let go of Escape, which the destructor also lets go through
 * hide(). Both buttons and Escape end in setFinished, which emits finished() only the first time.
 * The free functions at the end place the panel, word the count and turn the area into global
 * pixels for the constructor.
 */
#include "app/capture/ScrollCaptureControl.h"

#include "app/support/AccentColor.h"
#include "app/support/DarkPanel.h"
#include "app/support/SystemFont.h"
#include "core/formats/KeyCombo.h"
#include "platform/Compositing.h"
#include "platform/HotkeyCenter.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// Neither window takes focus or is managed as an ordinary window, so the scrolled program keeps
// the keyboard.
constexpr Qt::WindowFlags floatingFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                          Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint;
constexpr double panelCornerRadius = 10;

// The dashed frame. The window is a ring (its mask), so that the frame shows the same
// with or without a compositing manager, and it takes no input at all.
class BorderView final : public QWidget {
public:
    // Input passes through the frame window, so clicks and wheel turns reach the page under it.
    BorderView() : QWidget(nullptr, floatingFlags | Qt::WindowTransparentForInput)
    {
        // A translucent background is asked for only where translucentWindowsShow() holds;
        // otherwise the mask alone keeps the inside of the ring off the screen.
        if (translucentWindowsShow())
            setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const int w = ScrollCaptureControl::borderWidth;
        // Cuts the inside out, leaving a ring borderWidth wide; since the window is the area grown
        // by borderWidth on each side, the ring lies wholly outside the area.
        setMask(QRegion(rect()).subtracted(QRegion(rect().adjusted(w, w, -w, -w))));
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white); // under the gaps between dashes
        // Drawing on a line half a pen width inside the edge makes the stroke fill the ring
        // exactly.
        const double half = ScrollCaptureControl::borderWidth / 2.0;
        QPen pen(vorlixAccent(), ScrollCaptureControl::borderWidth);
        pen.setDashPattern({3, 2}); // 6 and 4 points at a width of 2
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
    }
};

QRect availableArea(const ScreenInfo& screen)
{
    // Matches the screen by its geometry; with no QScreen matching, the whole screen counts as
    // available.
    for (const QScreen* shown : QGuiApplication::screens())
        if (shown->geometry() == screen.geometry)
            return shown->availableGeometry();
    return screen.geometry;
}

} // namespace

ScrollCaptureControl::ScrollCaptureControl(const Rect& area, const ScreenInfo& screen, HotkeyCenter& hotkeys)
    : m_hotkeys(hotkeys),
      m_frameWindow(std::make_unique<BorderView>()),
      m_panel(std::make_unique<DarkPanel>(panelSize, panelCornerRadius, Qt::X11BypassWindowManagerHint))
{
    const QRect global = globalArea(area, screen);
    m_frameWindow->setGeometry(global.adjusted(-borderWidth, -borderWidth, borderWidth, borderWidth));

    m_label = new QLabel(u"Scorri la pagina, in basso o in alto…"_s);
    m_label->setTextFormat(Qt::PlainText);
    // The count and the hint after it take two lines: one is not enough beside the buttons.
    m_label->setWordWrap(true);
    m_label->setFont(systemFont(12));

    QPushButton* cancelButton = DarkPanel::button(u"Annulla"_s);
    QPushButton* finishButton = DarkPanel::button(u"Fatto"_s);
    connect(cancelButton, &QPushButton::clicked, this, &ScrollCaptureControl::cancel);
    connect(finishButton, &QPushButton::clicked, this, &ScrollCaptureControl::finish);

    auto* row = new QHBoxLayout(m_panel.get());
    row->setContentsMargins(12, 8, 8, 8);
    row->addWidget(m_label, 1);
    row->addWidget(cancelButton);
    row->addWidget(finishButton);

    const QPoint corner = scrollPanelPosition(global, panelSize, panelGap, availableArea(screen));
    m_panel->move(corner);
    // Compared against the frame window, border included, so a panel that touches only the ring
    // also counts as covering.
    m_panelCoversArea = QRect(corner, panelSize).intersects(m_frameWindow->geometry());
}

ScrollCaptureControl::~ScrollCaptureControl() { hide(); }

void ScrollCaptureControl::show()
{
    m_frameWindow->show();
    m_panel->show();
    raise();
    // Registers once per showing; where registration fails m_escape stays empty and the next
    // show() tries again.
    if (!m_escape) {
        const HotkeyCenter::Registration escape =
            m_hotkeys.registerCombo(KeyCombo{KeyCode::escape, {}}, [this] { cancel(); });
        if (escape)
            m_escape = escape.id;
    }
}

void ScrollCaptureControl::hide()
{
    if (m_escape) {
        m_hotkeys.unregister(*m_escape);
        m_escape.reset();
    }
    m_panel->hide();
    m_frameWindow->hide();
}

void ScrollCaptureControl::raise()
{
    m_frameWindow->raise();
    m_panel->raise();
}

void ScrollCaptureControl::update(int rows, double pixelsPerPoint)
{
    m_label->setText(scrollCountText(rows, pixelsPerPoint));
}

QString ScrollCaptureControl::countText() const { return m_label->text(); }

void ScrollCaptureControl::finish() { setFinished(false); }

void ScrollCaptureControl::cancel() { setFinished(true); }

void ScrollCaptureControl::setFinished(bool cancelled)
{
    const bool first = !m_isFinished;
    m_isFinished = true;
    // Cancelling is sticky: Fatto after Annulla stays cancelled, and Annulla after Fatto marks it
    // cancelled without a second signal.
    m_isCancelled = m_isCancelled || cancelled;
    if (first)
        emit finished();
}

QPoint scrollPanelPosition(const QRect& area, QSize panel, int gap, const QRect& available)
{
    const int availableRight = available.x() + available.width();
    const int availableBottom = available.y() + available.height();
    const auto within = [&](int x, int y) {
        // std::max keeps clamp's lower bound at most its upper one when the panel is wider or
        // taller than the available area; the panel then sits at its top-left corner.
        return QPoint(std::clamp(x, available.x(), std::max(available.x(), availableRight - panel.width())),
                      std::clamp(y, available.y(), std::max(available.y(), availableBottom - panel.height())));
    };
    // QRect's right() and bottom() are one short of the edge.
    const int areaRight = area.x() + area.width();
    const int areaBottom = area.y() + area.height();
    const int centred = area.x() + (area.width() - panel.width()) / 2;
    const int below = areaBottom + gap;
    // With area (100, 100) sized 400 × 300, panel 360 × 44, gap 12 and a 1920 × 1080 screen:
    // centred = 120, below = 412, and 456 ≤ 1080, so (120, 412).
    if (below + panel.height() <= availableBottom)
        return within(centred, below);
    const int above = area.y() - gap - panel.height();
    if (above >= available.y())
        return within(centred, above);
    // An area of (almost) the screen's whole height: beside it, level with its bottom edge.
    const int level = areaBottom - panel.height();
    if (areaRight + gap + panel.width() <= availableRight)
        return within(areaRight + gap, level);
    if (area.x() - gap - panel.width() >= available.x())
        return within(area.x() - gap - panel.width(), level);
    // With no room anywhere, `above` lies off the top and within() pulls it down to the available
    // top, over the area.
    return within(centred, above);
}

QString scrollCountText(int rows, double pixelsPerPoint)
{
    // A ratio of zero or less gives 0; a NaN or infinite quotient is caught just below, and
    // negative rows clamp to 0. 1001 rows at 2.0 give 500 points.
    double points = pixelsPerPoint > 0 ? std::floor(rows / pixelsPerPoint) : 0;
    if (!std::isfinite(points))
        points = 0;
    points = std::clamp(points, 0.0, double(std::numeric_limits<int>::max()));
    return u"Raccolti "_s + QString::number(static_cast<int>(points)) + u" punti in altezza · scorri, poi Fatto"_s;
}

QRect globalArea(const Rect& area, const ScreenInfo& screen)
{
    // Rounds the minimums down and the maximums up, so 10.4 to 20.2 becomes 10 to 21, width 11;
    // the points are then taken as logical pixels from the screen's origin.
    const int left = static_cast<int>(std::floor(area.minX()));
    const int top = static_cast<int>(std::floor(area.minY()));
    const int right = static_cast<int>(std::ceil(area.maxX()));
    const int bottom = static_cast<int>(std::ceil(area.maxY()));
    return QRect(screen.geometry.x() + left, screen.geometry.y() + top, right - left, bottom - top);
}

} // namespace vorlix
