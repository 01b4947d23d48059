/*
 * Shows one copy notice at a time. `show` closes the previous notice through the file-wide `shown`
 * pointer, then builds a `Notice` and presents it. A `Notice` lays out a check mark and a label
 * and fixes its size, is placed by `placement` over `anchorRect`, fades in where `fades` allows,
 * and starts a single-shot hold timer whose timeout begins the fade-out that ends in `closeNow`.
 * While it lives it watches its window's moves and resizes to follow it. `shown` is cleared only
 * by the notice that still holds it, so an older notice that is fading out never clears a newer
 * one.
 */
#include "app/support/CopyNotice.h"

#include "platform/Compositing.h"
#include "platform/WindowSystem.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace vorlix::CopyNotice {

namespace {

constexpr QColor pillColor{0, 0, 0, 204}; // black at 0.8
// The pill where nothing shows through it: as black at 0.8 looks over a light window.
constexpr QColor opaquePillColor{51, 51, 51};
constexpr int checkSize = 16;

// A Wayland compositor blends no opacity a program asks for: there the notice shows and
// goes without fading.
bool fades() { return windowSystem() != WindowSystem::wayland; }

// A white disc with a check mark cut out of it, so the pill shows through the mark.
class CheckMark : public QWidget {
public:
    // A fixed square, so the layout gives the mark exactly `checkSize` pixels on each side.
    explicit CheckMark(QWidget* parent) : QWidget(parent) { setFixedSize(checkSize, checkSize); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so the antialiased edge of the disc stays inside the widget: a
        // 16-pixel widget gives a 15-pixel disc starting at 0.5.
        const QRectF disc = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath circle;
        circle.addEllipse(disc);
        // Maps fractions of the disc to points, so the mark scales with `checkSize`; for example
        // (0.28, 0.52) on the 15-pixel disc gives (4.7, 8.3).
        const auto at = [&](double x, double y) {
            return QPointF(disc.left() + x * disc.width(), disc.top() + y * disc.height());
        };
        QPainterPath check(at(0.28, 0.52));
        check.lineTo(at(0.44, 0.68));
        check.lineTo(at(0.73, 0.35));
        QPainterPathStroker stroker;
        // The stroke is 13 % of the disc's width, about 1.95 pixels at 15; round caps and joins
        // give the cut-out mark soft ends.
        stroker.setWidth(disc.width() * 0.13);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        painter.fillPath(circle.subtracted(stroker.createStroke(check)), Qt::white);
    }
};

// The rectangle the notice is centred on: the top-level window's frame including its title bar;
// else the work area of the screen under the pointer, then of the primary screen, then an empty
// rectangle.
QRect anchorRect(QWidget* window)
{
    if (window)
        return window->window()->frameGeometry();
    if (const QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen->availableGeometry();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return {};
}

class Notice : public QWidget {
public:
    // Parented to the top-level window, so it is deleted with that window. Whether the corners
    // show through is decided once, here.
    Notice(const QString& text, QWidget* window)
        : QWidget(window ? window->window() : nullptr, Qt::ToolTip | Qt::FramelessWindowHint |
                                                           Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                                                           Qt::WindowTransparentForInput),
          m_window(window ? window->window() : nullptr),
          m_seeThrough(translucentWindowsShow())
    {
        if (m_seeThrough)
            setAttribute(Qt::WA_TranslucentBackground);
        // It neither activates on show nor takes clicks, so the program under it keeps the
        // keyboard and the pointer.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(text);
        setWindowTitle(text);

        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(14, 8, 16, 8);
        layout->setSpacing(7);
        layout->addWidget(new CheckMark(this), 0, Qt::AlignVCenter);
        auto* label = new QLabel(text, this);
        QFont font = label->font();
        font.setPixelSize(13); // points of the interface are logical pixels
        font.setWeight(QFont::Medium);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(palette);
        layout->addWidget(label, 0, Qt::AlignVCenter);
        // Size the widget to its layout once, then freeze it: `placement`, the mask and `pill` all
        // rely on this size.
        adjustSize();
        setFixedSize(size());
        // Where nothing would show through its corners, the window is the pill itself.
        if (!m_seeThrough)
            setMask(QRegion(pill().toFillPolygon().toPolygon()));

        m_holdTimer.setSingleShot(true);
        // A coarse timer may fire up to 5 % early: the notice must stay its whole time.
        m_holdTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_holdTimer, &QTimer::timeout, this, [this] { beginFadeOut(); });
        if (m_window)
            m_window->installEventFilter(this);
    }

    // It is moved before `show` so it never appears elsewhere, and its opacity is set to 0 before
    // `show` so it does not flash at full strength. The hold runs from the show, so with fading
    // the notice is out after about 120 + 1380 + 250 ms, 1750 ms in all.
    void present()
    {
        move(placement(size(), anchorRect(m_window)));
        if (fades())
            setWindowOpacity(0);
        show();
        if (fades())
            animateOpacity(1, fadeIn);
        m_holdTimer.start(hold);
    }

    // Stops the timer so a pending timeout cannot start a fade on a closing notice. Deletion is
    // deferred, because this can run from a signal of the notice's own animation.
    void closeNow()
    {
        m_holdTimer.stop();
        if (m_window)
            m_window->removeEventFilter(this);
        hide();
        deleteLater();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Opaque: the mask already cuts the window to the pill, so filling the whole rectangle is
        // enough.
        if (!m_seeThrough) {
            painter.fillRect(rect(), opaquePillColor);
            return;
        }
        painter.setRenderHint(QPainter::Antialiasing);
        // Source mode clears the corners to fully transparent before the pill is blended over
        // them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.fillPath(pill(), pillColor);
    }

    // Returns false, so the watched window still gets every event.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            move(placement(size(), anchorRect(m_window)));
        return false;
    }

private:
    QPainterPath pill() const
    {
        // A radius of half the height makes the ends semicircles: a 32-pixel-high notice gets
        // radius 16.
        const double radius = height() / 2.0;
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), radius, radius);
        return path;
    }

    // Any running fade is stopped first so two animations never drive the opacity together. The
    // start value is left to the current opacity, and the animation deletes itself when it stops,
    // which nulls `m_fade`.
    void animateOpacity(double target, std::chrono::milliseconds duration)
    {
        if (m_fade)
            m_fade->stop();
        m_fade = new QPropertyAnimation(this, "windowOpacity", this);
        m_fade->setDuration(static_cast<int>(duration.count()));
        m_fade->setEndValue(target);
        m_fade->start(QAbstractAnimation::DeleteWhenStopped);
    }

    void beginFadeOut();

    QPointer<QWidget> m_window;
    // Whether its corners show what lies under it; otherwise the window is cut to the pill.
    const bool m_seeThrough;
    QTimer m_holdTimer;
    QPointer<QPropertyAnimation> m_fade;
};

