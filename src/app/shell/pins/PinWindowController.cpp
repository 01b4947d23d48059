/*
 * Builds a pin's window around an image view and a context menu, sized from the picture's size and
 * the primary screen, and shows it floating on every desktop. The view reads the controller's
 * image by reference, so showWhenMade or setImage only store the image and ask for a repaint; a
 * picture made in the background may also bring a whole drawing that copyImage draws again.
 * Locking turns the window's input off, dims a fully opaque pin and opens a separate lock bar over
 * the title strip whose moves drag the pin along; unlocking undoes all three. Closing the window
 * runs windowWillClose through PinWindow, which drops the bar and emits windowClosed.
 */
#include "app/shell/pins/PinWindowController.h"

#include "app/shell/pins/PinLockBar.h"
#include "app/shell/pins/PinWindow.h"
#include "app/support/Beeper.h"
#include "app/support/ElidedLabel.h"
#include "app/support/Pasteboard.h"
#include "app/support/Picture.h"
#include "app/support/SystemFont.h"
#include "app/support/TextPill.h"
#include "platform/FloatingWindow.h"
#include "platform/WindowSystem.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// The Opacity submenu offers these in this order; each entry calls setOpacity with its number.
constexpr std::array opacityPercents{100, 80, 60, 40, 20};

// A Wayland compositor blends no opacity a program asks for: there a pin stays opaque.
bool takesOpacity() { return windowSystem() != WindowSystem::wayland; }

// Under Wayland this does nothing, so the window keeps whatever opacity it had and the lock and
// unlock changes to it have no effect there.
void setPinOpacity(QWidget& window, double opacity)
{
    if (takesOpacity())
        window.setWindowOpacity(opacity);
}

// Gives a window back the sizes it may take once the compositor has shown it.
class SizeRelease : public QObject {
public:
    // Parented to the window, so it goes with it. The window must already have its native handle,
    // which showFloating makes before creating this.
    SizeRelease(QWidget& window, QSize minimum, QSize maximum)
        : QObject(&window), m_window(window), m_minimum(minimum), m_maximum(maximum)
    {
        window.windowHandle()->installEventFilter(this);
    }

protected:
    // Qt paints and hands over the window's first picture while it handles its first
    // exposure: what comes after it reaches the compositor once the window is placed.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && m_window.windowHandle()->isExposed()) {
            // Removed at the first exposure, so later exposures cannot queue a second release.
            watched->removeEventFilter(this);
            // The zero timer lets the current exposure, and the first frame painted during it,
            // finish before the limits change.
            QTimer::singleShot(0, this, [this] {
                m_window.setMinimumSize(m_minimum);
                m_window.setMaximumSize(m_maximum);
                deleteLater();
            });
        }
        // The exposure is never swallowed: the window still handles it.
        return false;
    }

private:
    QWidget& m_window;
    QSize m_minimum;
    QSize m_maximum;
};

void showFloating(QWidget& window)
{
    // Creates the native window, so windowHandle() is non-null for the calls below and for
    // SizeRelease.
    window.winId();
    showOnAllDesktops(*window.windowHandle());
    // A tiling compositor (sway) floats only a window that keeps one size or belongs to
    // another: under Wayland the window keeps the size it opens at until it shows, floating
    // at it, and may be resized from then on. A window manager of X11 floats a tool window.
    if (windowSystem() == WindowSystem::wayland && window.minimumSize() != window.maximumSize()) {
        // setFixedSize sets both limits to the current size, so the limits the window had are
        // handed to SizeRelease first. A window whose limits already match is fixed and needs no
        // release.
        new SizeRelease(window, window.minimumSize(), window.maximumSize());
        window.setFixedSize(window.size());
    }
    window.show();
}

} // namespace

// The image, scaled to fill the view; the window keeps the view's proportions. Until the
// image is given, a word that it is being made.
class PinImageView : public QWidget {
public:
    PinImageView(const QImage& image, std::function<void(QPoint)> showMenu)
        : m_image(image), m_showMenu(std::move(showMenu))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A null image means no picture has been given yet; the pill is centred in the view.
        if (m_image.isNull()) {
            const TextPill pill = TextPill::make(u"Preparazione dell'immagine…"_s, systemFont(11, QFont::DemiBold),
                                                 Qt::white, QSizeF(5, 2.5), QColor(0, 0, 0, 191), 4);
            pill.draw(painter, QPointF((width() - pill.size.width()) / 2, (height() - pill.size.height()) / 2));
            return;
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Stretched to the view's rectangle; the proportions come from the window keeping its
        // aspect, not from this drawing.
        painter.drawImage(QRectF(rect()), m_image);
    }

    void contextMenuEvent(QContextMenuEvent* event) override { m_showMenu(event->globalPos()); }

private:
    // A reference to the controller's image. The controller declares its image before its window,
    // so the image outlives the window and this view inside it.
    const QImage& m_image;
    std::function<void(QPoint)> m_showMenu;
};

