/*
 * Builds the tray menu and draws the thumbnails of recent shots in it. StatusMenu rebuilds the
 * whole menu each time it is about to show, and again when the capture delay or the history switch
 * changes. Each rebuild reads the hot keys and settings once and creates command items through
 * MenuHost. It also asks the host for each recent shot's thumbnail, and a callback swaps the
 * finished picture into the row's icon. ThumbnailIconEngine gives every thumbnail exactly one
 * available size, 54 × 34. ThumbnailMenuStyle looks for that single size to tell thumbnails from
 * other icons, and widens only those items and their menu's picture column.
 */
#include "app/shell/menus/StatusMenu.h"

#include "app/shell/commands/LaunchAtLogin.h"
#include "app/shell/menus/CommandItem.h"
#include "app/shell/menus/MainMenu.h"
#include "app/shell/menus/MenuHost.h"
#include "app/shell/panels/CaptureSizeCheck.h"
#include "app/support/AppConfig.h"
#include "app/support/CaptureSettings.h"
#include "app/support/HistorySettings.h"
#include "app/support/MenuItems.h"
#include "app/support/Pasteboard.h"
#include "app/support/Settings.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIconEngine>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleOptionButton>
#include <QStyleOptionMenuItem>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// Returns the key bound to the action, or nullopt when the configuration has no entry for it. An
// item whose action is unbound shows no key.
std::optional<KeyCombo> bindingOf(const HotkeyConfiguration& hotkeys, HotkeyAction action)
{
    const auto found = hotkeys.bindings.find(action);
    if (found == hotkeys.bindings.end())
        return std::nullopt;
    return found->second;
}

// Whether a picture may be made from the clipboard, as far as is known without waiting on
// its holder; while that is not yet known, the item is offered and the opening finds out.
bool clipboardHoldsImage(Pasteboard::Clipboard& clipboard)
{
    // No answer yet (nullopt) gives true, so the item is enabled. A known offer without an image
    // gives false.
    const std::optional<Pasteboard::Offered> offered = clipboard.offered();
    return !offered || offered->image;
}

// An item not tied to any AppCommand: a heading when disabled, or the About and Esci items, which
// connect their own handlers.
QAction* addPlain(QMenu& menu, const QString& title, bool enabled = true)
{
    QAction* action = menu.addAction(title);
    action->setEnabled(enabled);
    return action;
}

// True only when the icon's list of sizes is exactly one entry equal to thumbnailSize. A null icon
// (empty list) or a themed icon with several sizes gives false; any icon whose only size is 54 ×
// 34 counts, whatever its engine.
bool isThumbnail(const QIcon& icon) { return icon.availableSizes() == QList<QSize>{StatusMenu::thumbnailSize}; }

// A shot's picture centred in 54 × 34, keeping its proportions, with a thin frame; drawn
// again for each device pixel ratio. Its one size is what tells the menu's style apart.
class ThumbnailIconEngine final : public QIconEngine {
public:
    explicit ThumbnailIconEngine(QImage image) : m_image(std::move(image)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        // The empty thumbnail paints nothing, leaving a transparent area of the thumbnail's size.
        if (m_image.isNull())
            return;
        const QSizeF box = QSizeF(StatusMenu::thumbnailSize).scaled(QSizeF(rect.size()), Qt::KeepAspectRatio);
        // Fits the image inside the box without stretching. For a 54 × 34 rect and a 160 × 100
        // image: the box is 54 × 34, scale = min(0.3375, 0.34) = 0.3375, drawn is 54 × 33.75, and
        // the picture is offset 0.125 down to centre it.
        const double scale = std::min(box.width() / m_image.width(), box.height() / m_image.height());
        const QSizeF drawn(m_image.width() * scale, m_image.height() * scale);
        const QRectF target(
            QPointF(rect.x() + (rect.width() - drawn.width()) / 2, rect.y() + (rect.height() - drawn.height()) / 2),
            drawn);
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, m_image);
        painter->setPen(QPen(QGuiApplication::palette().color(QPalette::Mid), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(target.adjusted(0.25, 0.25, -0.25, -0.25));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // A 54 × 34 request at scale 2 gives a 108 × 68 pixmap with device pixel ratio 2. An empty
        // size, or a scale that is zero, negative or NaN (which fails `scale > 0`), gives a null
        // pixmap.
        const QSize logical = actualSize(size, mode, state);
        if (logical.isEmpty() || !(scale > 0))
            return {};
        QPixmap pixmap((QSizeF(logical) * scale).toSize());
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // Painted in logical coordinates; the pixmap's device pixel ratio makes the painter fill
        // all its device pixels.
        paint(&painter, QRect(QPoint(), logical), mode, state);
        return pixmap;
    }

    // The thumbnail's own size, made smaller (never larger) to fit `size`.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        if (size.width() >= StatusMenu::thumbnailSize.width() && size.height() >= StatusMenu::thumbnailSize.height())
            return StatusMenu::thumbnailSize;
        // A 16 × 16 request gives 16 × 10: the width limits, and 16 × 34 / 54 rounds down to 10.
        return StatusMenu::thumbnailSize.scaled(size, Qt::KeepAspectRatio);
    }

