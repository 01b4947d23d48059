#include "app/capture/PassingWindows.h"

#include "app/capture/CaptureService.h"
#include "platform/Compositing.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace vorlix {

namespace {

constexpr const char* passingProperty = "vorlixPassing";

// Whether `a` and `b` show the same colours; the byte that is not colour plays no role.
bool sameColours(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    const QImage first = a.format() == QImage::Format_RGB32 ? a : a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.format() == QImage::Format_RGB32 ? b : b.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < first.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const auto* other = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x)
            if ((row[x] ^ other[x]) & RGB_MASK)
                return false;
    }
    return true;
}

} // namespace

void restoreShownBefore(QImage& picture, const ScreenInfo& screen, const QRect& pixels, const LeftBehind& left)
{
    const int bytesPerPixel = picture.depth() / 8;
    if (bytesPerPixel < 1)
        return;
    // The latest first, so that the earliest is painted last.
    for (auto place = left.rbegin(); place != left.rend(); ++place) {
        const QRect common = place->pixels.intersected(pixels);
        if (place->screen.id != screen.id || common.isEmpty())
            continue;
        const QImage shown = place->picture.format() == picture.format()
                                 ? place->picture
                                 : place->picture.convertToFormat(picture.format());
        const std::size_t rowBytes = std::size_t(common.width()) * std::size_t(bytesPerPixel);
        for (int y = common.top(); y <= common.bottom(); ++y)
            std::memcpy(picture.scanLine(y - pixels.y()) + std::size_t(common.x() - pixels.x()) * bytesPerPixel,
                        shown.constScanLine(y - place->pixels.y()) +
                            std::size_t(common.x() - place->pixels.x()) * bytesPerPixel,
                        rowBytes);
    }
}

PassingWindows::PassingWindows(ScreenSource& source) : m_source(source)
{
    if (qApp)
        qApp->installEventFilter(this);
}

PassingWindows::~PassingWindows() = default;

void PassingWindows::markPassing(QWidget& window) { window.setProperty(passingProperty, true); }

bool PassingWindows::isPassing(const QWidget& window)
{
    const Qt::WindowType type = window.windowType();
    return type == Qt::Popup || type == Qt::ToolTip || window.property(passingProperty).toBool();
}

bool PassingWindows::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        if (window->isWindow() && isPassing(*window)) {
            if (type == QEvent::Show)
                shown(*window);
            else
                hidden(*window);
        }
    }
    return false;
}

void PassingWindows::shown(QWidget& window)
{
    forgetGone();
    // Qt tells of a window showing before it asks the server to show it.
    std::optional<ShownBefore> before = grabbedUnder(window);
    m_showings.push_back({++m_serial, &window, std::move(before), std::nullopt});
}

void PassingWindows::hidden(const QWidget& window)
{
    const auto showing = std::find_if(m_showings.rbegin(), m_showings.rend(),
                                      [&](const Showing& s) { return s.window == &window && !s.gone; });
    if (showing != m_showings.rend())
        showing->gone.emplace().start();
}

std::optional<ShownBefore> PassingWindows::grabbedUnder(const QWidget& window)
{
    if (!m_source.capabilities().has(ScreenCapability::liveGrabs))
        return std::nullopt;
    // Pop-ups and tool tips go unframed; a window manager frames the others, which Qt
    // learns only once they show.
    const Qt::WindowType type = window.windowType();
    const int frame = type == Qt::Popup || type == Qt::ToolTip ? 0 : frameReach;
    const int reach = std::max(frame, isCompositingManagerRunning() ? CaptureService::shadowReach : 0);
    const QRect place = window.frameGeometry().adjusted(-reach, -reach, reach, reach);
    const std::vector<ScreenInfo> screens = m_source.screens();
    const ScreenInfo* screen = screenOf(place, screens);
    if (!screen)
        return std::nullopt;
    const QRect onScreen = place.intersected(screen->geometry).translated(-screen->geometry.topLeft());
    if (onScreen.isEmpty())
        return std::nullopt;
    const QRectF points(onScreen);
    ScreenGrab grab = m_source.grab(*screen, points);
    QImage* picture = std::get_if<QImage>(&grab);
    if (!picture || picture->isNull())
        return std::nullopt;
    ShownBefore before{*screen, points, QRect(pixelRect(points, screen->devicePixelRatio).topLeft(), picture->size()),
                       std::move(*picture)};
    // Under the windows still shown (a submenu over its menu), what they covered; under the
    // overlay that has just left, what it covered, where the windows under it may not have
    // painted again yet (a quick preview shows as the overlay leaves).
    LeftBehind covered;
    for (const Uncovered& screenShown : m_uncovered)
        covered.push_back(screenShown.before);
    for (const Showing& other : m_showings)
        if (!other.gone && other.before)
            covered.push_back(*other.before);
    restoreShownBefore(before.picture, *screen, before.pixels, covered);
    return before;
}

