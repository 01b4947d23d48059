/*
 * Drives the walk through one queue of delayed inputs. A single-shot timer takes the queued inputs
 * off the front one at a time, and once the queue runs dry it looks at what can be reached now and
 * chooses the next step. Each step pushes a short burst of inputs (pointer moves, button presses
 * and releases, key downs and ups) and a closing pause. An open popup is handled first, then a
 * modal dialog; otherwise the step picks, by weight, among the shown controls and the desktop
 * actions. All randomness comes from the seeded generator through below and chance, so the order
 * in which values are drawn is part of what a seed replays.
 */
#include "app/walk/Walker.h"

#include "app/editor/window/ToolButton.h"
#include "app/shell/startup/AppShell.h"
#include "app/walk/Watchdog.h"
#include "support/desktop/TrayProbe.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>

#include <unistd.h>

#include <cstdio>

namespace vorlix::test {

using namespace std::chrono_literals;

namespace {

// A choice among weighted alternatives, each a weight and what it does.
struct Weighted {
    // A zero weight makes the alternative unreachable: the pick is never below zero, so the loop
    // skips it and its run is never called.
    int weight;
    std::function<void()> run;
};

// Typed into text fields and by keyToFocus one character at a time, each character as its own
// chord; type turns a space into the keysym name "space".
const char* const words[] = {"prova", "ciao mondo", "42", "vorlix", "a", "testo lungo da scrivere", "x1 y2"};

// Keys a person presses in a window without a plan: the tools' letters, editing keys and the
// usual chords. Ctrl+Q is left out: it quits the program, which ends the walk.
const char* const windowKeys[] = {
    "Escape",
    "Return",
    "Delete",
    "BackSpace",
    "Tab",
    "space",
    "Left",
    "Right",
    "Up",
    "Down",
    "Shift_L+Left",
    "Shift_L+Down",
    "Control_L+z",
    "Control_L+Shift_L+z",
    "Control_L+y",
    "Control_L+c",
    "Control_L+x",
    "Control_L+v",
    "Control_L+a",
    "Control_L+d",
    "Control_L+s",
    "Control_L+e",
    "Control_L+plus",
    "Control_L+minus",
    "Control_L+0",
    "Control_L+comma",
    "Control_L+w",
    "Control_L+n",
    "Control_L+o",
    "Control_L+p",
    "Control_L+Shift_L+c",
    "Control_L+Shift_L+v",
    "Alt_L+Left",
    "Control_L+bracketleft",
    "Control_L+bracketright",
    "F1",
    "Home",
    "End",
    "Prior",
    "Next",
};

// Split on '+' by pressHotkey and pressed as one chord through the X server, like every other
// chord.
const char* const hotkeys[] = {"Control_L+Shift_L+2", "Control_L+Shift_L+1", "Control_L+Super_L+Shift_L+2",
                               "Control_L+Alt_L+Super_L+o"};

// Handed over by startLater as a later start's argument when no picture or broken file is chosen.
const char* const links[] = {
    "vorlix://capture/area",       "vorlix://capture/screen",
    "vorlix://capture/window",     "vorlix://capture/active-window",
    "vorlix://capture/all-in-one", "vorlix://capture/scroll",
    "vorlix://capture/delayed",    "vorlix://capture/repeat",
    "vorlix://capture/fixed",      "vorlix://text",
    "vorlix://settings",           "vorlix://history",
};

// Escape fills 3 of the 11 entries, so an overlay key is Escape three times as often as any other
// single key.
const char* const overlayKeys[] = {"Escape", "Escape", "Escape",        "Return", "Left", "Right",
                                   "Up",     "Down",   "Shift_L+Right", "l",      "f"};

// A null widget gives "?"; an untitled window falls back to describe(), and a title is quoted so a
// title with spaces reads as one name in the log.
QString windowName(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("?");
    const QWidget* window = widget->window();
    return window->windowTitle().isEmpty() ? describe(window) : QStringLiteral("\"%1\"").arg(window->windowTitle());
}

bool isFileDialog(const QWidget* widget) { return qobject_cast<const QFileDialog*>(widget) != nullptr; }

// Dialogs whose acceptance reaches outside the walk's folders (a printer): only left.
bool isLeftAlone(const QWidget* widget)
{
    return widget->inherits("QPrintDialog") || widget->inherits("QPageSetupDialog") ||
           widget->inherits("QPrintPreviewDialog");
}

} // namespace

// Seeding m_random from options.seed is what makes a seed replayable: the same seed draws the same
// sequence.
Walker::Walker(AppShell& shell, Watchdog& watchdog, const WalkOptions& options)
    : m_shell(shell), m_watchdog(watchdog), m_options(options), m_random(options.seed)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    // Single-shot, so each tick rearms the timer itself with the delay of the next queued input,
    // and the queue alone sets the pace.
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

void Walker::start(std::function<void()> finished)
{
    m_finished = std::move(finished);
    // The walk's duration is measured from here.
    m_clock.start();
    m_timer.start(300);
}

void Walker::tick()
{
    // The time limit is checked only when the queue is empty, so a burst already queued (a drag, a
    // typed word) always finishes before the walk ends; releaseAll then lifts any button or key
    // still held.
    if (m_pending.empty()) {
        if (m_clock.elapsed() >= std::chrono::milliseconds(m_options.duration).count()) {
            m_input.releaseAll();
            if (m_finished)
                std::exchange(m_finished, nullptr)();
            return;
        }
        chooseStep();
    }
    if (m_pending.empty()) {
        m_timer.start(50);
        return;
    }
    Pending pending = std::move(m_pending.front());
    m_pending.pop_front();
    // The timer is armed before the input runs: an input that opens a modal dialog runs a
    // nested event loop, in which the walk goes on.
    m_timer.start(m_pending.empty() ? 0 : int(m_pending.front().delay.count()));
    pending.input();
}

void Walker::log(const QString& where, const QString& what)
{
    // With m_steps 12 and 3456 ms elapsed, the line reads "#12 3.46s where: what"; the seconds
    // keep two decimals.
    const QString line =
        QStringLiteral("#%1 %2s %3: %4").arg(m_steps).arg(double(m_clock.elapsed()) / 1000, 0, 'f', 2).arg(where, what);
    // The watchdog keeps this line so that a stall report can say what the walk was doing.
    m_watchdog.setActivity(line);
    std::printf("%s\n", line.toUtf8().constData());
    // Flushed at once, so the log up to the last step survives a crash or the watchdog's _exit.
    std::fflush(stdout);
}

QPoint Walker::pointIn(const QRect& rect)
{
    // A 2-pixel margin is trimmed from rects larger than 6×6 so the point lands inside the control
    // rather than on its edge. A 100×20 rect at (0,0) becomes (2,2) 96×16, giving x in 2..97 and y
    // in 2..17. Smaller rects are used whole.
    const QRect inner = rect.width() > 6 && rect.height() > 6 ? rect.adjusted(2, 2, -2, -2) : rect;
    // below(n) yields 0..n-1, so the point stays inside; an empty rect yields its top-left corner.
    return {inner.left() + below(inner.width()), inner.top() + below(inner.height())};
}

void Walker::chooseStep()
{
    ++m_steps;
    // A popup takes precedence over a modal dialog, which takes precedence over the desktop, so an
    // open menu is always dealt with first.
    const Reach reach = reachNow();
    if (reach.popup)
        stepInPopup(reach);
    else if (reach.modal)
        stepInModal(reach);
    else
        stepOnDesktop(reach);
    // A person's pace: the program gets a moment between one thing and the next.
    const int rest = chance(10) ? 400 + below(1200) : 40 + below(200);
    // Queued after the step's inputs, so the rest follows them.
    pause(std::chrono::milliseconds(rest));
}

void Walker::stepInPopup(const Reach& reach)
{
    const QString where = windowName(reach.popup);
    // A popup with nothing reachable, and 12% of other popup steps, get Escape.
    if (reach.controls.empty() || chance(12)) {
        log(where, QStringLiteral("Escape"));
        chord({QStringLiteral("Escape")});
        return;
    }
    if (chance(5)) {
        // The point is drawn anywhere on the primary screen. If it falls inside the popup's frame,
        // nothing is done here and the step goes on to the next chances with those draws already
        // spent.
        const QRect screen = QApplication::primaryScreen()->geometry();
        const QPoint outside = pointIn(screen);
        if (!reach.popup->frameGeometry().contains(outside)) {
            log(where, QStringLiteral("clic fuori dal menu"));
            clickAt(outside);
            return;
        }
    }
    if (chance(10)) {
        // In 10% of the remaining cases the popup is navigated with the keyboard.
        static const char* const keys[] = {"Up", "Down", "Left", "Right", "Return"};
        const QString key = QString::fromLatin1(keys[below(5)]);
        log(where, QStringLiteral("tasto %1").arg(key));
        chord({key});
        return;
    }
    // Controls are picked uniformly. Menu items are only hovered 40% of the time, which opens
    // submenus without choosing anything.
    const Control& control = reach.controls[std::size_t(below(int(reach.controls.size())))];
    if (control.kind == ControlKind::menuItem) {
        const QPoint at = pointIn(control.rect);
        if (chance(40)) {
            log(where, QStringLiteral("passa su \"%1\"").arg(control.name));
            moveTo(at);
        } else {
            log(where, QStringLiteral("clic su \"%1\"").arg(control.name));
            clickAt(at);
        }
        return;
    }
    // Popup controls other than menu items take the general paths of useControl.
    useControl(control);
}

void Walker::stepInModal(const Reach& reach)
{
    QWidget* modal = reach.modal;
    const QString where = windowName(modal);
    // Dialogs left alone, and dialogs with no reachable control, are only dismissed.
    if (isLeftAlone(modal) || reach.controls.empty()) {
        log(where, QStringLiteral("Escape"));
        chord({QStringLiteral("Escape")});
        return;
    }
    if (isFileDialog(modal)) {
        // Only a name in the folder the program chose: the walk never leaves its own folders.
        auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name || !name->isVisible() || chance(50)) {
            log(where, QStringLiteral("Escape"));
            chord({QStringLiteral("Escape")});
            return;
        }
        // The name comes from the step number (step 17 gives passo17), so names from different
        // steps never coincide.
        const QString file = QStringLiteral("passo%1").arg(m_steps);
        log(where, QStringLiteral("nome \"%1\" e Invio").arg(file));
        // The field's rect is mapped to global coordinates because every pointer input takes
        // screen points. Clicking and then selecting all with Control+A makes the typed name
        // replace whatever the dialog proposed.
        clickAt(pointIn(QRect(name->mapToGlobal(QPoint()), name->size())));
        chord({QStringLiteral("Control_L"), QStringLiteral("a")});
        type(file);
        chord({QStringLiteral("Return")});
        return;
    }
    // Escape in 12% of cases, then Return in 6% of the rest; otherwise a uniformly chosen control
    // is used.
    if (chance(12)) {
        log(where, QStringLiteral("Escape"));
        chord({QStringLiteral("Escape")});
        return;
    }
    if (chance(6)) {
        log(where, QStringLiteral("Invio"));
        chord({QStringLiteral("Return")});
        return;
    }
    useControl(reach.controls[std::size_t(below(int(reach.controls.size())))]);
}

