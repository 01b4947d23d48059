#pragma once
// The program's own windows that pass over the screen for a moment: menus and the other
// pop-ups, tool tips and notices, and the windows marked as passing (the quick preview).
// A capture holds none of them, nor what one leaves behind: without a compositing manager
// the windows under a menu that has just closed show its pixels until they have painted
// again (this program's own only once the capture lets the event loop run), and a
// compositing manager may fade it out for a while.
//
// So the place each of them is about to cover (its frame and, under a compositing manager,
// as far as a shadow reaches) is grabbed as it shows, before the server shows it. When a
// capture starts, leave() closes those still shown and resumes once the places of all that
// showed lately show again what they showed before, the event loop painting meanwhile.
// Where a place has not within settleTimeout (a program that paints slowly or has hung, a
// picture that changes by itself), the capture takes what it showed before the window came.
// With none of them shown lately, leave() resumes at once, having looked at nothing.

#include "platform/ScreenSource.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRectF>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

class QWidget;

namespace vorlix {

// What `points` of `screen` (its device pixels `pixels`) showed before a passing window.
struct ShownBefore {
    ScreenInfo screen;
    QRectF points;
    QRect pixels;
    QImage picture;
};

// The places that did not show again what they showed before, the earliest first.
using LeftBehind = std::vector<ShownBefore>;

// `picture`, the device pixels `pixels` of `screen`, with what `left` shows there painted
// over it: where places overlap, the earliest picture, taken before any of them showed.
void restoreShownBefore(QImage& picture, const ScreenInfo& screen, const QRect& pixels, const LeftBehind& left);

class PassingWindows final : public QObject {
public:
    // How often leave() looks at the places again, and for how long at most.
    static constexpr std::chrono::milliseconds pollInterval{5};
    static constexpr std::chrono::milliseconds settleTimeout{250};
    // How long after a window has gone leave() still looks at its place: later, what the
    // screen shows there is what the person sees, whatever the window left.
    static constexpr std::chrono::milliseconds memory{1000};
    // How far the frame a window manager draws around a window reaches at most.
    static constexpr int frameReach = 32;

    // Watches the windows of the application as they show and hide; grabs through `source`.
    explicit PassingWindows(ScreenSource& source);
    ~PassingWindows() override;
    PassingWindows(const PassingWindows&) = delete;
    PassingWindows& operator=(const PassingWindows&) = delete;

    // Makes `window`, a top-level window, one that passes, as pop-ups and tool tips do.
    static void markPassing(QWidget& window);
    static bool isPassing(const QWidget& window);

    // Closes the passing windows shown now and waits as said above; what the places that
    // did not show again what they showed before showed then.
    QCoro::Task<LeftBehind> leave();

    // A window of this program over all of `screen` (the selection overlay) has just left
    // it; `shown` is what the screen showed under it. A passing window that shows within
    // `memory`, before what lay under the overlay has painted again, counts it as what
    // showed under itself; a capture that starts within `memory` waits in leave(), for
    // settleTimeout at most, until the screen shows it again, and else takes the screen as
    // it shows.
    void uncovered(const ScreenInfo& screen, const QImage& shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One showing of one passing window.
    struct Showing {
        std::uint64_t serial = 0; // counts the showings
        QPointer<QWidget> window;
        std::optional<ShownBefore> before; // none where the screen cannot be grabbed at will
        std::optional<QElapsedTimer> gone; // since it hid
    };
    // What showed under a window that covered a whole screen and left.
    struct Uncovered {
        ShownBefore before;
        QElapsedTimer since;
    };

    void shown(QWidget& window);
    void hidden(const QWidget& window);
    // What the screen shows now where `window` is about to show, with what the windows
    // still shown cover as it showed before them.
    std::optional<ShownBefore> grabbedUnder(const QWidget& window);
    bool showsAgain(const ShownBefore& before);
    void closeShown();
    void forgetGone();

    ScreenSource& m_source;
    std::vector<Showing> m_showings; // in the order they showed
    std::vector<Uncovered> m_uncovered;
    std::uint64_t m_serial = 0;
};

} // namespace vorlix