bool PassingWindows::showsAgain(const ShownBefore& before)
{
    ScreenGrab grab = m_source.grab(before.screen, before.points);
    const QImage* now = std::get_if<QImage>(&grab);
    // A screen that is gone shows nothing to wait for.
    return !now || sameColours(*now, before.picture);
}

void PassingWindows::closeShown()
{
    // The pop-ups the innermost first, as a click outside them closes them.
    for (QWidget* popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
        if (!popup->close())
            break;
    std::vector<QPointer<QWidget>> shown;
    for (const Showing& showing : m_showings)
        if (!showing.gone && showing.window && showing.window->isVisible())
            shown.push_back(showing.window);
    for (const QPointer<QWidget>& window : shown)
        if (window)
            window->close();
}

void PassingWindows::uncovered(const ScreenInfo& screen, const QImage& shown)
{
    const QRectF points(QPointF(0, 0), QSizeF(screen.geometry.size()));
    m_uncovered.push_back({{screen, points, QRect(QPoint(0, 0), shown.size()), shown}, {}});
    m_uncovered.back().since.start();
    // Whole screens' pictures: not kept a moment longer than they may be of use.
    QTimer::singleShot(memory, this, [this] { forgetGone(); });
}

void PassingWindows::forgetGone()
{
    std::erase_if(m_uncovered, [](const Uncovered& screen) { return screen.since.elapsed() >= memory.count(); });
    for (Showing& showing : m_showings)
        if (!showing.gone && !showing.window)
            showing.gone.emplace().start(); // deleted while shown
    std::erase_if(m_showings,
                  [](const Showing& showing) { return showing.gone && showing.gone->elapsed() > memory.count(); });
}

QCoro::Task<LeftBehind> PassingWindows::leave()
{
    forgetGone();
    // A compositing manager may show an overlay that has just left for a while yet, which a
    // capture must not take: the screens it covered are waited for as a passing window's
    // place is, but one that does not show again what lay under it is taken as it shows,
    // as it may have changed since for reasons of its own. Then the capture grabs the
    // screens anew: their memory may serve again.
    std::vector<ShownBefore> underOverlay;
    if (m_source.capabilities().has(ScreenCapability::liveGrabs))
        for (const Uncovered& screen : m_uncovered)
            underOverlay.push_back(screen.before);
    m_uncovered.clear();
    if (m_showings.empty() && underOverlay.empty())
        co_return LeftBehind{};
    LeftBehind waiting;
    std::uint64_t lookedAt = 0; // the showings up to this serial are among `waiting` or settled
    QElapsedTimer waited;
    waited.start();
    bool lookedAgain = false;
    for (;;) {
        // Again on each turn: a tool tip may show while the others are waited for.
        closeShown();
        for (const Showing& showing : m_showings)
            if (showing.serial > lookedAt && showing.before)
                waiting.push_back(*showing.before);
        if (!m_showings.empty())
            lookedAt = std::max(lookedAt, m_showings.back().serial);
        const auto shownAgain = [this](const ShownBefore& before) { return showsAgain(before); };
        std::erase_if(waiting, shownAgain);
        std::erase_if(underOverlay, shownAgain);
        if ((waiting.empty() && underOverlay.empty()) || waited.elapsed() >= settleTimeout.count())
            break;
        // The event loop paints this program's windows meanwhile: at once, on the exposure
        // the first look brought; the others' take their time.
        co_await QCoro::sleepFor(lookedAgain ? pollInterval : std::chrono::milliseconds(0));
        lookedAgain = true;
    }
    // What is left behind goes into this capture; the next one looks at the screen only.
    std::erase_if(m_showings, [](const Showing& showing) { return showing.gone.has_value(); });
    co_return waiting;
}

} // namespace vorlix
