#pragma once
// Turns a request for a picture of the screen into CapturedShot values: the busy guard,
// the program the shot belongs to, this program's menus, tool tips and notices taken off
// the screen with what they left behind (PassingWindows), the frozen screens under the
// selection overlay, the crop of a frozen picture or a live grab, the PNG encoding and the
// last area captured.
//
// Rectangles are in points of one screen, origin at its top-left corner; the pointer is in
// global logical pixels. Every entry point is a coroutine on the main thread: while it
// waits (the overlay, the delay, the desktop portal) the event loop goes on, and a second
// request arriving meanwhile is dropped (no shot, no error), not queued.
//
// What it may do it asks its screen source (capabilities()). Where the source grabs live
// (X11) no permission is needed and screens are grabbed at any moment. Where it does not
// (the desktop portal of a Wayland session) every picture is one of all screens at once,
// asked for each time: areas and screens are cut from it as from frozen screens. What the
// source cannot do at all (window and scrolling captures under Wayland) is refused with
// the source's reason.

#include "app/capture/CapturedShot.h"
#include "app/capture/PassingWindows.h"
#include "app/capture/ScreenFingerprint.h"
#include "app/capture/SelectionOverlay.h"
#include "app/capture/SelectionWindows.h"
#include "platform/PointerPlace.h"
#include "platform/ScreenSource.h"

#include "core/model/Geometry.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QPoint>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace vorlix {

// Why a capture ended without a shot or failed, for those who turn it on (info).
Q_DECLARE_LOGGING_CATEGORY(captureLog)

class HotkeyCenter;
class Settings;
class ScrollCaptureControl;

struct CaptureError {
    enum class Kind {
        permissionDenied, // the desktop refused the picture
        displayNotFound,  // no screen to capture, or it is gone
        encodingFailed,   // the picture could not be encoded
        platform,         // any other failure of the platform, with its own message
    };

    Kind kind = Kind::platform;
    QString message; // Italian, for an alert

    static CaptureError permissionDenied();
    static CaptureError displayNotFound();
    static CaptureError encodingFailed();
    // A window whose pixels only the screen showed, and not all of them: another window
    // lay over part of it.
    static CaptureError windowCovered();
    static CaptureError platform(const QString& message) { return {Kind::platform, message}; }
    bool operator==(const CaptureError&) const = default;
};

// One shot, nothing (cancelled, busy, nothing to capture) or a failure.
using CaptureOutcome = std::variant<std::optional<CapturedShot>, CaptureError>;
// The shots of an overlay capture (empty when cancelled or busy) or a failure.
using CaptureListOutcome = std::variant<std::vector<CapturedShot>, CaptureError>;

// The screen and rectangle (in its points) of the last area captured through the overlay.
struct CaptureArea {
    std::uint32_t screenId = 0;
    Rect rect;

    bool operator==(const CaptureArea&) const = default;
};

// What one screen showed at one moment.
struct ScreenShown {
    ScreenInfo screen;
    ScreenFingerprint fingerprint;
};
using ScreensShown = std::vector<ScreenShown>;

class CaptureService {
public:
    using OverlayFactory = std::function<std::unique_ptr<SelectionOverlay>(SelectionOverlaySetup)>;
    using PointerPosition = std::function<QPoint()>;

    // Without `overlays` the service shows the overlay of this session's screens, on
    // windows it keeps from one capture to the next; without `pointer` it asks a
    // PointerPlace. A scrolling capture grabs Escape in `hotkeys` while it collects frames.
    CaptureService(ScreenSource& source, Settings& settings, HotkeyCenter& hotkeys, OverlayFactory overlays = {},
                   PointerPosition pointer = {});
    ~CaptureService();
    CaptureService(const CaptureService&) = delete;
    CaptureService& operator=(const CaptureService&) = delete;

    // An area chosen through the overlay; its first shot.
    QCoro::Task<CaptureOutcome> captureArea();
    // The whole screen under the pointer (the first screen when the pointer is on none).
    QCoro::Task<CaptureOutcome> captureFullScreen();
    // The last area captured through the overlay again; the overlay when there is none or
    // its screen is gone.
    QCoro::Task<CaptureOutcome> captureRepeatArea();
    // Waits `delay` (the captureDelay setting, whose row keeps it within its limits), then
    // captures the screen under the pointer.
    QCoro::Task<CaptureOutcome> captureDelayed(std::chrono::milliseconds delay);
    // Every wait before a capture: the delay of a delayed capture, the pause that lets a
    // form close before the screen is frozen. A wait does not count as capturing, so
    // another capture may run meanwhile.
    static QCoro::Task<void> waitBeforeCapture(std::chrono::milliseconds delay);
    // While it lives, every wait before a capture waits what `wait` makes of the delay asked
    // for instead (a test: a record of the delays, and no wait); overrides nest and end in
    // reverse order. Main thread only.
    class WaitOverride {
    public:
        using Wait = std::function<std::chrono::milliseconds(std::chrono::milliseconds)>;
        explicit WaitOverride(Wait wait);
        ~WaitOverride();
        WaitOverride(const WaitOverride&) = delete;
        WaitOverride& operator=(const WaitOverride&) = delete;