namespace {

QToolButton* barButton(Picture picture, const QString& name, const QString& toolTip, std::function<void()> action)
{
    auto* button = new QToolButton;
    button->setIcon(pictureIcon(picture, 16));
    button->setAccessibleName(name);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    // No focus, so a click on a button does not try to take the focus from other programs.
    button->setFocusPolicy(Qt::NoFocus);
    QObject::connect(button, &QToolButton::clicked, button, std::move(action));
    return button;
}

} // namespace

PinWindowController::PinWindowController(QSize pixelSize, double pixelsPerPoint, const QString& title,
                                         Pasteboard::Clipboard& clipboard)
    : m_title(title),
      m_pixelsPerPoint(std::isfinite(pixelsPerPoint) && pixelsPerPoint > 0 ? pixelsPerPoint : 1.0),
      m_clipboard(clipboard)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen the pin is centred in a 1200 by 800 area at the origin.
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(), fallbackArea);
    QRect placed(QPoint(), openingSize(pixelSize, m_pixelsPerPoint, area.size()));
    placed.moveCenter(area.center());

    // The picture's pixel size is the proportion the window keeps; an accepted close runs
    // windowWillClose.
    m_window = std::make_unique<PinWindow>([this] { windowWillClose(); }, pixelSize);
    // "[*]" in a title would be taken for the modification mark; doubled it shows as written.
    m_window->setWindowTitle(QString(title).replace(u"[*]"_s, u"[*][*]"_s));
    m_window->setGeometry(placed);
    auto* layout = new QHBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The menu is made just below; it is only used once a context-menu event comes, after
    // construction.
    m_view = new PinImageView(m_image, [this](QPoint at) { m_menu->popup(at); });
    layout->addWidget(m_view);
    m_menu = makeMenu();
}

void PinWindowController::setImage(const QImage& image)
{
    m_image = image;
    // The view holds a reference to m_image, so a repaint is all it needs.
    m_view->update();
}

void PinWindowController::showWhenMade(QFuture<std::optional<PinnedPicture>> picture)
{
    // A child of the pin: a pin closed before its picture is made hears nothing of it.
    auto* watcher = new QFutureWatcher<std::optional<PinnedPicture>>(this);
    // The watcher is a child of this controller, so it is destroyed with it and the connection
    // goes with it.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const std::optional<PinnedPicture> made = watcher->future().result();
        // deleteLater, because this runs inside the watcher's own signal.
        watcher->deleteLater();
        if (!made) {
            Beeper::beep();
            closeWindow();
            return;
        }
        // Kept so that copyImage can draw the whole document again rather than copy the reduced
        // image shown.
        m_whole = made->whole;
        setImage(made->shown);
    });
    watcher->setFuture(std::move(picture));
}

PinWindowController::~PinWindowController()
{
    // The bar is a top-level window with no parent, so nothing else deletes it; the QPointer is
    // null if it has already gone.
    if (m_lockBar)
        delete m_lockBar.data();
}

void PinWindowController::show()
{
    showFloating(*m_window);
    // Applied after showing, when the window surely has its handle.
    m_window->applyAspectHint();
}

QSize PinWindowController::openingSize(QSize pixels, double pixelsPerPoint, QSize area)
{
    // Example: 3000 by 2000 pixels at 2 pixels per point is 1500 by 1000 points; on a 1920 by 1080
    // area the factors are 0.768 and 0.648, so the pin opens at 972 by 648.
    const double width = pixels.width() / pixelsPerPoint;
    const double height = pixels.height() / pixelsPerPoint;
    // A picture with no width or height opens at 1 by 1.
    if (width <= 0 || height <= 0)
        return {1, 1};
    // Capped at 1.0, so a small picture keeps its own size and is never enlarged.
    const double scale =
        std::min({1.0, largestAreaFraction * area.width() / width, largestAreaFraction * area.height() / height});
    // Rounded, and at least one point on each side.
    return {std::max(1, int(std::lround(width * scale))), std::max(1, int(std::lround(height * scale)))};
}

QWidget* PinWindowController::window() const { return m_window.get(); }

QWidget* PinWindowController::lockBar() const { return m_lockBar.data(); }

QMenu* PinWindowController::menu() const { return m_menu.get(); }

bool PinWindowController::isTransparentToClicks() const
{
    // Read from the window flags that setTransparentToClicks sets.
    return m_window->windowFlags().testFlag(Qt::WindowTransparentForInput);
}

// Example: 60 becomes 0.6. The lock state stays as it is.
void PinWindowController::setOpacity(int percent) { setPinOpacity(*m_window, percent / 100.0); }

void PinWindowController::lockClicked()
{
    // A second lock does nothing, so the bar is never shown twice.
    if (isTransparentToClicks())
        return;
    setTransparentToClicks(true);
    // Only a fully opaque pin is dimmed; an opacity chosen from the menu, such as 40 %, is kept.
    if (m_window->windowOpacity() == 1.0)
        setPinOpacity(*m_window, transparentOpacity);
    showLockBar();
}

void PinWindowController::unlock()
{
    if (!isTransparentToClicks())
        return;
    setTransparentToClicks(false);
    // Full opacity, whatever was chosen before the lock.
    setPinOpacity(*m_window, 1.0);
    hideLockBar();
}