void Walker::stepOnDesktop(const Reach& reach)
{
    // While an overlay control is reachable, 80% of desktop steps go to one of them.
    std::vector<const Control*> overlay;
    for (const Control& control : reach.controls)
        if (control.kind == ControlKind::overlay)
            overlay.push_back(&control);
    if (!overlay.empty() && chance(80)) {
        useControl(*overlay[std::size_t(below(int(overlay.size())))]);
        return;
    }
    // Someone typing goes on typing: a text field with the keyboard is used again more often
    // than any other control.
    const Control* typedIn = nullptr;
    // If several text controls report focus, the last one in the list wins.
    for (const Control& control : reach.controls)
        if (control.kind == ControlKind::text && control.widget && control.widget->hasFocus())
            typedIn = &control;
    // Only a canvas in the window where a tool button was clicked in the previous step qualifies.
    const Control* canvasOfTool = nullptr;
    for (const Control& control : reach.controls)
        if (control.kind == ControlKind::canvas && m_toolChosenIn && control.widget &&
            control.widget->window() == m_toolChosenIn)
            canvasOfTool = &control;
    // Cleared here, so the boost lasts one step; useControl sets it again if this step clicks
    // another tool button.
    m_toolChosenIn = nullptr;
    // With every alternative live the weights total 283, and the tool's canvas gets 150/283, about
    // 53%. Without a focused field or a tool canvas they total 103, and 45 when nothing is
    // reachable. The lambdas capture by reference, and those with zero weight never run, so a null
    // typedIn or canvasOfTool is never dereferenced.
    const std::vector<Weighted> choices{
        {typedIn ? 30 : 0, [&] { useControl(*typedIn); }},
        {canvasOfTool ? 150 : 0, [&] { useControl(*canvasOfTool); }},
        {reach.controls.empty() ? 0 : 58,
         [&] { useControl(reach.controls[std::size_t(below(int(reach.controls.size())))]); }},
        {18, [&] { keyToFocus(); }},
        {6, [&] { useTrayIcon(); }},
        {4, [&] { pressHotkey(); }},
        {5, [&] { startLater(); }},
        {3, [&] { closeAWindow(reach); }},
        {3, [&] { anotherProgramCopies(); }},
        {6,
         [&] {
             const auto duration = std::chrono::milliseconds(300 + below(2200));
             log(QStringLiteral("-"), QStringLiteral("pausa di %1 ms").arg(duration.count()));
             pause(duration);
         }},
    };
    int total = 0;
    for (const Weighted& choice : choices)
        total += choice.weight;
    // With a total of 103 and the first two weights zero: a pick of 40 lands on a random control,
    // since 40 < 58. A pick of 60 becomes 2 after subtracting 58, which is below 18, so keyToFocus
    // runs.
    int pick = below(total);
    for (const Weighted& choice : choices) {
        if (pick < choice.weight) {
            choice.run();
            return;
        }
        pick -= choice.weight;
    }
}

