#pragma once
// Where captured pixels come from: the screens of the session, its windows front to back,
// and pictures of a rectangle of one screen or of one window. Screen geometries and window
// frames are in logical global pixels (origin at the top-left corner of the first screen,
// y downwards); a rectangle to grab is in points of its own screen. Images carry their
// device pixel ratio and never show the mouse cursor.
//
// Each session has its source: X11 (x11/), which can do everything, and the desktop portal
// of a Wayland session (portal/), which gives one picture of the whole desktop when asked
// and nothing else. What a source can do is its capabilities(); what it cannot do, it
// answers with nothing or an error, never with other pixels.
//
// Every picture a source hands out, whichever way (a screen, a rectangle, a window, the
// pixels beneath others, every screen at once), keeps its QImage format's promise
// (core/imaging/FormatPromise.h): an opaque format holds 0xFF in the byte Qt reads as alpha,
// a premultiplied one no colour above its alpha. Nothing above a source checks again: the
// editor, the exports and the pins draw its pixels as their format says. The X server
// leaves the first undefined and lets a client break the second; the X11 source makes both
// as it copies the pixels in, the portal's as it decodes its file, the fake as a test gives
// it its pictures. The contract test of each source checks it on windows that tempt it.

#include "platform/ScreenCapabilities.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <variant>
#include <vector>

namespace vorlix {

struct ScreenInfo {
    // The system's number of the screen (on X11 the RandR output of the monitor).
    std::uint32_t id = 0;
    QString name;
    QRect geometry;
    double devicePixelRatio = 1.0;

    bool operator==(const ScreenInfo&) const = default;
};

struct WindowInfo {
    // The system's number of the window (on X11 the client window's id).
    std::uint32_t id = 0;
    QString title;
    // The window with its decorations, without client-side shadows.
    QRect frame;
    std::optional<std::int64_t> pid;
    bool ours = false;
    // The program the window belongs to (on X11 its WM_CLASS class, else the process's
    // command name); empty when nothing says.
    QString ownerName;
    // The program's own name for itself: on X11 its desktop file's id where the window
    // gives one (_GTK_APPLICATION_ID, _KDE_NET_WM_DESKTOP_FILE), else its WM_CLASS class;
    // empty when nothing says.
    QString applicationID;
    // Another shown window lay over part of this one when the list was read, so that the
    // screen did not show all of it.
    bool obscured = false;

    bool operator==(const WindowInfo&) const = default;
};

// Whether a window list holds this program's own windows (marked `ours`) among the others.
enum class OwnWindows { leftOut, listed };

struct ScreenGrabError {
    enum class Kind {
        displayNotFound, // the screen is not (or no longer) shown
        grabFailed,      // the session gave no picture
        refused,         // the session, or the user asked by it, said no
    };

    Kind kind = Kind::grabFailed;
    // The source's own words, in Italian, where it says more than the kind; empty otherwise.
    QString reason;

    static ScreenGrabError displayNotFound() { return {Kind::displayNotFound, {}}; }
    static ScreenGrabError grabFailed(QString reason = {}) { return {Kind::grabFailed, std::move(reason)}; }
    // The message for an alert: the reason, else the kind's own.
    QString message() const;
    bool operator==(const ScreenGrabError&) const = default;
};

using ScreenGrab = std::variant<QImage, ScreenGrabError>;
// Each screen's picture by screen id, or why there is none: in device pixels, the picture's
// device pixel ratio mapping them to the screen's points (the screen's own ratio, unless the
// desktop gave the picture at more pixels than the windowing system tells of).
using ScreenPictures = std::map<std::uint32_t, QImage>;
using ScreensGrab = std::variant<ScreenPictures, ScreenGrabError>;

struct WindowGrabError {
    enum class Kind {
        gone,    // the window is not (or no longer) shown
        notKept, // no compositing manager keeps the window's pixels apart from the screen's
    };

    Kind kind = Kind::gone;
    bool operator==(const WindowGrabError&) const = default;
};

using WindowGrab = std::variant<QImage, WindowGrabError>;

class ScreenSource {
public:
    virtual ~ScreenSource() = default;

    // What this session allows; the same for the source's whole life.
    virtual ScreenCapabilities capabilities() const = 0;

