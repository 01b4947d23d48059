#pragma once
// Input and inspection of the test program's desktop through the usual X tools: keys and
// pointer through xdotool, the clipboard through xclip, windows found by title. Each
// call keeps the test program's event loop turning while it waits, so that the program
// can answer the tool (a clipboard it owns, a window it draws) and queued work runs.

#include "support/EventLoopWaits.h"
#include "support/desktop/ChildProcess.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QProcess;
struct xcb_connection_t;

namespace vorlix::test {

using namespace std::chrono_literals;

struct ToolResult {
    int exitCode = -1; // -1 when the tool did not start or did not finish in time
    QByteArray output;
};

// Starts the prepared `process` and waits for it, the event loop turning; a process still
// running after `timeout` is killed.
ToolResult runToEnd(QProcess& process, std::chrono::milliseconds timeout);

// Runs `program` on the process desktop and waits for it.
ToolResult runTool(const QString& program, const QStringList& arguments, std::chrono::milliseconds timeout = 5s);

// Key presses in xdotool's notation ("ctrl+shift+2", "Num_Lock"), each pressed and released.
bool sendKeys(const QString& keys);
// The same keys sent to `window` itself, whichever window has the keyboard: a menu takes the
// keyboard only a moment after it shows, and until then keys go to the window in front.
bool sendKeysTo(const QString& window, const QString& keys);
bool movePointer(int x, int y);
bool click(int button = 1);

// The window that has the keyboard focus now, as xdotool counts window ids (decimal).
QString windowWithKeyboard();

// The id of the first window whose title is exactly `title`, once it is shown.
std::optional<std::uint32_t> waitForWindow(const QString& title, std::chrono::milliseconds timeout = 5s);
// The clipboard's content in `mimeType`; nullopt when nobody owns the clipboard or the
// owner does not offer that type.
std::optional<QByteArray> readClipboard(const QString& mimeType = QStringLiteral("UTF8_STRING"));

// Another program (xclip) asking for the clipboard as `type`, started and left to run; and
// what it received once it ended, nothing when it failed or did not end within `timeout`.
std::unique_ptr<QProcess> startClipboardRequest(const QString& type);
std::optional<QByteArray> clipboardRequestResult(QProcess& xclip, std::chrono::milliseconds timeout);

// What `window` holds in `rect` (its own coordinates; all of it when empty), read through
// GetImage as another program reads it (ServerPixels.h): a window of the screen's depth
// opaque, whatever the server left in its spare bits, a depth-32 window's with their alpha
// (premultiplied). Null when the server refuses or the window's visual is not TrueColor.
QImage windowPixels(std::uint32_t window, QRect rect = {});
// What the screen shows in `rect`, as a person sees it: opaque.
QImage screenPixels(QRect rect);

// How high `window` lies on the screen: the place, counted from the bottom, of its frame (its
// ancestor that is a child of the root) among the root's children, as the X server stacks
// them. A higher place lies over a lower one. Nothing when the window is gone.
std::optional<int> stackingPlace(std::uint32_t window);

// Another program (xclip) holding `bytes` as `type` on the process desktop's clipboard,
// from the moment it is made until it ends, as any program that copies does (large data
// in INCR pieces).
class ClipboardHolder {
public:
    ClipboardHolder(const QString& type, const QByteArray& bytes);
    ~ClipboardHolder();
    ClipboardHolder(const ClipboardHolder&) = delete;
    ClipboardHolder& operator=(const ClipboardHolder&) = delete;

private:
    QTemporaryDir m_folder;
    ChildProcess m_xclip;
};

// A program that takes the clipboard (or another selection, such as "PRIMARY") of the
// process desktop and never answers for it, as a hung one does: whoever asks it for the
// selection's types or data waits in vain. It lets go when it ends.
class HungClipboardHolder {
public:
    // Takes the selection; throws std::runtime_error when it cannot.
    explicit HungClipboardHolder(const char* selection = "CLIPBOARD");
    ~HungClipboardHolder();
    HungClipboardHolder(const HungClipboardHolder&) = delete;
    HungClipboardHolder& operator=(const HungClipboardHolder&) = delete;

private:
    xcb_connection_t* m_connection = nullptr;
};

} // namespace vorlix::test