void Walker::useControl(const Control& control)
{
    // The QPointer is null once the widget was destroyed after the reach was taken; such a control
    // is skipped.
    if (!control.widget)
        return;
    const QString where = windowName(control.widget);
    // The starting point is drawn once. A drag target is drawn separately within the same rect, so
    // a drag can be as short as zero pixels.
    const QPoint at = pointIn(control.rect);
    const auto say = [&](const QString& what) { log(where, what + QStringLiteral(" ") + control.name); };
    switch (control.kind) {
    case ControlKind::button:
    case ControlKind::other:
    case ControlKind::tab:
    case ControlKind::list:
    case ControlKind::menuBarItem:
    case ControlKind::menuItem:
        // The chances are conditional: a drag for 15% of 'other' controls, then a right click in
        // 8% of what is left, then a double click in 7% of the rest (never on menu bar items), and
        // otherwise a plain click.
        if (control.kind == ControlKind::other && chance(15)) {
            say(QStringLiteral("trascina su"));
            dragFrom(at, pointIn(control.rect));
        } else if (chance(8)) {
            say(QStringLiteral("clic destro su"));
            clickAt(at, XInput::Button::right);
        } else if (control.kind != ControlKind::menuBarItem && chance(7)) {
            say(QStringLiteral("doppio clic su"));
            clickAt(at, XInput::Button::left, 2);
        } else {
            say(QStringLiteral("clic su"));
            clickAt(at);
            // Clicking a ToolButton records its window, which makes the next desktop step strongly
            // favour the canvas there.
            if (dynamic_cast<const vorlix::ToolButton*>(control.widget.data()))
                m_toolChosenIn = control.widget->window();
        }
        return;
    case ControlKind::choice:
        if (chance(25)) {
            say(QStringLiteral("rotella su"));
            // One wheel notch; a coin toss decides the direction.
            wheelAt(at, chance(50), 1);
        } else {
            say(QStringLiteral("clic su"));
            clickAt(at);
        }
        return;
    case ControlKind::slider:
        // A slider is dragged half the time, wheeled 1–3 notches a quarter of the time, and
        // clicked otherwise.
        if (chance(50)) {
            say(QStringLiteral("trascina"));
            dragFrom(at, pointIn(control.rect));
        } else if (chance(50)) {
            say(QStringLiteral("rotella su"));
            wheelAt(at, chance(50), 1 + below(3));
        } else {
            say(QStringLiteral("clic su"));
            clickAt(at);
        }
        return;
    case ControlKind::text: {
        // On X a middle click pastes the primary selection.
        if (chance(8)) {
            say(QStringLiteral("clic centrale (incolla la selezione) in"));
            clickAt(at, XInput::Button::middle);
            return;
        }
        say(QStringLiteral("clic e scrive in"));
        clickAt(at);
        // The draw is split into buckets: 0–54 types a word, 55–64 pastes, 65–79 presses an
        // editing chord, 80–89 presses Return, and 90–99 presses Escape or Tab.
        const int what = below(100);
        if (what < 55) {
            type(QString::fromLatin1(words[below(int(std::size(words)))]));
        } else if (what < 65) {
            chord({QStringLiteral("Control_L"), QStringLiteral("v")}); // what is copied is pasted
        } else if (what < 80) {
            static const char* const chords[] = {"Control_L+a", "Control_L+c", "Control_L+v", "Control_L+x",
                                                 "Control_L+z", "BackSpace",   "Delete"};
            // Split on '+' into key names; BackSpace and Delete become one-key chords.
            chord(QString::fromLatin1(chords[below(int(std::size(chords)))]).split(u'+'));
        } else if (what < 90) {
            chord({QStringLiteral("Return")});
        } else {
            chord({chance(50) ? QStringLiteral("Escape") : QStringLiteral("Tab")});
        }
        return;
    }
    case ControlKind::canvas: {
        // Six of the nine entries are empty, so two thirds of canvas actions hold no modifier and
        // Shift, Alt and Control each get one ninth.
        static const char* const modifierSets[] = {"", "", "", "", "", "", "Shift_L", "Alt_L", "Control_L"};
        const QString modifiers = QString::fromLatin1(modifierSets[below(int(std::size(modifierSets)))]);
        // An empty modifier gives an empty list, so nothing is held down.
        const QStringList held = modifiers.isEmpty() ? QStringList() : QStringList{modifiers};
        // The buckets are drag 45%, click 25%, double click 10%, right click 6%, middle click 2%
        // and wheel 12%.
        const int what = below(100);
        if (what < 45) {
            say(QStringLiteral("trascina %1 su").arg(modifiers));
            dragFrom(at, pointIn(control.rect), held);
        } else if (what < 70) {
            say(QStringLiteral("clic su"));
            clickAt(at);
        } else if (what < 80) {
            say(QStringLiteral("doppio clic su"));
            clickAt(at, XInput::Button::left, 2);
        } else if (what < 86) {
            say(QStringLiteral("clic destro su"));
            clickAt(at, XInput::Button::right);
        } else if (what < 88) {
            say(QStringLiteral("clic centrale su"));
            clickAt(at, XInput::Button::middle);
        } else {
            say(QStringLiteral("rotella %1 su").arg(modifiers));
            wheelAt(at, chance(50), 1 + below(3), held);
        }
        return;
    }
    case ControlKind::overlay: {
        // An overlay is dragged on 50% of the time, clicked 20% of the time, and sent a key
        // otherwise.
        const int what = below(100);
        if (what < 50) {
            say(QStringLiteral("trascina su"));
            dragFrom(at, pointIn(control.rect));
        } else if (what < 70) {
            say(QStringLiteral("clic su"));
            clickAt(at);
        } else {
            const QString key = QString::fromLatin1(overlayKeys[below(int(std::size(overlayKeys)))]);
            say(QStringLiteral("tasto %1 su").arg(key));
            // The pointer is moved onto the overlay before the key is pressed.
            moveTo(at);
            chord(key.split(u'+'));
        }
        return;
    }
    }
}

