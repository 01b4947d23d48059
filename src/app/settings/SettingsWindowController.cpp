#include "app/settings/SettingsWindowController.h"

#include "app/settings/GeneralSettingsViewController.h"
#include "app/settings/SettingsTabController.h"
#include "app/settings/SettingsWindow.h"
#include "app/settings/ShortcutSettingsViewController.h"
#include "app/settings/ShotsSettingsViewController.h"
#include "app/support/Picture.h"
#include "app/support/Settings.h"
#include "platform/WorkArea.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

constexpr int tabButtonWidth = 96;
constexpr int tabIconSide = 24;

} // namespace

SettingsWindowController::SettingsWindowController(Settings& settings, SettingsHost& host)
    : m_settings(settings),
      m_host(host),
      m_window(std::make_unique<SettingsWindow>()),
      m_toolbar(new QToolBar),
      m_stack(new QStackedWidget),
      m_tabGroup(new QActionGroup(this))
{
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(24, 24));
    auto spacer = [] {
        auto* space = new QWidget;
        space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        return space;
    };
    m_toolbar->addWidget(spacer());
    m_tabGroup->setExclusive(true);

    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_stack);

    addPage(new GeneralSettingsViewController(*this), u"Generale"_s, Picture::gearshape);
    addPage(new ShotsSettingsViewController(*this), u"Scatti"_s, Picture::photoOnRectangle);
    addPage(new ShortcutSettingsViewController(*this), u"Scorciatoie"_s, Picture::keyboard);
    m_toolbar->addWidget(spacer());
    selectTab(0);
}

SettingsWindowController::~SettingsWindowController() = default;

void SettingsWindowController::addPage(SettingsTabController* page, const QString& label, Picture picture)
{
    page->setWindowTitle(label);
    QAction* action = m_toolbar->addAction(pictureIcon(picture, tabIconSide), label);
    action->setCheckable(true);
    action->setIconText(label);
    action->setToolTip(label);
    m_tabGroup->addAction(action);
    if (QWidget* button = m_toolbar->widgetForAction(action)) {
        button->setFixedWidth(tabButtonWidth);
        button->setFocusPolicy(Qt::NoFocus);
    }
    const int index = int(m_tabs.size());
    connect(action, &QAction::triggered, this, [this, index] { selectTab(index); });
    connect(page, &SettingsTabController::preferredContentSizeChanged, this, [this] { fitWindow(largestPage()); });
    m_stack->addWidget(page);
    m_tabs.push_back({page, action});
}

void SettingsWindowController::selectTab(int index)
{
    if (index < 0 || index >= int(m_tabs.size()))
        return;
    const Tab& tab = m_tabs[std::size_t(index)];
    tab.action->setChecked(true);
    tab.page->viewWillAppear();
    m_stack->setCurrentIndex(index);
    m_window->setWindowTitle(tab.page->windowTitle());
    fitWindow(largestPage());
}

// The window keeps one size whichever page shows: that of the largest page, so that no
// change of tab resizes it (a window manager that is slow to follow shows a band of nothing
// meanwhile).
QSize SettingsWindowController::largestPage() const
{
    QSize largest;
    for (const Tab& tab : m_tabs) {
        if (tab.page->preferredContentSize().isEmpty())
            tab.page->refit();
        largest = largest.expandedTo(tab.page->preferredContentSize());
    }
    return largest;
}

int SettingsWindowController::selectedTab() const { return m_stack->currentIndex(); }

void SettingsWindowController::fitWindow(QSize pageSize)
{
    if (m_sizedByWindowManager)
        return;
    m_stack->setFixedSize(pageSize);
    m_window->layout()->activate();
    if (std::ranges::find(m_askedSizes, m_window->size()) == m_askedSizes.end())
        m_askedSizes.push_back(m_window->size());
    // A page grown while the window is open may reach past the screen's edge.
    keepOnScreen();
}