    // This single size is what isThumbnail and the style test for.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {StatusMenu::thumbnailSize}; }
    QString key() const override { return QStringLiteral("vorlix-thumbnail"); }
    QIconEngine* clone() const override { return new ThumbnailIconEngine(m_image); }

private:
    QImage m_image;
};

// The tray menu's look with thumbnails: they show at their own 54 × 34 in a picture column
// that wide, every other icon at the style's small icon size. Styles size a menu's
// pictures by one square size, which would show a 54 × 34 thumbnail as a 16 × 10 one.
class ThumbnailMenuStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_SmallIconSize) {
            // A thumbnail item gets 54; any other item, even in a menu that holds thumbnails,
            // falls through to the base size because `menu` stays null when an item option is
            // given.
            const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            // Asked without an item, the menu wants the width of its picture column.
            const auto* menu = item ? nullptr : qobject_cast<const QMenu*>(widget);
            if ((item && isThumbnail(item->icon)) || (menu && holdsThumbnails(*menu)))
                return StatusMenu::thumbnailSize.width();
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    // A tick, and the sunken square under a ticked item's picture, keep their own size in
    // the wide picture column.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        const bool tick = element == PE_IndicatorCheckBox;
        if (option && (tick || element == PE_PanelButtonCommand) && qobject_cast<const QMenu*>(widget)) {
            // In the wide column, a tick keeps the style's indicator width, and a sunken panel
            // becomes a square as tall as the item. For a 54 × 34 option rect, the panel is drawn
            // 34 × 34, centred.
            const int side = tick ? pixelMetric(PM_IndicatorWidth, option, widget) : option->rect.height();
            QRect square(0, 0, side, side);
            square.moveCenter(option->rect.center());
            // A button option is copied as QStyleOptionButton so its button fields reach the base
            // style. Any other option is copied as a plain QStyleOption.
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
                QStyleOptionButton kept = *button;
                kept.rect = square;
                return QProxyStyle::drawPrimitive(element, &kept, painter, widget);
            }
            QStyleOption kept = *option;
            kept.rect = square;
            return QProxyStyle::drawPrimitive(element, &kept, painter, widget);
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    static bool holdsThumbnails(const QMenu& menu)
    {
        const QList<QAction*> actions = menu.actions();
        return std::any_of(actions.begin(), actions.end(), [](const QAction* a) { return isThumbnail(a->icon()); });
    }
};

} // namespace

// m_style is declared before m_menu, so the menu is destroyed first and never draws with a deleted
// style.
StatusMenu::StatusMenu(Settings& settings, MenuHost& host)
    : m_settings(settings), m_host(host), m_style(std::make_unique<ThumbnailMenuStyle>())
{
    m_menu.setStyle(m_style.get());
    // Disabled items say why in their tool tips.
    m_menu.setToolTipsVisible(true);
    answerShownKeys(m_menu);
    // Each opening rebuilds with the current date and time, so "Oggi" and "Ieri" follow the
    // calendar.
    QObject::connect(&m_menu, &QMenu::aboutToShow, &m_menu, [this] { rebuild(); });
    // A tray may read the menu before it opens: the settings it shows are current at once.
    for (const Notification shown : {setting::captureDelayDidChange, setting::historyEnabledDidChange})
        settings.notifications().observe(shown, &m_menu, [this] { rebuild(); });
}