    virtual std::vector<ScreenInfo> screens() const = 0;
    // The shown windows, the front one first, without those of `excluded` and, unless
    // `own` lists them, without this program's windows (by process id); windows too small
    // or too transparent to pick (40 logical pixels or less across, an opacity of 5 % or
    // less) are left out.
    virtual std::vector<WindowInfo> windowsFrontToBack(const std::set<std::uint32_t>& excluded = {},
                                                       OwnWindows own = OwnWindows::leftOut) const = 0;
    // The window that has the focus now, ours included; nullopt when there is none.
    virtual std::optional<WindowInfo> activeWindow() const = 0;

    // The pixels under `points`, a rectangle in points of `screen` (origin at its top-left
    // corner), at the screen's device pixel ratio; fails with displayNotFound when the
    // screen is not (or no longer) one of screens().
    virtual ScreenGrab grab(const ScreenInfo& screen, const QRectF& points) = 0;
    // The window's own pixels as a compositing manager keeps them, also where other windows
    // cover it, without client-side shadows. Without one the server keeps no pixels of a
    // window apart from the screen's (notKept): only the screen shows the window, where
    // nothing covers it, and whatever else lies there (a window that just left) until the
    // window has painted again. Never the screen's pixels in place of the window's.
    virtual WindowGrab grabWindow(std::uint32_t window) = 0;
    // The pixels under `points` of `screen` as the one window that holds them all shows them
    // itself: without the windows of `leftOut` in front of it, and without the shadows and
    // fades a compositing manager draws over it. Nothing when no window holds them all,
    // another window lies over part of them, or the window's pixels are not kept apart from
    // the screen's (no compositing manager) or are not all opaque.
    virtual std::optional<QImage> grabBeneath(const ScreenInfo& screen, const QRectF& points,
                                              const std::set<std::uint32_t>& leftOut)
    {
        (void)screen;
        (void)points;
        (void)leftOut;
        return std::nullopt;
    }
    // Asks the compositing manager, where one runs, to paint `points` of `screen` again from
    // the windows it shows: one that lost count of a window that left (xcompmgr fading
    // windows out, at times) goes on showing it there until something else is drawn there.
    virtual void repaint(const ScreenInfo& screen, const QRectF& points)
    {
        (void)screen;
        (void)points;
    }
    // Asks for `window` to be brought to the front and given the focus, as a pager would;
    // the window manager may decline.
    virtual void activateWindow(std::uint32_t window) = 0;

    ScreenGrab grabScreen(const ScreenInfo& screen)
    {
        return grab(screen, QRectF(QPointF(0, 0), QSizeF(screen.geometry.size())));
    }

    // Every one of `screens` as it shows at one moment; the only way to the screens of a
    // source without live grabs, which may have to ask the desktop (and the desktop the
    // user) first. `done` runs once, on the main thread: at once where grabs are live (a
    // screen that cannot be grabbed is left out), later otherwise; not at all once the
    // source is gone.
    virtual void grabScreensAtOnce(const std::vector<ScreenInfo>& screens, std::function<void(ScreensGrab)> done);
};

// The number of pixels `points` cover at `scale`, to the nearest whole number, a half
// going away from zero (3.25 points at scale 2 are 7 pixels).
int pixelLength(double points, double scale);
// `points` of a screen as device pixels of that screen, its top-left corner at (0, 0).
QRect pixelRect(const QRectF& points, double scale);
// The screen a global rectangle lies on: the one it covers most, the earlier one on a
// tie, the first when it covers none; nullptr when there are no screens.
const ScreenInfo* screenOf(const QRect& rect, const std::vector<ScreenInfo>& screens);

// Each screen's part of one picture of the whole desktop (device pixels, the desktop's
// bounding box), at the picture's own pixels, its device pixel ratio the one that maps them
// to the screen's points (which may differ from the ratio the screen reports); screens outside
// the picture are left out.
ScreenPictures splitDesktopPicture(const QImage& desktop, const std::vector<ScreenInfo>& screens);

// The screen source of this session, as the session's platform is chosen
// (PlatformSession.h): the desktop portal in a Wayland session, X11 when the application
// runs on the xcb platform, otherwise an empty fake.
std::unique_ptr<ScreenSource> makePlatformScreenSource();

} // namespace vorlix
