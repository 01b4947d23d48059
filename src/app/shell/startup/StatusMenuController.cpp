#include "app/shell/startup/StatusMenuController.h"

#include "app/shell/update/UpdateChecker.h"
#include "app/support/AppConfig.h"
#include "app/support/Icons.h"
#include "platform/TrayClickPlace.h"
#include "platform/TrayColors.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QIconEngine>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// The icon with a red dot 7/22 of its size across, near its top right corner.
class BadgedIconEngine : public QIconEngine {
public:
    explicit BadgedIconEngine(QIcon icon) : m_icon(std::move(icon)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        m_icon.paint(painter, rect, Qt::AlignCenter, mode, state);
        const qreal unit = rect.width() / 22.0;
        const QRectF dot(rect.right() + 1 - 3 * unit - 7 * unit, rect.top() + 3 * unit, 7 * unit, 7 * unit);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(255, 59, 48));
        painter->drawEllipse(dot);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap image(size);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return image;
    }

    QIconEngine* clone() const override { return new BadgedIconEngine(m_icon); }

private:
    QIcon m_icon;
};

} // namespace

StatusMenuController::StatusMenuController(Settings& settings, UpdateChecker& updates, MenuHost& host, QObject* parent)
    : QObject(parent),
      m_updates(updates),
      m_trayColors(new TrayColors(this)),
      m_content(settings, host),
      m_statusItem(std::make_unique<QSystemTrayIcon>())
{
    connect(&updates, &UpdateChecker::statusChanged, this, &StatusMenuController::refreshUpdateBadge);
    connect(m_trayColors, &TrayColors::changed, this, &StatusMenuController::refreshIcon);
    refreshUpdateBadge();
    m_statusItem->setContextMenu(&m_content.menu()); // rebuilt by the menu itself as it opens
    // The tray opens the menu for the right button only; the left one opens it too, where
    // the person points: at the icon.
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger)
            return;
        if (!m_trayClicks)
            return popUp(m_pointer.position());
        m_trayClicks->lastClick([this](std::optional<QPoint> at) { popUp(at.value_or(m_pointer.position())); });
    });
    rebuild();
    // Under X11 an icon shown before any tray runs appears when one starts; elsewhere Qt
    // has no tray to wait for (it would fall back on X11's, and say so on the terminal):
    // the icon shows only where a tray takes it now.
    if (windowSystem() == WindowSystem::x11 || QSystemTrayIcon::isSystemTrayAvailable())
        m_statusItem->show();
    // XWayland knows nothing of a click on a Wayland desktop's tray; the tray tells the icon
    // where it was, once the icon is there.
    if (isXWayland())
        m_trayClicks = new TrayClickPlace(this);
}

StatusMenuController::~StatusMenuController()
{
    // The icon goes first: it still refers to the menu.
    m_statusItem.reset();
}

void StatusMenuController::rebuild() { m_content.rebuild(); }

void StatusMenuController::popUp(QPoint at)
{
    QMenu& menu = m_content.menu();
    if (windowSystem() == WindowSystem::wayland) {
        // A Wayland compositor places a menu of no window of ours as it places windows: one of
        // a size of its own, without a frame, floats over the others (sway tiles the rest).
        if (!menu.windowFlags().testFlag(Qt::FramelessWindowHint))
            menu.setWindowFlag(Qt::FramelessWindowHint);
        m_content.rebuild();
        menu.setFixedSize(menu.sizeHint());
    }
    menu.popup(at);
}

void StatusMenuController::refreshUpdateBadge()
{
    m_badgeShown = m_updates.status().isUpdateAvailable();
    refreshIcon();
    m_statusItem->setToolTip(m_badgeShown ? AppConfig::name() + u": è disponibile una versione nuova"_s
                                          : Icons::menuBarIconDescription());
}

void StatusMenuController::refreshIcon()
{
    // A tray that tells its colour gets the template in it; any other panel may be dark or
    // light, whatever the desktop's palette says, and gets the icon on its own ground.
    const std::optional<QColor> trayInk = m_trayColors->foreground();
    const QIcon icon = trayInk ? Icons::menuBarIcon(*trayInk) : Icons::applicationIcon();
    m_statusItem->setIcon(m_badgeShown ? QIcon(new BadgedIconEngine(icon)) : icon);
}

} // namespace vorlix
