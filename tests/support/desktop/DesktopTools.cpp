/*
 * Drives the test desktop from outside the test program, by running X tools as child processes and
 * by opening short xcb connections of its own, all to the server named by processDesktop(). Every
 * tool run goes through runTool, which sets DISPLAY for the child, and runToEnd, which turns a
 * local event loop until the tool ends, fails or times out, so the test program can go on serving
 * its clipboard and windows meanwhile. Pixel reads and stacking queries connect and disconnect
 * within each call. The two clipboard holders keep an xclip child or a connection for their whole
 * life and let go of the selection when they end.
 */
#include "support/desktop/DesktopTools.h"

#include "support/desktop/Desktop.h"
#include "support/desktop/ServerPixels.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace vorlix::test {

// The timer and both process signals quit the same loop, so whichever comes first ends the wait.
// exec runs only while the process is running, since otherwise nothing but the timer would quit
// the loop.
ToolResult runToEnd(QProcess& process, std::chrono::milliseconds timeout)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    process.start();
    timer.start(timeout);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    // Still running after the loop means the timer fired: the tool is killed, reaped for up to a
    // second, and the default ToolResult (exit code -1, no output) is returned.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    // A crash or a failed start also gives -1; only a normal exit reports its code and its
    // standard output. Standard error is not read.
    if (process.exitStatus() != QProcess::NormalExit || process.error() == QProcess::FailedToStart)
        return {};
    return {process.exitCode(), process.readAllStandardOutput()};
}

// The child gets the test program's environment with DISPLAY set to the process desktop's display.
ToolResult runTool(const QString& program, const QStringList& arguments, std::chrono::milliseconds timeout)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), processDesktop().displayName());
    process.setProcessEnvironment(environment);
    process.setProgram(program);
    process.setArguments(arguments);
    return runToEnd(process, timeout);
}

bool sendKeys(const QString& keys)
{
    // True only for exit code 0; a timeout or a failed start gives -1 and so false.
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}).exitCode == 0;
}

bool sendKeysTo(const QString& window, const QString& keys)
{
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--window"), window, keys})
               .exitCode == 0;
}

// Empty when xdotool fails, since its output is then empty; trimming drops the trailing newline.
QString windowWithKeyboard()
{
    return QString::fromLatin1(
        runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).output.trimmed());
}

bool movePointer(int x, int y)
{
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y)})
               .exitCode == 0;
}

bool click(int button)
{
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("click"), QString::number(button)}).exitCode == 0;
}

// The title is escaped and anchored, so "Save" matches a window titled exactly "Save" and not
// "Save As". xdotool exits nonzero while nothing matches, which keeps waitUntil polling; once the
// timeout passes, found stays empty.
std::optional<std::uint32_t> waitForWindow(const QString& title, std::chrono::milliseconds timeout)
{
    const QString pattern = QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$');
    std::optional<std::uint32_t> found;
    waitUntil(
        [&] {
            const ToolResult result =
                runTool(QStringLiteral("xdotool"),
                        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern});
            if (result.exitCode != 0)
                return false;
            bool ok = false;
            // xdotool may list several ids, one per line, and only the first is taken:
            // "4194307\n4194310\n" gives 4194307. A line that is no number fails toUInt and the
            // wait goes on.
            const std::uint32_t id = QString::fromUtf8(result.output).section(QLatin1Char('\n'), 0, 0).toUInt(&ok);
            if (ok)
                found = id;
            return ok;
        },
        timeout);
    return found;
}

std::optional<QByteArray> readClipboard(const QString& mimeType)
{
    const QStringList clipboard{QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"),
                                QStringLiteral("-t")};
    // xclip gives an empty text for a type the owner does not offer: ask for the list first.
    const ToolResult targets = runTool(QStringLiteral("xclip"), clipboard + QStringList{QStringLiteral("TARGETS")});
    // TARGETS is split into lines and compared whole, so "text/plain" does not match
    // "text/plain;charset=utf-8".
    if (targets.exitCode != 0 || !targets.output.split('\n').contains(mimeType.toUtf8()))
        return std::nullopt;
    const ToolResult result = runTool(QStringLiteral("xclip"), clipboard + QStringList{mimeType});
    if (result.exitCode != 0)
        return std::nullopt;
    return result.output;
}