void Walker::keyToFocus()
{
    // When no widget has focus, the keys still go out through the X server; only the log notes
    // that no window was active.
    const QWidget* focus = QApplication::focusWidget();
    const QString where = focus ? windowName(focus) : QStringLiteral("(nessuna finestra attiva)");
    // A single letter a–z comes 25% of the time, a word 7.5% (10% of the rest), and otherwise a
    // chord from windowKeys.
    if (chance(25)) {
        const QString letter(QChar(u'a' + below(26)));
        log(where, QStringLiteral("tasto %1").arg(letter));
        chord({letter});
        return;
    }
    if (chance(10)) {
        const QString word = QString::fromLatin1(words[below(int(std::size(words)))]);
        log(where, QStringLiteral("scrive \"%1\"").arg(word));
        type(word);
        return;
    }
    const QString keys = QString::fromLatin1(windowKeys[below(int(std::size(windowKeys)))]);
    log(where, QStringLiteral("tasti %1").arg(keys));
    chord(keys.split(u'+'));
}

void Walker::pressHotkey()
{
    const QString keys = QString::fromLatin1(hotkeys[below(int(std::size(hotkeys)))]);
    log(QStringLiteral("scrivania"), QStringLiteral("scorciatoia globale %1").arg(keys));
    chord(keys.split(u'+'));
}

