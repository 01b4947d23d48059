#include "app/shell/pins/PinWindowController.h"

#include "app/support/Pasteboard.h"
#include "app/support/Picture.h"
#include "app/support/SystemFont.h"
#include "platform/FloatingWindow.h"
#include "platform/WindowSystem.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

constexpr Qt::WindowFlags floatingFlags = Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
// A floating panel: a title and a close button, and resizable, but neither maximised nor
// minimised.
constexpr Qt::WindowFlags panelFlags =
    floatingFlags | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
constexpr std::array opacityPercents{100, 80, 60, 40, 20};

// A Wayland compositor blends no opacity a program asks for: there a pin stays opaque.
bool takesOpacity() { return windowSystem() != WindowSystem::wayland; }

void setPinOpacity(QWidget& window, double opacity)
{
    if (takesOpacity())
        window.setWindowOpacity(opacity);
}

// The size closest to `size` with the proportions of `aspect`, following the side the
// user changed more since `previous`. Off by a pixel counts as kept: sizes are whole
// pixels.
QSize keepingAspect(QSize size, QSize previous, QSizeF aspect)
{
    if (size.isEmpty() || aspect.isEmpty())
        return size;
    const double ratio = aspect.width() / aspect.height();
    const double heightForWidth = size.width() / ratio;
    const double widthForHeight = size.height() * ratio;
    if (std::abs(size.height() - heightForWidth) <= 1.0 || std::abs(size.width() - widthForHeight) <= 1.0)
        return size;
    const bool heightChangedMore =
        !previous.isEmpty() && std::abs(size.height() - previous.height()) / double(previous.height()) >
                                   std::abs(size.width() - previous.width()) / double(previous.width());
    if (heightChangedMore)
        return {std::max(1, int(std::lround(widthForHeight))), size.height()};
    return {size.width(), std::max(1, int(std::lround(heightForWidth)))};
}

// Gives a window back the sizes it may take once the compositor has shown it.
class SizeRelease : public QObject {
public:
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
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                m_window.setMinimumSize(m_minimum);
                m_window.setMaximumSize(m_maximum);
                deleteLater();
            });
        }
        return false;
    }

private:
    QWidget& m_window;
    QSize m_minimum;
    QSize m_maximum;
};

void showFloating(QWidget& window)
{
    window.winId();
    showOnAllDesktops(*window.windowHandle());
    // A tiling compositor (sway) floats only a window that keeps one size or belongs to
    // another: under Wayland the window keeps the size it opens at until it shows, floating
    // at it, and may be resized from then on. A window manager of X11 floats a tool window.
    if (windowSystem() == WindowSystem::wayland && window.minimumSize() != window.maximumSize()) {
        new SizeRelease(window, window.minimumSize(), window.maximumSize());
        window.setFixedSize(window.size());
    }
    window.show();
}

// The image, scaled to fill the view; the window keeps the view's proportions.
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
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), m_image);
    }

    void contextMenuEvent(QContextMenuEvent* event) override { m_showMenu(event->globalPos()); }

private:
    const QImage& m_image;
    std::function<void(QPoint)> m_showMenu;
};

// A label that gives way first: it shrinks to nothing and elides its text in the middle.
class ElidedLabel : public QWidget {
public:
    explicit ElidedLabel(const QString& text) : m_text(text)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    QSize sizeHint() const override { return fontMetrics().size(Qt::TextSingleLine, m_text); }
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(m_text, Qt::ElideMiddle, width()));
    }

private:
    QString m_text;
};

QToolButton* barButton(Picture picture, const QString& name, const QString& toolTip, std::function<void()> action)
{
    auto* button = new QToolButton;
    button->setIcon(pictureIcon(picture, 16));
    button->setAccessibleName(name);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    QObject::connect(button, &QToolButton::clicked, button, std::move(action));
    return button;
}

} // namespace

class PinWindow : public QWidget {
public:
    PinWindow(PinWindowController& controller, QSize aspect)
        : QWidget(nullptr, panelFlags), m_controller(controller), m_aspect(aspect)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        m_keepAspect.setSingleShot(true);
        m_keepAspect.setInterval(0);
        connect(&m_keepAspect, &QTimer::timeout, this, [this] { keepAspect(); });
    }

    void applyAspectHint()
    {
        if (QWindow* handle = windowHandle())
            keepAspectRatio(*handle, m_aspect);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        QWidget::closeEvent(event);
        if (event->isAccepted())
            m_controller.windowWillClose();
    }

    // A window manager that offers maximising a resizable window whatever it asks (openbox
    // does) finds the pin back at its size: a maximised pin would lose its proportions.
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() != QEvent::WindowStateChange || !isEnlarged())
            return;
        m_keepAspect.stop();
        if (!m_restoring) {
            m_restoring = m_normalSize;
            QTimer::singleShot(restoreTimeout, this, [this] { m_restoring.reset(); });
        }
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~enlarged);
            if (m_restoring)
                resize(*m_restoring);
        });
    }

    // A new size is set right once the events that came with it are handled: a maximised
    // window's size and state come one after the other, in either order. The sizes a
    // maximise passes through on its way back are left as they come.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (m_restoring) {
            if (event->size() == *m_restoring)
                m_restoring.reset();
            return;
        }
        if (!m_keepAspect.isActive())
            m_resizedFrom = event->oldSize();
        m_keepAspect.start();
    }

