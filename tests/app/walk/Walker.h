#pragma once
// A random walk through the running program, as a person with no plan would take it: at
// each step it looks at what can be reached now (the open menu, the modal dialog, or every
// shown window, see Controls.h) and chooses among those controls and the desktop's own
// roads (the tray icon, the hot keys, a later start handing over a file or a link, the
// window manager closing a window, another program copying to the clipboard, a pause), in
// the order a seeded generator gives. The
// input goes through the X server (XInput.h), so the window manager and the program see a
// person's clicks, drags and keys; a drag is several steps of the event loop apart.
//
// The same seed on the same desktop takes the same first choices; later ones depend on
// what the program shows by then, so a failure is replayed from the seed and the log that
// the walk writes, one line a step, on its standard output.

#include "app/walk/Controls.h"
#include "app/walk/XInput.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>

namespace vorlix {
class AppShell;
}

namespace vorlix::test {

class Watchdog;

struct WalkOptions {
    std::uint64_t seed = 1;
    std::chrono::seconds duration{40};
    double devicePixelRatio = 1;
    QStringList pictures;    // files a later start may hand over: pictures, projects
    QStringList brokenFiles; // files that are no picture, for the program's alert
    QString copiedText;      // a file of text that another program copies
};

class Walker : public QObject {
public:
    Walker(AppShell& shell, Watchdog& watchdog, const WalkOptions& options);

    // Starts stepping; `finished` is called once the walk's time is up and its last input
    // has gone out.
    void start(std::function<void()> finished);
    int steps() const { return m_steps; }

private:
    using Input = std::function<void()>;
    struct Pending {
        std::chrono::milliseconds delay;
        Input input;
    };

    void tick();
    void chooseStep();
    void log(const QString& where, const QString& what);

    // Choices.
    std::uint64_t next() { return m_random(); }
    int below(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n)); }
    bool chance(int percent) { return below(100) < percent; }
    QPoint pointIn(const QRect& rect);

    void stepInPopup(const Reach& reach);
    void stepInModal(const Reach& reach);
    void stepOnDesktop(const Reach& reach);
    void useControl(const Control& control);

    // Inputs, queued.
    void then(std::chrono::milliseconds delay, Input input);
    void moveTo(QPoint global, std::chrono::milliseconds delay = std::chrono::milliseconds(10));
    void clickAt(QPoint global, XInput::Button button = XInput::Button::left, int count = 1);
    void dragFrom(QPoint from, QPoint to, const QStringList& modifiers = {});
    void wheelAt(QPoint global, bool up, int notches, const QStringList& modifiers = {});
    void chord(const QStringList& keys);
    void type(const QString& text);
    void pause(std::chrono::milliseconds duration);

    // Roads of the desktop.
    void keyToFocus();
    void pressHotkey();
    void startLater();
    void closeAWindow(const Reach& reach);
    void useTrayIcon();
    void anotherProgramCopies();

    AppShell& m_shell;
    Watchdog& m_watchdog;
    WalkOptions m_options;
    std::mt19937_64 m_random;
    XInput m_input;
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::deque<Pending> m_pending;
    std::function<void()> m_finished;
    // The window whose toolbar button was clicked last: someone who chose a tool uses it next.
    QPointer<QWidget> m_toolChosenIn;
    int m_steps = 0;
};

} // namespace vorlix::test