void Walker::startLater()
{
    QString argument;
    const int what = below(100);
    // Draws 0–34 pick a picture when there are any, and draws up to 44 pick a broken file, so with
    // no pictures the broken files get 45%. Everything else gets a link.
    if (what < 35 && !m_options.pictures.isEmpty())
        argument = m_options.pictures[below(int(m_options.pictures.size()))];
    else if (what < 45 && !m_options.brokenFiles.isEmpty())
        argument = m_options.brokenFiles[below(int(m_options.brokenFiles.size()))];
    else
        argument = QString::fromLatin1(links[below(int(std::size(links)))]);
    log(QStringLiteral("avvio successivo"), argument);
    // Queued rather than called at once, so the hand-over follows the inputs already waiting.
    then(10ms, [this, argument] { m_shell.handleArguments({argument}); });
}

void Walker::closeAWindow(const Reach& reach)
{
    std::vector<QWidget*> closable;
    // Popups, tooltips and notification windows are left out of the windows to close.
    for (const QPointer<QWidget>& window : reach.windows)
        if (window && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip &&
            !window->testAttribute(Qt::WA_X11NetWmWindowTypeNotification))
            closable.push_back(window);
    if (closable.empty())
        return;
    QWidget* window = closable[std::size_t(below(int(closable.size())))];
    log(windowName(window), QStringLiteral("il gestore delle finestre la chiude"));
    // The native window id is read now, and the close request goes through XInput 10 ms later.
    const std::uint32_t id = std::uint32_t(window->winId());
    then(10ms, [this, id] { m_input.closeWindow(id); });
}