private:
    static constexpr Qt::WindowStates enlarged = Qt::WindowMaximized | Qt::WindowFullScreen;
    static constexpr int restoreTimeout = 1000;

    bool isEnlarged() const { return windowState() & enlarged; }

    void keepAspect()
    {
        if (isEnlarged())
            return;
        const QSize kept = keepingAspect(size(), m_resizedFrom, QSizeF(m_aspect));
        if (kept == size()) {
            m_normalSize = kept;
            return;
        }
        resize(kept);
        applyAspectHint();
    }

    PinWindowController& m_controller;
    QSize m_aspect;
    QTimer m_keepAspect;
    QSize m_resizedFrom;
    // The last size the pin settled at, and the one it is returning to from a maximise.
    QSize m_normalSize;
    std::optional<QSize> m_restoring;
};

class PinLockBar : public QWidget {
public:
    explicit PinLockBar(std::function<void(QPoint)> moved)
        : QWidget(nullptr, floatingFlags | Qt::FramelessWindowHint), m_moved(std::move(moved))
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAutoFillBackground(true);
    }

protected:
    // The bar is moved by its background; the pin follows it.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && windowHandle())
            windowHandle()->startSystemMove();
    }

    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        m_moved(pos());
    }

private:
    std::function<void(QPoint)> m_moved;
};

PinWindowController::PinWindowController(const QImage& image, double pixelsPerPoint, const QString& title)
    : m_image(image),
      m_title(title),
      m_pixelsPerPoint(std::isfinite(pixelsPerPoint) && pixelsPerPoint > 0 ? pixelsPerPoint : 1.0)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(), fallbackArea);
    QRect placed(QPoint(), openingSize(m_image.size(), m_pixelsPerPoint, area.size()));
    placed.moveCenter(area.center());

    m_window = std::make_unique<PinWindow>(*this, m_image.size());
    // "[*]" in a title would be taken for the modification mark; doubled it shows as written.
    m_window->setWindowTitle(QString(title).replace(u"[*]"_s, u"[*][*]"_s));
    m_window->setGeometry(placed);
    auto* layout = new QHBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PinImageView(m_image, [this](QPoint at) { m_menu->popup(at); }));
    m_menu = makeMenu();
}

PinWindowController::~PinWindowController()
{
    if (m_lockBar)
        delete m_lockBar.data();
}

void PinWindowController::show()
{
    showFloating(*m_window);
    m_window->applyAspectHint();
}

QSize PinWindowController::openingSize(QSize pixels, double pixelsPerPoint, QSize area)
{
    const double width = pixels.width() / pixelsPerPoint;
    const double height = pixels.height() / pixelsPerPoint;
    if (width <= 0 || height <= 0)
        return {1, 1};
    const double scale =
        std::min({1.0, largestAreaFraction * area.width() / width, largestAreaFraction * area.height() / height});
    return {std::max(1, int(std::lround(width * scale))), std::max(1, int(std::lround(height * scale)))};
}

QWidget* PinWindowController::window() const { return m_window.get(); }

QWidget* PinWindowController::lockBar() const { return m_lockBar.data(); }

QMenu* PinWindowController::menu() const { return m_menu.get(); }

bool PinWindowController::isTransparentToClicks() const
{
    return m_window->windowFlags().testFlag(Qt::WindowTransparentForInput);
}

void PinWindowController::setOpacity(int percent) { setPinOpacity(*m_window, percent / 100.0); }

void PinWindowController::lockClicked()
{
    if (isTransparentToClicks())
        return;
    setTransparentToClicks(true);
    if (m_window->windowOpacity() == 1.0)
        setPinOpacity(*m_window, transparentOpacity);
    showLockBar();
}

void PinWindowController::unlock()
{
    if (!isTransparentToClicks())
        return;
    setTransparentToClicks(false);
    setPinOpacity(*m_window, 1.0);
    hideLockBar();
}

void PinWindowController::copyImage()
{
    Pasteboard::copyImage(m_image, m_pixelsPerPoint, u"Immagine copiata"_s, nullptr);
}

void PinWindowController::closeWindow() { m_window->close(); }

void PinWindowController::windowWillClose()
{
    hideLockBar();
    emit windowClosed();
}

// The window keeps its place and stays mapped; only its input changes.
void PinWindowController::setTransparentToClicks(bool transparent)
{
    Qt::WindowFlags flags = m_window->windowFlags();
    flags.setFlag(Qt::WindowTransparentForInput, transparent);
    m_window->overrideWindowFlags(flags);
    if (QWindow* handle = m_window->windowHandle())
        handle->setFlags(flags);
}

void PinWindowController::showLockBar()
{
    const QRect frame = m_window->frameGeometry();
    const int height = std::max(frame.height() - m_window->geometry().height(), smallestLockBarHeight);
    QPointer<PinWindowController> self = this;
    auto* bar = new PinLockBar([self](QPoint topLeft) {
        if (self)
            self->m_window->move(topLeft);
    });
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
    auto* label = new ElidedLabel(m_title + u" · trasparente ai clic"_s);
    label->setFont(systemFont(11, QFont::Medium));
    row->addWidget(label, 1);

    showFloating(*bar);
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
    m_lockBar = nullptr;
}

std::unique_ptr<QMenu> PinWindowController::makeMenu()
{
    auto menu = std::make_unique<QMenu>();
    menu->setToolTipsVisible(true);
    QMenu* opacity = menu->addMenu(u"Opacità"_s);
    for (const int percent : opacityPercents)
        opacity->addAction(u"%1%"_s.arg(percent), this, [this, percent] { setOpacity(percent); });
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
