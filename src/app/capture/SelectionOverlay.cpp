#include "app/capture/SelectionOverlay.h"

#include "app/capture/SelectionView.h"
#include "app/capture/SelectionWindows.h"
#include "app/support/Settings.h"
#include "platform/PointerGrab.h"
#include "platform/WindowFrame.h"
#include "platform/WindowSystem.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <functional>

namespace vorlix {

namespace {

// Tells the awaiting task that the overlay has its answer.
class Completion : public QObject {
    Q_OBJECT
signals:
    void finished();
};

// Tells the overlay when a question of the program's (an application-modal dialog: a link's
// confirmation) opens over its views and when it has been answered, and when the question
// has shown, framed by the window manager.
class QuestionWatch final : public QObject {
public:
    std::function<void()> onAsked;
    std::function<void(QWindow& question)> onQuestionShown;
    std::function<void()> onAnswered;

    void watch(SelectionView& view) { view.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::WindowBlocked:
            if (QWindow* question = QGuiApplication::modalWindow(); question && question != m_question) {
                if (m_question)
                    m_question->removeEventFilter(this);
                m_question = question;
                question->installEventFilter(this);
                onAsked();
                if (question->isExposed())
                    onQuestionShown(*question);
            }
            break;
        case QEvent::WindowUnblocked:
            if (m_question) {
                m_question->removeEventFilter(this);
                m_question = nullptr;
                onAnswered();
            }
            break;
        case QEvent::Expose:
            if (watched == m_question && m_question->isExposed())
                onQuestionShown(*m_question);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWindow> m_question;
};

// A window over the rectangles of all `screens`, above every other, for their views to be
// parts of.
std::unique_ptr<QWidget> makeSpan(const std::vector<ScreenInfo>& screens)
{
    QRect bounds;
    for (const ScreenInfo& screen : screens)
        bounds |= screen.geometry;
    auto span = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint |
                                                       Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    span->setAttribute(Qt::WA_NoSystemBackground);
    span->setGeometry(bounds);
    return span;
}

// One SelectionView per screen, shown as top-level windows of their own, or as parts of one
// window over them all.
class WindowedSelectionOverlay final : public SelectionOverlay {
public:
    WindowedSelectionOverlay(SelectionOverlaySetup setup, Settings& settings, SelectionWindows* windows)
        : m_setup(std::move(setup)),
          m_settings(settings),
          m_ownWindows(windows ? nullptr : std::make_unique<SelectionWindows>(settings)),
          m_windows(windows ? *windows : *m_ownWindows)
    {
    }

    ~WindowedSelectionOverlay() override { close(); }

    QCoro::Task<std::optional<SelectionResult>> run() override;
    void close() override;

private:
    void show();
    SelectionView* makeView(const ScreenInfo& screen);
    void makeKey(SelectionView* view);
    // Gives `view` the keys, unless a press under way holds them in another view.
    void giveKeys(SelectionView* view);
    void giveWayToQuestion();
    void stepUnder(QWindow& question);
    void takeBackFromQuestion();
    void finish(std::optional<SelectionResult> result);
    void choose(std::uint32_t window, bool adding);
    // The top-level windows of the overlay: its views, or the window they are parts of.
    std::vector<QWidget*> overlayWindows() const;
    std::vector<std::uint32_t> windowNumbers() const;