void Walker::useTrayIcon()
{
    const TrayProbe tray;
    // With no icon found for this process, or no place on screen for it, nothing is queued; the
    // step's pause still follows.
    const std::optional<std::uint32_t> icon = tray.embeddedIconOf(getpid());
    const std::optional<QRect> place = icon ? tray.screenRect(*icon) : std::nullopt;
    if (!place) {
        log(QStringLiteral("vassoio"), QStringLiteral("nessuna icona da cliccare"));
        return;
    }
    const bool right = chance(70);
    log(QStringLiteral("vassoio"),
        right ? QStringLiteral("clic destro sull'icona") : QStringLiteral("clic sull'icona"));
    // The centre is passed to XInput as it is, without the devicePixelRatio scaling that moveTo
    // applies.
    const QPoint center = place->center();
    then(10ms, [this, center] { m_input.move(center.x(), center.y()); });
    then(30ms, [this, right] { m_input.press(right ? XInput::Button::right : XInput::Button::left); });
    then(40ms, [this, right] { m_input.release(right ? XInput::Button::right : XInput::Button::left); });
}

// xclip holds the clipboard until another program takes it, as an editor or a browser does.
void Walker::anotherProgramCopies()
{
    // An image 40% of the time when pictures exist; otherwise the text is read from the copiedText
    // file through -i.
    const bool picture = chance(40) && !m_options.pictures.isEmpty();
    QStringList arguments{QStringLiteral("-selection"), QStringLiteral("clipboard")};
    QString what;
    if (picture) {
        const QString file = m_options.pictures[below(int(m_options.pictures.size()))];
        arguments << QStringLiteral("-t") << QStringLiteral("image/png") << QStringLiteral("-i") << file;
        what = QStringLiteral("un'immagine (%1)").arg(file);
    } else {
        arguments << QStringLiteral("-i") << m_options.copiedText;
        what = QStringLiteral("un testo");
    }
    log(QStringLiteral("un altro programma"), QStringLiteral("copia %1").arg(what));
    // Started detached, so the walk does not wait for xclip.
    then(10ms, [arguments] { QProcess::startDetached(QStringLiteral("xclip"), arguments); });
}