StatusMenu::~StatusMenu() = default;

void StatusMenu::rebuild(const QDateTime& now)
{
    // clear() drops the actions but leaves the submenus, which are children of the menu.
    for (QMenu* submenu : m_menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        submenu->deleteLater();
    m_menu.clear();
    // The hot keys are read once; the item lambda looks up every binding in this copy.
    const HotkeyConfiguration hotkeys = m_settings.get(setting::hotkeys);
    const bool historyEnabled = m_settings.get(setting::historyEnabled);
    // With history off, the host is not asked. The list stays empty, so "Riapri" is disabled and
    // "Cronologia disattivata" shows.
    const std::vector<HistoryEntry> recent =
        historyEnabled ? m_host.recentShots(recentShotCount) : std::vector<HistoryEntry>{};
    const auto item = [&](QMenu& menu, const AppCommand& command, const QString& title = {}) {
        // A command whose row names no hot-key action shows no key. A named action with no binding
        // also shows none.
        const std::optional<HotkeyAction> hotkey = row(command.kind).hotkey;
        QAction* action =
            commandItem(m_host, command, hotkey ? bindingOf(hotkeys, *hotkey) : std::nullopt, &menu, title);
        menu.addAction(action);
        return action;
    };
    const auto submenu = [](QMenu& parent, const QString& title, Picture picture) {
        auto* menu = new QMenu(title, &parent);
        menu->setIcon(menuIcon(picture));
        menu->setToolTipsVisible(true);
        answerShownKeys(*menu);
        return menu;
    };
    using K = AppCommand::Kind;

    // Enabled only while at least one recent shot is listed.
    item(m_menu, K::reopenLastShot)->setEnabled(!recent.empty());
    m_menu.addSeparator();
    item(m_menu, K::captureArea);
    item(m_menu, K::captureFullScreen);
    item(m_menu, K::recognizeText);
    item(m_menu, K::captureAllInOne);

    QMenu* more = submenu(m_menu, u"Altro"_s, Picture::ellipsisCircle);
    item(*more, K::captureRepeatArea)->setEnabled(m_host.hasLastArea());
    const CommandRow& fixedArea = row(K::captureFixedArea);
    QMenu* fixed = submenu(*more, fixedArea.menuTitle(), *fixedArea.picture);
    // Only the last-used size inside this submenu shows the fixed-area hot key.
    fillFixedSizeMenu(*fixed, bindingOf(hotkeys, HotkeyAction::captureFixedArea));
    more->addMenu(fixed);
    item(*more, K::captureActiveWindow);
    item(*more, K::captureWindow);
    // `arg` fills the lowest-numbered %-placeholder in the row's title with the delay setting.
    item(*more, K::captureDelayed, row(K::captureDelayed).menuTitle().arg(m_settings.get(setting::captureDelay)));
    item(*more, K::captureScrolling);
    more->addSeparator();
    item(*more, K::openImageFile);
    item(*more, K::openFromClipboard)->setEnabled(clipboardHoldsImage(m_host.clipboard()));
    item(*more, K::openProject);
    m_menu.addMenu(more);

    m_menu.addSeparator();
    addRecentShots(recent, historyEnabled, now);
    item(m_menu, K::showHistoryFolder);
    // The Leggio submenu exists only while the host reports pinned images.
    if (m_host.hasPinnedImages()) {
        m_menu.addSeparator();
        QMenu* pins = submenu(m_menu, u"Leggio"_s, Picture::pin);
        item(*pins, K::unlockPinnedWindows);
        item(*pins, K::closePinnedWindows);
        m_menu.addMenu(pins);
    }
    m_menu.addSeparator();
    QAction* login = item(m_menu, K::toggleLaunchAtLogin);
    // Read from LaunchAtLogin at every rebuild rather than from a setting.
    setMenuItemChecked(*login, LaunchAtLogin::isEnabled());
    item(m_menu, K::openSettings);
    QAction* about = addPlain(m_menu, u"Informazioni su "_s + AppConfig::name());
    about->setIcon(menuIcon(Picture::infoCircle));
    // Queued, so About opens from the event loop after the menu has finished handling the click;
    // qApp as context keeps the connection independent of the menu.
    QObject::connect(
        about, &QAction::triggered, qApp, [] { MainMenu::showAbout(); }, Qt::QueuedConnection);
    m_host.addUpdateItem(m_menu);
    QAction* quit = addPlain(m_menu, u"Esci"_s);
    showKey(*quit, QKeySequence(quitKey));
    quit->setIcon(menuIcon(Picture::power));
    QObject::connect(
        quit, &QAction::triggered, &m_menu, [this] { m_host.quit(); }, Qt::QueuedConnection);
}

void StatusMenu::addRecentShots(const std::vector<HistoryEntry>& entries, bool historyEnabled, const QDateTime& now)
{
    // A disabled heading above the recent shots.
    addPlain(m_menu, u"Ultimi scatti"_s, false);
    for (const HistoryEntry& entry : entries) {
        QAction* action =
            commandItem(m_host, AppCommand::historyEntry(entry.id), std::nullopt, &m_menu, title(entry, now));
        // Titles come from the calendar only; nothing of the shot's own text is shown. The
        // empty frame keeps the row's height while the thumbnail is made.
        action->setIcon(emptyThumbnail());
        // A null image removes the icon, frame included. Any other image replaces the empty frame
        // with the real thumbnail.
        m_host.thumbnail(entry, thumbnailPixelSize, action, [action](const QImage& image) {
            action->setIcon(image.isNull() ? QIcon() : thumbnail(image));
        });
        m_menu.addAction(action);
    }
    if (entries.empty()) {
        // Indented like a level-one item under its heading.
        addPlain(m_menu, (historyEnabled ? u"    Nessuno scatto recente"_s : u"    Cronologia disattivata"_s), false);
    }
}

void StatusMenu::fillFixedSizeMenu(QMenu& menu, const std::optional<KeyCombo>& hotkey) const
{
    const std::vector<CaptureSize> favourites = m_settings.get(setting::captureSizes);
    const auto sizeItem = [&](const CaptureSize& size, const std::optional<KeyCombo>& key) {
        QAction* action = commandItem(m_host, AppCommand::fixedArea(size), key, &menu, size.title());
        menu.addAction(action);
        return action;
    };
    if (const std::optional<CaptureSize> last = m_settings.get(setting::lastCaptureSize)) {
        menu.addSection(u"Ultima usata"_s);
        sizeItem(*last, hotkey);
        menu.addSeparator();
    }
    std::vector<CaptureSize> pixels;
    std::vector<CaptureSize> ratios;
    for (const CaptureSize& size : favourites)
        (size.ratioOnly ? ratios : pixels).push_back(size);
    if (!pixels.empty()) {
        menu.addSection(u"Misure preferite"_s);
        for (const CaptureSize& size : pixels)
            sizeItem(size, std::nullopt)->setEnabled(fitsSomeScreen(size));
        menu.addSeparator();
    }
    if (!ratios.empty()) {
        menu.addSection(u"Solo proporzioni"_s);
        for (const CaptureSize& size : ratios)
            sizeItem(size, std::nullopt);
        menu.addSeparator();
    }
    menu.addAction(commandItem(m_host, AppCommand::Kind::captureCustomFixedArea, std::nullopt, &menu));
}

QString StatusMenu::title(const HistoryEntry& entry, const QDateTime& now)
{
    // Both times are compared in local time, so a shot taken just after local midnight counts as
    // "Oggi" whatever zone the stored date carries.
    const QDateTime local = entry.date.toLocalTime();
    const QDate today = now.toLocalTime().date();
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    QString day;
    if (local.date() == today)
        day = u"Oggi"_s;
    else if (local.date() == today.addDays(-1))
        day = u"Ieri"_s;
    else
        day = italian.toString(local.date(), u"d MMM"_s);
    return day + u", "_s + local.toString(u"HH:mm"_s);
}

// QIcon takes ownership of the engine it is given.
QIcon StatusMenu::thumbnail(const QImage& image) { return QIcon(new ThumbnailIconEngine(image)); }

// Keeps the thumbnail's place while the shot's picture is read.
QIcon StatusMenu::emptyThumbnail() { return QIcon(new ThumbnailIconEngine(QImage())); }

} // namespace vorlix