// The notice on screen, or null once it has closed or been deleted.
QPointer<Notice> shown;

void dismiss()
{
    if (Notice* notice = shown.data()) {
        // Cleared before `closeNow`, so the notice's own close handler does not see itself still
        // in the slot.
        shown = nullptr;
        notice->closeNow();
    }
}

void Notice::beginFadeOut()
{
    const auto close = [this] {
        // A newer notice may have taken the slot meanwhile; it stays.
        if (shown == this)
            shown = nullptr;
        closeNow();
    };
    if (!fades()) {
        close();
        return;
    }
    animateOpacity(0, fadeOut);
    // Connected after `start`, which is still safe for the handler because the animation runs
    // through the event loop and cannot finish before this line.
    QObject::connect(m_fade, &QAbstractAnimation::finished, this, close);
}

} // namespace

void show(const QString& text, QWidget* window)
{
    dismiss();
    auto* notice = new Notice(text, window);
    shown = notice;
    notice->present();
}

// Example: an anchor at (100, 200) sized 800×600 with a 200×40 notice gives midX 500 and bottom
// 800, so the corner is (400, 724). `lround` rounds halves away from zero for odd widths.
QPoint placement(QSize size, const QRect& anchor)
{
    const double midX = anchor.x() + anchor.width() / 2.0;
    const int bottom = anchor.y() + anchor.height();
    return {static_cast<int>(std::lround(midX - size.width() / 2.0)), bottom - bottomDistance - size.height()};
}

QWidget* current() { return shown.data(); }

} // namespace vorlix::CopyNotice