    private:
        Wait m_previous;
    };
    // The front window of the program whose window is active; a beep and no shot when
    // there is none, it is this program, or none of the program's windows could be picked.
    QCoro::Task<CaptureOutcome> captureActiveWindow();
    // The same for the program of `active`, the window that was active when the capture
    // was asked for (before a question of this program took the front).
    QCoro::Task<CaptureOutcome> captureFrontWindowOf(std::optional<WindowInfo> active);
    // The window that has the focus now; nullopt when there is none.
    std::optional<WindowInfo> activeWindow() const { return m_source.activeWindow(); }
    // The window in front as the person sees it: while the overlay of a capture covers the
    // screens, the one that was active when it opened, else the one active now.
    std::optional<WindowInfo> windowInFront() const;
    // Ends the choice under way on the overlay of a capture as Escape does, and resumes once
    // that capture has ended and the screens show again what lay under the overlay (at most
    // leaveTimeout for each); at once when no overlay is open. For a capture that another
    // command asked for while the person was choosing.
    QCoro::Task<void> endSelection();
    // What the session lets the captures do.
    ScreenCapabilities capabilities() const { return m_source.capabilities(); }
    // The overlay capture: one shot for an area or a screen, one per picked window.
    QCoro::Task<CaptureListOutcome> captureWithOverlay(SelectionMode mode);
    // An area chosen on the live screen, photographed again and again while the user
    // scrolls the page under it by hand, the frames stitched into one tall shot when
    // "Fatto" is pressed. Nothing when "Annulla" or Escape ends it, or no frame was taken.
    // Stops by itself at ScrollStitcher::maximumHeight rows and keeps what it has.
    QCoro::Task<CaptureOutcome> captureScrolling();
    // Ends the scrolling capture that is collecting frames as "Fatto" does; false when none is.
    bool finishScrolling();

    // What every screen shows now, before a window of this program covers part of it, for
    // untilUncovered. Nothing without live grabs, where the screen cannot be looked at at
    // will, nor when no screen could be.
    std::optional<ScreensShown> screensShown();
    // Resumes once the screen shows again what it showed in `before` where `frame` is (the
    // place, in global logical pixels, of a window of this program that is leaving) and as
    // far around it as a shadow reaches, so that a capture that follows shows neither the
    // window nor its shadow. A compositing manager paints the screen again only a while
    // after a window has gone, a loaded one much later; one that fades windows out shows
    // the window and its shadow paler from one moment to the next, and may hold one of
    // those moments for a while. Gives up waiting after leaveTimeout, as when what was
    // under the window changed meanwhile.
    QCoro::Task<void> untilUncovered(QRect frame, ScreensShown before);
    // The same for `area` itself (global logical pixels): the part of the screen a capture
    // takes, from which a window of this program that covered it all is leaving.
    QCoro::Task<void> untilShownAgain(QRect area, ScreensShown before);

    bool isCapturing() const { return m_isCapturing; }
    std::optional<CaptureArea> lastArea() const { return m_lastArea; }

    // How long a live grab waits for the server to repaint where the overlay was.
    static constexpr std::chrono::milliseconds overlayRemovalPause{40};
    // How often untilUncovered looks at the screen, and for how long at most.
    static constexpr std::chrono::milliseconds leavePollInterval{15};
    static constexpr std::chrono::milliseconds leaveTimeout{1000};
    // How long untilUncovered looks at a place that shows what it showed before, where the
    // window that left it has not been seen there.
    static constexpr std::chrono::milliseconds unpaintedWindowPause{150};
    // How often untilUncovered asks for the window's place to be painted again meanwhile.
    static constexpr std::chrono::milliseconds leaveRepaintInterval{250};
    // How far around a window untilUncovered looks, in logical pixels: the shadows that
    // xcompmgr and picom draw by default reach at most 21 beyond a window's edges, larger
    // ones set by the user further.
    static constexpr int shadowReach = 64;
    // The pause after each frame of a scrolling capture, in which the user scrolls.
    static constexpr std::chrono::milliseconds scrollFramePause{250};

private:
    class BusyGuard;
    class SelectionUnderWay;
    using FrozenPictures = std::map<std::uint32_t, QImage>;

    // The overlay of the capture under way while the person chooses on it.
    struct OpenSelection {
        SelectionOverlay* overlay = nullptr;
        std::optional<WindowInfo> front; // the window active when it opened
        std::vector<ScreenInfo> screens;
        FrozenPictures frozen;               // what it shows of the screens it froze
        std::optional<ScreensShown> underIt; // what the live screens showed under it
    };