    SelectionOverlaySetup m_setup;
    Settings& m_settings;
    std::unique_ptr<SelectionWindows> m_ownWindows;
    SelectionWindows& m_windows;
    // Through XWayland, one window over every screen, whose views are parts of it: X takes
    // the button for released as the pointer goes from one window of ours into another, which
    // would end a drag where it crosses onto another screen.
    std::unique_ptr<QWidget> m_span;
    std::vector<QPointer<SelectionView>> m_views;
    std::vector<std::uint32_t> m_chosenWindows;
    std::unique_ptr<PointerGrab> m_pointerGrab;
    QPointer<SelectionView> m_keyboardHolder;
    QPointer<SelectionView> m_pointerView; // the view the pointer is in, once one said so
    // The view that held the keyboard before a question took it.
    QPointer<SelectionView> m_keyboardBeforeQuestion;
    bool m_waiting = false;
    std::optional<SelectionResult> m_result;
    Completion m_completion;
    QuestionWatch m_questions;
};

QCoro::Task<std::optional<SelectionResult>> WindowedSelectionOverlay::run()
{
    // Without a screen no window could ever answer: end as cancelled instead of waiting.
    if (m_setup.screens.empty())
        co_return std::nullopt;
    m_waiting = true;
    show();
    if (m_waiting)
        co_await qCoro(&m_completion, &Completion::finished);
    co_return m_result;
}

void WindowedSelectionOverlay::show()
{
    m_questions.onAsked = [this] { giveWayToQuestion(); };
    m_questions.onQuestionShown = [this](QWindow& question) { stepUnder(question); };
    m_questions.onAnswered = [this] { takeBackFromQuestion(); };
    if (isXWayland() && m_setup.screens.size() > 1)
        m_span = makeSpan(m_setup.screens);
    for (const ScreenInfo& screen : m_setup.screens)
        m_views.emplace_back(makeView(screen));
    for (const QPointer<SelectionView>& view : m_views)
        view->showOverScreen();
    if (m_span) {
        m_span->show();
        m_span->raise();
    }

    const QPoint pointer = QCursor::pos();
    const auto under = std::find_if(m_views.begin(), m_views.end(), [&](const QPointer<SelectionView>& view) {
        return view->screenGeometry().contains(pointer);
    });
    SelectionView* key = under != m_views.end() ? under->data() : m_views.front().data();
    makeKey(key);
    m_pointerGrab = grabPointer(key->window()->windowHandle());
    // What a click would take shows before the pointer first moves: the fixed frame, or the
    // window under the pointer.
    if (m_setup.mode.kind != SelectionMode::Kind::area)
        key->setMouse(QPointF(pointer - key->screenGeometry().topLeft()));
}

SelectionView* WindowedSelectionOverlay::makeView(const ScreenInfo& screen)
{
    SelectionViewState state;
    if (const auto frozen = m_setup.frozen.find(screen.id); frozen != m_setup.frozen.end())
        state.frozen = frozen->second;
    state.scale = state.frozen.isNull() ? screen.devicePixelRatio : frozenScale(state.frozen, screen);
    state.mode = m_setup.mode;
    for (const ScreenInfo& other : m_setup.screens)
        if (other != screen)
            state.otherScreens += other.geometry.translated(-screen.geometry.topLeft());
    state.picksWindows = m_setup.picksWindows;
    for (const WindowInfo& window : m_setup.screenWindows)
        state.windows.push_back({.id = window.id,
                                 .rect = QRectF(window.frame.translated(-screen.geometry.topLeft())),
                                 .ours = window.ours});

    SelectionView* view = m_span ? new SelectionView(screen.geometry, std::move(state), m_settings, m_span.get())
                                 : m_windows.take(screen.geometry, std::move(state));
    m_questions.watch(*view);
    // The callbacks reach the overlay only until close() disconnects them.
    view->onFinish = [this, screen](QRectF rect) {
        finish(AreaChosen{Selection{.screen = screen,
                                    .rect = {rect.x(), rect.y(), rect.width(), rect.height()},
                                    .overlayWindowNumbers = windowNumbers()}});
    };
    view->onWindow = [this](std::uint32_t window, bool adding) { choose(window, adding); };
    view->onConfirm = [this] {
        if (!m_chosenWindows.empty())
            finish(WindowsChosen{m_chosenWindows});
    };
    view->onFullScreen = [this, screen] { finish(FullScreenChosen{screen}); };
    view->onCancel = [this] { finish(std::nullopt); };
    view->onPress = [this, view] {
        if (m_waiting && view != m_keyboardHolder)
            makeKey(view);
    };
    // The keys go where the pointer goes: a Wayland compositor tells no program where the
    // pointer is until it comes into one of its windows, so the view chosen at first may
    // not be the one the person looks at.
    view->onEnter = [this, view] {
        m_pointerView = view;
        giveKeys(view);
    };
    view->onLeave = [this, view] {
        if (m_pointerView == view)
            m_pointerView = nullptr;
    };
    // A Wayland compositor gives the keyboard to the window it chooses; under X11 the
    // overlay chose (makeKey), and news of that may come after the pointer went on to
    // another view.
    view->onActivated = [this, view] {
        if (windowSystem() == WindowSystem::wayland && (!m_pointerView || m_pointerView == view))
            giveKeys(view);
    };
    return view;
}

void WindowedSelectionOverlay::giveKeys(SelectionView* view)
{
    if (!m_waiting || view == m_keyboardHolder || (m_keyboardHolder && m_keyboardHolder->state().start))
        return;
    makeKey(view);
}

void WindowedSelectionOverlay::makeKey(SelectionView* view)
{
    if (m_keyboardHolder)
        m_keyboardHolder->releaseKeyboard();
    m_keyboardHolder = view;
    view->activateWindow();
    view->setFocus(Qt::ActiveWindowFocusReason);
    view->grabKeyboard();
}

// A question of the program's, which Qt lets nothing but itself answer, lies over the
// overlay and takes the keys, which the overlay held: a link's confirmation that came while
// the person was choosing would otherwise lie under the overlay, unseen, and every key would
// reach the overlay. Clicks reach the question through the pointer grab, as it is ours.
void WindowedSelectionOverlay::giveWayToQuestion()
{
    if (!m_waiting || !m_keyboardHolder)
        return;
    m_keyboardBeforeQuestion = m_keyboardHolder;
    m_keyboardHolder->releaseKeyboard();
    m_keyboardHolder = nullptr;
}

void WindowedSelectionOverlay::stepUnder(QWindow& question)
{
    if (!m_waiting)
        return;
    for (QWidget* window : overlayWindows())
        if (window->windowHandle())
            stackJustBelow(*window->windowHandle(), question);
    question.requestActivate();
}

void WindowedSelectionOverlay::takeBackFromQuestion()
{
    if (!m_waiting)
        return;
    for (QWidget* window : overlayWindows())
        window->raise();
    SelectionView* key = m_keyboardBeforeQuestion ? m_keyboardBeforeQuestion.data() : m_views.front().data();
    m_keyboardBeforeQuestion = nullptr;
    if (key)
        makeKey(key);
}

void WindowedSelectionOverlay::finish(std::optional<SelectionResult> result)
{
    if (!m_waiting)
        return;
    m_waiting = false;
    m_pointerGrab.reset();
    if (m_keyboardHolder)
        m_keyboardHolder->releaseKeyboard();
    m_keyboardHolder = nullptr;
    if (!result || !std::holds_alternative<AreaChosen>(*result))
        close();
    m_result = std::move(result);
    emit m_completion.finished();
}

void WindowedSelectionOverlay::choose(std::uint32_t window, bool adding)
{
    if (!adding) {
        m_chosenWindows = {window};
        finish(WindowsChosen{m_chosenWindows});
        return;
    }
    if (const auto it = std::find(m_chosenWindows.begin(), m_chosenWindows.end(), window); it != m_chosenWindows.end())
        m_chosenWindows.erase(it);
    else
        m_chosenWindows.push_back(window);
    const std::set<std::uint32_t> chosen(m_chosenWindows.begin(), m_chosenWindows.end());
    for (const QPointer<SelectionView>& view : m_views)
        if (view)
            view->setChosen(chosen);
}

std::vector<QWidget*> WindowedSelectionOverlay::overlayWindows() const
{
    if (m_span)
        return {m_span.get()};
    std::vector<QWidget*> windows;
    for (const QPointer<SelectionView>& view : m_views)
        if (view)
            windows.push_back(view);
    return windows;
}

std::vector<std::uint32_t> WindowedSelectionOverlay::windowNumbers() const
{
    std::vector<std::uint32_t> numbers;
    for (QWidget* window : overlayWindows())
        numbers.push_back(std::uint32_t(window->winId()));
    return numbers;
}

void WindowedSelectionOverlay::close()
{
    // The keyboard first: giving the pointer back waits until the server has taken both.
    if (m_keyboardHolder)
        m_keyboardHolder->releaseKeyboard();
    m_keyboardHolder = nullptr;
    m_pointerView = nullptr;
    m_pointerGrab.reset();
    if (m_span) {
        m_span->hide();
        // Deleted later, with its views: close() may run inside one of their handlers.
        m_span.release()->deleteLater();
    } else {
        for (const QPointer<SelectionView>& view : m_views)
            if (view)
                m_windows.giveBack(view);
    }
    m_views.clear();
    if (m_waiting) {
        m_waiting = false;
        emit m_completion.finished();
    }
}

} // namespace

double frozenScale(const QImage& frozen, const ScreenInfo& screen)
{
    const QSize own(pixelLength(screen.geometry.width(), screen.devicePixelRatio),
                    pixelLength(screen.geometry.height(), screen.devicePixelRatio));
    if (frozen.size() == own || screen.geometry.width() <= 0)
        return screen.devicePixelRatio;
    return double(frozen.width()) / screen.geometry.width();
}

std::unique_ptr<SelectionOverlay> makeSelectionOverlay(SelectionOverlaySetup setup, Settings& settings,
                                                       SelectionWindows* windows)
{
    return std::make_unique<WindowedSelectionOverlay>(std::move(setup), settings, windows);
}

} // namespace vorlix

#include "SelectionOverlay.moc"