void PinWindowController::copyImage()
{
    // No picture shown yet: there is nothing to copy.
    if (m_image.isNull()) {
        Beeper::beep();
        return;
    }
    if (!m_whole) {
        // Without a whole drawing, the image shown is copied at the pin's pixels per point.
        m_clipboard.copyImage(m_image, m_pixelsPerPoint, u"Immagine copiata"_s, nullptr);
        return;
    }
    // Draws the whole document again from its images and options; if that yields no picture, the
    // copy beeps instead.
    std::optional<Pasteboard::Picture> picture =
        Pasteboard::drawnPicture(m_whole->document, m_whole->images, m_whole->options);
    if (!picture) {
        Beeper::beep();
        return;
    }
    m_clipboard.copy({std::move(picture), {}}, u"Immagine copiata"_s, nullptr);
}

// If the close is accepted, PinWindow calls windowWillClose.
void PinWindowController::closeWindow() { m_window->close(); }

void PinWindowController::windowWillClose()
{
    // The bar is a window of its own and would otherwise stay on screen after the pin closes.
    hideLockBar();
    emit windowClosed();
}

// The window keeps its place and stays mapped; only its input changes.
void PinWindowController::setTransparentToClicks(bool transparent)
{
    Qt::WindowFlags flags = m_window->windowFlags();
    flags.setFlag(Qt::WindowTransparentForInput, transparent);
    // overrideWindowFlags changes the flags without hiding the window, as setWindowFlags would;
    // the native window then gets them directly when it exists.
    m_window->overrideWindowFlags(flags);
    if (QWindow* handle = m_window->windowHandle())
        handle->setFlags(flags);
}

void PinWindowController::showLockBar()
{
    const QRect frame = m_window->frameGeometry();
    // The frame's extra height is the title bar, but at least 24; example: frame 330 and window
    // 300 give 30, while a window manager that reports no frame gives 24.
    const int height = std::max(frame.height() - m_window->geometry().height(), smallestLockBarHeight);
    // The bar's callbacks check this pointer, because the bar's deletion is deferred and a move or
    // click may still reach it.
    QPointer<PinWindowController> self = this;
    auto* bar = new PinLockBar([self](QPoint topLeft) {
        if (self)
            self->m_window->move(topLeft);
    });
    // Over the frame's top strip, the full width of the frame.
    bar->setGeometry(frame.x(), frame.y(), frame.width(), height);

    auto* row = new QHBoxLayout(bar);
    row->setSpacing(8);
    row->setContentsMargins(8, 0, 8, 0);
    row->addWidget(barButton(Picture::xmarkCircleFill, u"Chiudi"_s, u"Chiudi il leggio"_s, [self] {
        if (self)
            self->closeWindow();
    }));
    row->addWidget(
        barButton(Picture::lockOpenFill, u"Sblocca"_s, u"Sblocca: l'immagine torna a ricevere i clic"_s, [self] {
            if (self)
                self->unlock();
        }));
    // The label gives way first: it shrinks to nothing, cut in the middle.
    auto* label = new ElidedLabel(ElidedLabel::Cut::middle, m_title + u" · trasparente ai clic"_s);
    // An ignored width lets the row squeeze the label to nothing, and its stretch of 1 gives it
    // all the room left by the buttons.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setFont(systemFont(11, QFont::Medium));
    row->addWidget(label, 1);

    showFloating(*bar);
    // Raised so that it lies above the pin; both stay above other windows.
    bar->raise();
    m_lockBar = bar;
}

void PinWindowController::hideLockBar()
{
    if (!m_lockBar)
        return;
    m_lockBar->hide();
    // The bar's own button may be what asked.
    m_lockBar->deleteLater();
    // Cleared at once, so lockBar() returns null and the destructor does not delete the bar a
    // second time.
    m_lockBar = nullptr;
}

std::unique_ptr<QMenu> PinWindowController::makeMenu()
{
    // The menu has no parent; m_menu owns it. Its actions use this controller as context, so they
    // stop when it goes.
    auto menu = std::make_unique<QMenu>();
    menu->setToolTipsVisible(true);
    QMenu* opacity = menu->addMenu(u"Opacità"_s);
    for (const int percent : opacityPercents)
        opacity->addAction(u"%1%"_s.arg(percent), this, [this, percent] { setOpacity(percent); });
    // Under Wayland the submenu is disabled, with the reason as its tooltip.
    if (!takesOpacity()) {
        opacity->menuAction()->setEnabled(false);
        opacity->menuAction()->setToolTip(u"In una sessione Wayland il desktop non rende trasparenti le finestre."_s);
    }
    QAction* lock = menu->addAction(u"Trasparente ai clic"_s, this, [this] { lockClicked(); });
    lock->setToolTip(u"L'immagine resta visibile ma i clic passano alle finestre sotto. La barra in alto resta "
                     u"attiva: da lì si sposta, si sblocca e si chiude."_s);
    menu->addSeparator();
    menu->addAction(u"Copia immagine"_s, this, [this] { copyImage(); });
    menu->addAction(u"Chiudi"_s, this, [this] { closeWindow(); });
    return menu;
}

} // namespace vorlix