// The process is not waited for, so the test program can serve the request in between;
// clipboardRequestResult collects what it received. xclip inherits the test program's environment,
// whose DISPLAY main sets to the desktop. Throws when xclip cannot start.
std::unique_ptr<QProcess> startClipboardRequest(const QString& type)
{
    auto xclip = std::make_unique<QProcess>();
    xclip->setProgram(QStringLiteral("xclip"));
    xclip->setArguments(
        {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"), QStringLiteral("-t"), type});
    xclip->start();
    if (!xclip->waitForStarted())
        throw std::runtime_error("xclip did not start");
    return xclip;
}

std::optional<QByteArray> clipboardRequestResult(QProcess& xclip, std::chrono::milliseconds timeout)
{
    // Read as it comes: a large answer would fill the pipe and hold xclip.
    QByteArray output;
    // Draining stdout on every pass keeps the pipe from filling while waitUntil waits for the
    // exit.
    const bool ended = waitUntil(
        [&] {
            output += xclip.readAllStandardOutput();
            return xclip.state() == QProcess::NotRunning;
        },
        timeout);
    // One more read takes what arrived between the last pass and the exit.
    output += xclip.readAllStandardOutput();
    // A timeout, crash or nonzero exit gives nullopt; on a timeout xclip is left running for the
    // caller's QProcess to end.
    if (!ended || xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0)
        return std::nullopt;
    return output;
}

// The bytes reach xclip through a file in the holder's own temporary folder, read with -i; -quiet
// keeps xclip in the foreground as the child m_xclip tracks. m_folder is declared before m_xclip,
// so it is destroyed after xclip has stopped.
ClipboardHolder::ClipboardHolder(const QString& type, const QByteArray& bytes)
{
    const QString path = m_folder.filePath(QStringLiteral("data"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the data the clipboard is to hold");
    file.close();
    m_xclip =
        ChildProcess("xclip", {"-quiet", "-selection", "clipboard", "-t", type.toStdString(), "-i", path.toStdString()},
                     {.environment = {"DISPLAY=" + processDesktop().displayName().toStdString()}});
    // The constructor returns only once another xclip sees the type among the TARGETS, so a test
    // never reads before the holder owns the clipboard.
    if (!waitUntil(
            [&] { return readClipboard(QStringLiteral("TARGETS")).value_or(QByteArray()).contains(type.toUtf8()); }))
        throw std::runtime_error("xclip did not take the clipboard");
}

// Stopping xclip releases the clipboard, which then has no owner.
ClipboardHolder::~ClipboardHolder() { m_xclip.stop(); }

// Geometry gives the size used for an empty rect; the attributes give the visual that serverVisual
// turns into the layout readRows needs. A missing reply or an unusable visual leaves a null image.
QImage windowPixels(std::uint32_t window, QRect rect)
{
    xcb_connection_t* c = xcb_connect(processDesktop().displayName().toLatin1().constData(), nullptr);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const std::optional<ServerVisual> visual = attributes ? serverVisual(c, attributes->visual) : std::nullopt;
    QImage picture;
    if (geometry && visual) {
        if (rect.isEmpty())
            rect = QRect(0, 0, geometry->width, geometry->height);
        picture = QImage(rect.size(), visual->alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        // A strip at a time: a reply is as large as the server allows.
        constexpr int stripRows = 64;
        // A 300-row rect is read as four strips of 64 rows and one of 44. Any failed strip nulls
        // the picture, which ends the loop, so a partial image is never returned. Both formats
        // hold 4 bytes a pixel, hence width × 4 per copied row.
        for (int top = 0; top < rect.height() && !picture.isNull(); top += stripRows) {
            const int rows = std::min(stripRows, rect.height() - top);
            xcb_get_image_reply_t* strip = xcb_get_image_reply(
                c,
                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, std::int16_t(rect.x()),
                              std::int16_t(rect.y() + top), std::uint16_t(rect.width()), std::uint16_t(rows), ~0u),
                nullptr);
            const QImage read = strip ? readRows(QByteArray(reinterpret_cast<const char*>(xcb_get_image_data(strip)),
                                                            xcb_get_image_data_length(strip)),
                                                 rect.width(), rows, *visual)
                                      : QImage();
            if (read.isNull())
                picture = QImage();
            else
                for (int y = 0; y < rows; ++y)
                    std::memcpy(picture.scanLine(top + y), read.constScanLine(y), std::size_t(rect.width()) * 4);
            // free of a null reply does nothing, so a failed strip needs no other case; the same
            // holds for geometry and attributes below.
            std::free(strip);
        }
    }
    std::free(geometry);
    std::free(attributes);
    xcb_disconnect(c);
    return picture;
}

// The root's id comes from a short connection's setup; the root is then read like any other
// window, its visual choosing the format.
QImage screenPixels(QRect rect)
{
    xcb_connection_t* c = xcb_connect(processDesktop().displayName().toLatin1().constData(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_disconnect(c);
    return windowPixels(root, rect);
}

// Climbs from the window through its parents to the child of the root: the frame a reparenting
// window manager made, or the window itself. At most 16 levels are climbed; a deeper tree or a
// failed query, as for a window that is gone, gives nothing.
std::optional<int> stackingPlace(std::uint32_t window)
{
    xcb_connection_t* c = xcb_connect(processDesktop().displayName().toLatin1().constData(), nullptr);
    std::optional<int> place;
    xcb_window_t frame = window;
    for (int depth = 0; depth < 16 && !place; ++depth) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, frame), nullptr);
        if (!tree)
            break;
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        if (parent != root) {
            frame = parent;
            continue;
        }
        // The root's children come bottom to top.
        xcb_query_tree_reply_t* top = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
        if (!top)
            break;
        const xcb_window_t* children = xcb_query_tree_children(top);
        const int count = xcb_query_tree_children_length(top);
        if (const xcb_window_t* found = std::find(children, children + count, frame); found != children + count)
            place = int(found - children);
        std::free(top);
        break;
    }
    xcb_disconnect(c);
    return place;
}

// A 1×1 InputOnly window on this connection becomes the selection's owner; the connection's events
// are never read, so SelectionRequest events go unanswered. Disconnecting in the destructor makes
// the server destroy the window, and the selection with it.
HungClipboardHolder::HungClipboardHolder(const char* selection)
{
    m_connection = xcb_connect(processDesktop().displayName().toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        throw std::runtime_error("no X server for the clipboard's holder");
    }
    xcb_connection_t* c = m_connection;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(selection)), selection), nullptr);
    // The connection is closed before throwing, since a constructor that throws runs no
    // destructor.
    if (!atom) {
        xcb_disconnect(c);
        throw std::runtime_error("no clipboard atom");
    }
    xcb_set_selection_owner(c, window, atom->atom, XCB_CURRENT_TIME);
    std::free(atom);
    // A round trip, so that the clipboard is held once this returns; the requests that
    // arrive after it are never read.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

HungClipboardHolder::~HungClipboardHolder() { xcb_disconnect(m_connection); }

} // namespace vorlix::test