// ---- Inputs

void Walker::then(std::chrono::milliseconds delay, Input input) { m_pending.push_back({delay, std::move(input)}); }

void Walker::moveTo(QPoint global, std::chrono::milliseconds delay)
{
    // Logical coordinates are scaled to device pixels: with a ratio of 2, (100,50) becomes
    // (200,100).
    const QPoint device = global * m_options.devicePixelRatio;
    then(delay, [this, device] { m_input.move(device.x(), device.y()); });
}

void Walker::clickAt(QPoint global, XInput::Button button, int count)
{
    moveTo(global);
    // A count of 2 queues move, press, release, press, release, with gaps of 30 and 40 ms between
    // them.
    for (int i = 0; i < count; ++i) {
        then(30ms, [this, button] { m_input.press(button); });
        then(40ms, [this, button] { m_input.release(button); });
    }
}

void Walker::dragFrom(QPoint from, QPoint to, const QStringList& modifiers)
{
    // Modifiers go down before the move and up after the release, so they are held for the whole
    // drag; names with no keysym are skipped.
    for (const QString& modifier : modifiers)
        if (const auto keysym = XInput::keysymNamed(modifier.toStdString()))
            then(5ms, [this, keysym] { m_input.keyDown(*keysym); });
    moveTo(from);
    then(30ms, [this] { m_input.press(XInput::Button::left); });
    // Between 3 and 10 steps, 20 ms apart. From (0,0) to (90,30) in 3 steps the pointer passes
    // (30,10), (60,20) and (90,30).
    const int moves = 3 + below(8);
    for (int i = 1; i <= moves; ++i)
        moveTo(from + (to - from) * i / moves, 20ms);
    then(40ms, [this] { m_input.release(XInput::Button::left); });
    for (const QString& modifier : modifiers)
        if (const auto keysym = XInput::keysymNamed(modifier.toStdString()))
            then(5ms, [this, keysym] { m_input.keyUp(*keysym); });
}

void Walker::wheelAt(QPoint global, bool up, int notches, const QStringList& modifiers)
{
    // Modifiers wrap the wheel notches the same way they wrap a drag.
    for (const QString& modifier : modifiers)
        if (const auto keysym = XInput::keysymNamed(modifier.toStdString()))
            then(5ms, [this, keysym] { m_input.keyDown(*keysym); });
    moveTo(global);
    const XInput::Button button = up ? XInput::Button::wheelUp : XInput::Button::wheelDown;
    for (int i = 0; i < notches; ++i) {
        // Each notch is one press and release of the wheel button.
        then(20ms, [this, button] { m_input.press(button); });
        then(5ms, [this, button] { m_input.release(button); });
    }
    for (const QString& modifier : modifiers)
        if (const auto keysym = XInput::keysymNamed(modifier.toStdString()))
            then(5ms, [this, keysym] { m_input.keyUp(*keysym); });
}

void Walker::chord(const QStringList& keys)
{
    // Unknown key names are dropped, so a chord made only of unknown names queues nothing.
    std::vector<std::uint32_t> keysyms;
    for (const QString& key : keys)
        if (const auto keysym = XInput::keysymNamed(key.toStdString()))
            keysyms.push_back(*keysym);
    for (const std::uint32_t keysym : keysyms)
        then(8ms, [this, keysym] { m_input.keyDown(keysym); });
    // Keys are released in reverse: Control_L+Shift_L+z goes down as Control, Shift, z and up as
    // z, Shift, Control.
    for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it)
        then(8ms, [this, keysym = *it] { m_input.keyUp(keysym); });
}

void Walker::type(const QString& text)
{
    // Each character except a space is used as its own keysym name, and chord drops any that
    // keysymNamed does not know. "ciao mondo" becomes c, i, a, o, space, m, …
    for (const QChar c : text)
        chord({c == u' ' ? QStringLiteral("space") : QString(c)});
}

void Walker::pause(std::chrono::milliseconds duration)
{
    // Does nothing when run; tick applies its delay before the next input.
    then(duration, [] {});
}

} // namespace vorlix::test