    // The source's reason as a failure, when it lacks `capability`.
    std::optional<CaptureError> refusal(ScreenCapability capability) const;
    // Every screen's picture: grabbed live (screens that fail are left out) or, without live
    // grabs, all at once from the source.
    QCoro::Task<std::variant<FrozenPictures, CaptureError>> freezeScreens(std::vector<ScreenInfo> screens);
    // `points` of `screen` grabbed now; a failure without live grabs.
    std::variant<QImage, CaptureError> liveGrab(const ScreenInfo& screen, const QRectF& points);
    // `points` of `screen` from its frozen picture, else grabbed live.
    std::variant<QImage, CaptureError> picture(const ScreenInfo& screen, const QRectF& points,
                                               const FrozenPictures& frozen);
    // Takes this program's passing windows off the screen and keeps, for the capture under
    // way, what their places showed before them where they do not show it again in time.
    QCoro::Task<void> clearPassingWindows();
    // `points` of `screen` grabbed now, with what the passing windows left behind covered.
    ScreenGrab grabShown(const ScreenInfo& screen, const QRectF& points);
    // A capture of `points` of one screen outside the overlay: live where grabs are, else
    // from all screens' pictures at once.
    QCoro::Task<std::variant<QImage, CaptureError>> screenPicture(ScreenInfo screen, QRectF points);
    // What the screens show before a live overlay covers them; nothing when the overlay
    // shows frozen pictures, or the screens cannot be looked at.
    std::optional<ScreensShown> shownUnderLiveOverlay(const FrozenPictures& frozen);
    // Takes the overlay off the screen and resumes once `place` (global logical pixels) is
    // free of it: shows again what `before` holds, or after overlayRemovalPause without it.
    QCoro::Task<void> overlayLeaves(SelectionOverlay& overlay, QRect place, std::optional<ScreensShown> before);
    QCoro::Task<CaptureListOutcome> chosenArea(Selection selection, SelectionOverlay& overlay, FrozenPictures frozen,
                                               std::optional<ScreensShown> before,
                                               std::optional<SourceApplication> source);
    QCoro::Task<CaptureOutcome> collectScrolling(Selection selection, std::optional<SourceApplication> source);
    QCoro::Task<CaptureListOutcome> chosenWindows(std::vector<std::uint32_t> windows, std::vector<WindowInfo> offered,
                                                  FrozenPictures frozen);
    // Where the screen may show a window whose own pixels no compositing manager keeps.
    enum class WindowLeftOver {
        frozenOnly, // only in the frozen pictures: the overlay just left the screen
        live,       // also on the screen now: nothing of ours covered it
    };
    // `window`'s pixels: its own where they are kept, else what the screen showed of it when
    // nothing lay over it; nothing when it is gone, windowCovered when no picture holds it
    // all.
    std::variant<std::optional<QImage>, CaptureError> windowPicture(const WindowInfo& window,
                                                                    const FrozenPictures& frozen,
                                                                    WindowLeftOver leftOver);
    // finishedShot on the encoding thread: a 5K screen takes 150 ms to encode, time in
    // which the event loop goes on.
    QCoro::Task<std::variant<CapturedShot, CaptureError>> encodedShot(QImage image, double pixelsPerPoint,
                                                                      CaptureKind kind,
                                                                      std::optional<SourceApplication> source);

    ScreenSource& m_source;
    Settings& m_settings;
    HotkeyCenter& m_hotkeys;
    SelectionWindows m_windows;
    OverlayFactory m_overlays;
    std::unique_ptr<PointerPlace> m_pointerPlace;
    PointerPosition m_pointer;
    bool m_isCapturing = false;
    PassingWindows m_passing;
    // Of the capture under way, until its overlay shows.
    LeftBehind m_leftBehind;
    std::optional<CaptureArea> m_lastArea;
    ScrollCaptureControl* m_scrolling = nullptr; // while a scrolling capture collects frames
    std::optional<OpenSelection> m_selection;
    // One thread of its own, so that an encoder that spreads its work over the work pool
    // never waits behind the thread it runs on.
    QThreadPool m_encoder;
};

// The program of `window`; none for no window or one of this program's own.
std::optional<SourceApplication> applicationOf(const std::optional<WindowInfo>& window);
// The shot of `image`, encoded; encodingFailed when the picture cannot be encoded.
std::variant<CapturedShot, CaptureError> finishedShot(const QImage& image, double pixelsPerPoint, CaptureKind kind,
                                                      std::optional<SourceApplication> source);
// `points` of a screen at `scale` as whole device pixels holding all of it: the far edges
// rounded up, the near ones down.
QRect integralPixelRect(const Rect& points, double scale);
// The screen under `point` (the left and top edges inside, the right and bottom ones
// outside), else the first screen; nullptr when there are none.
const ScreenInfo* screenUnderPointer(QPoint point, const std::vector<ScreenInfo>& screens);

} // namespace vorlix