// A size the window manager refuses, Qt still takes as the window's own: the page would be
// laid out for it while the screen shows another. So the window asks for nothing more, not
// even its fixed size, and its page fills what it is given.
void SettingsWindowController::takeWindowManagersSize()
{
    m_sizedByWindowManager = true;
    m_window->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    m_window->setMinimumSize(1, 1);
    m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_stack->setMinimumSize(0, 0);
    m_stack->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void SettingsWindowController::show()
{
    m_host.showAsRegularApp();
    const bool placing = !m_window->isVisible();
    if (placing) {
        m_askedSizes.clear();
        m_awaitingFrame = true;
        selectTab(selectedTab());
        placeAtTop();
    }
    m_window->show();
    // Its exposures tell when the window manager has put the window in its frame. The
    // native window is made as it is first shown, not before: placed before that, the
    // window manager takes the place as its frame's.
    if (QWindow* handle = m_window->windowHandle(); handle && !m_watchingFrame) {
        handle->installEventFilter(this);
        m_watchingFrame = true;
    }
    // Where the window system frames a window as it shows it, that is now.
    takeFrame();
    m_window->raise();
    m_window->activateWindow();
    // No field starts focused.
    if (QWidget* focused = m_window->focusWidget())
        focused->clearFocus();
    m_window->setFocus();
}

QScreen* SettingsWindowController::screen(bool windowsFirst) const
{
    QScreen* own =
        m_window->isVisible() || m_window->testAttribute(Qt::WA_WState_Created) ? m_window->screen() : nullptr;
    QScreen* primary = QGuiApplication::primaryScreen();
    return windowsFirst ? (own ? own : primary) : (primary ? primary : own);
}

std::optional<QMargins> SettingsWindowController::shownFrame() const
{
    const QWindow* handle = m_window->windowHandle();
    if (!handle || !m_window->isVisible())
        return std::nullopt;
    // No frame is told before the window shows, unless the window system already knows it.
    const QMargins frame = handle->frameMargins();
    if (!handle->isExposed() && frame.isNull())
        return std::nullopt;
    return frame;
}

QMargins SettingsWindowController::frameMargins() const
{
    if (const std::optional<QMargins> shown = shownFrame())
        return *shown;
    if (m_knownFrame)
        return *m_knownFrame;
    return {0, m_window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, m_window.get()), 0, 0};
}

int SettingsWindowController::titleHeight() const
{
    // The window manager's title bar and border, and the tabs.
    const QMargins frame = frameMargins();
    return frame.top() + frame.bottom() + m_toolbar->sizeHint().height();
}

bool SettingsWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window->windowHandle())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Expose)
        takeFrame();
    // The native window's size is the window manager's answer.
    if (event->type() == QEvent::Resize && !m_sizedByWindowManager && m_window->isVisible() &&
        std::ranges::find(m_askedSizes, static_cast<QResizeEvent*>(event)->size()) == m_askedSizes.end())
        takeWindowManagersSize();
    return QObject::eventFilter(watched, event);
}

void SettingsWindowController::takeFrame()
{
    const std::optional<QMargins> frame = shownFrame();
    if (!frame || (frame == m_knownFrame && !m_awaitingFrame))
        return;
    const bool placing = std::exchange(m_awaitingFrame, false);
    if (frame != m_knownFrame) {
        m_knownFrame = frame;
        if (const int index = selectedTab(); index >= 0)
            m_tabs[std::size_t(index)].page->refit();
    }
    if (placing)
        placeAtTop();
    else
        keepOnScreen();
}

void SettingsWindowController::keepOnScreen()
{
    const QScreen* shown = screen(true);
    if (!shown || !m_window->isVisible() || m_sizedByWindowManager)
        return;
    const QRect available = shown->availableGeometry();
    const QRect frame = m_window->geometry().marginsAdded(frameMargins());
    const auto within = [](int start, int length, int areaStart, int areaLength) {
        // Past the far edge first, so that a frame longer than the area keeps its start.
        const int shifted = std::min(start, areaStart + areaLength - length);
        return std::max(shifted, areaStart) - start;
    };
    const QPoint shift(within(frame.x(), frame.width(), available.x(), available.width()),
                       within(frame.y(), frame.height(), available.y(), available.height()));
    if (!shift.isNull())
        m_window->move(m_window->pos() + shift);
}

QSize SettingsWindowController::capped(QSize size, int availableHeight, int titleHeight)
{
    return {size.width(), std::min(size.height(), availableHeight - titleHeight)};
}

QPoint SettingsWindowController::topCentre(const QRect& available, int frameWidth)
{
    const double centre = available.x() + available.width() * 0.5;
    return {int(std::round(centre - frameWidth * 0.5)), available.y()};
}

QSize SettingsWindowController::pageSize(QSize size) const
{
    const QScreen* shown = screen(true);
    if (!shown)
        return size;
    return capped(size, shown->availableGeometry().height() - untoldReservedHeight(), titleHeight());
}

void SettingsWindowController::placeAtTop()
{
    const QScreen* shown = screen(false);
    if (!shown || m_sizedByWindowManager)
        return;
    m_window->layout()->activate();
    const QMargins frame = frameMargins();
    m_window->move(topCentre(shown->availableGeometry(), m_window->width() + frame.left() + frame.right()));
}

} // namespace vorlix
