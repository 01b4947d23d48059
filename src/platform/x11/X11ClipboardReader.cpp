// Reading a selection (CLIPBOARD, PRIMARY or XdndSelection) the way ICCCM describes, on a worker thread with a
// display connection and a hidden window of its own: the holder is asked to convert the
// selection to a target onto our window's property, and answers with the whole value or,
// for large values, with an INCR property after which it sends the value in pieces, each
// written once we delete the last.
//
// Qt's clipboard waits for all of this on the interface thread; a program offering
// megabytes in small pieces kept it from answering anything for seconds, and one that quit
// right after a drop froze it for Qt's whole time-out.

#include "platform/ClipboardReader.h"
#include "platform/x11/X11Connection.h"

#include <QPromise>
#include <QThreadPool>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <span>
#include <type_traits>

namespace vorlix {

namespace {

using Clock = std::chrono::steady_clock;
using Event = Reply<xcb_generic_event_t>;

// How long the holder may take to answer a request or to send the next piece: Qt's own
// clipboard waits as long. A holder that trickles its pieces is given up on after the
// longest transfer, so a read never holds the worker (and the program's exit) for long.
constexpr auto longestSilence = std::chrono::seconds(5);
constexpr auto longestTransfer = std::chrono::seconds(60);

// A property's value is read in pieces of this many 32-bit units.
constexpr std::uint32_t propertyPieceUnits = 1 << 20;

// One conversion at a time over one connection, closed when done.
class SelectionTransfer {
public:
    explicit SelectionTransfer(const char* selection) : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        if (!screen)
            return;
        m_window = xcb_generate_id(m_connection);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        m_selection = internAtom(m_connection, selection);
        m_incremental = internAtom(m_connection, "INCR");
        m_property = internAtom(m_connection, "VORLIX_CLIPBOARD");
    }

    SelectionTransfer(const SelectionTransfer&) = delete;
    SelectionTransfer& operator=(const SelectionTransfer&) = delete;
    ~SelectionTransfer() { xcb_disconnect(m_connection); }

    bool isUsable() const
    {
        return !xcb_connection_has_error(m_connection) && m_window != 0 && m_selection != XCB_ATOM_NONE &&
               m_incremental != XCB_ATOM_NONE && m_property != XCB_ATOM_NONE;
    }

    xcb_connection_t* connection() const { return m_connection; }

    // The selection converted to `target`, with the type the holder gave it.
    struct Value {
        xcb_atom_t type = XCB_ATOM_NONE;
        QByteArray bytes;
    };
    std::optional<Value> convert(xcb_atom_t target)
    {
        if (!isUsable() || target == XCB_ATOM_NONE)
            return std::nullopt;
        xcb_convert_selection(m_connection, m_window, m_selection, target, m_property, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        const Event notified = nextEvent([&](const xcb_generic_event_t& event) {
            if ((event.response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                return false;
            const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
            return notify.requestor == m_window && notify.selection == m_selection;
        });
        if (!notified ||
            reinterpret_cast<const xcb_selection_notify_event_t*>(notified.get())->property == XCB_ATOM_NONE)
            return std::nullopt;
        std::optional<Value> value = takeProperty();
        if (!value || value->type != m_incremental)
            return value;
        return takeIncrementally();
    }

private:
    // The next event that `wanted` accepts, dropping the others; nothing when the holder
    // stays silent too long or the connection fails.
    Event nextEvent(const std::function<bool(const xcb_generic_event_t&)>& wanted)
    {
        const Clock::time_point deadline = std::min(Clock::now() + longestSilence, m_givenUpAt);
        for (;;) {
            while (Event event{xcb_poll_for_event(m_connection)})
                if (wanted(*event))
                    return event;
            if (xcb_connection_has_error(m_connection))
                return nullptr;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return nullptr;
            pollfd readable{.fd = xcb_get_file_descriptor(m_connection), .events = POLLIN, .revents = 0};
            poll(&readable, 1, int(left.count()));
        }
    }

    // Our property's value, deleted once read whole; nothing past `largestData`.
    std::optional<Value> takeProperty()
    {
        Value value;
        for (std::uint32_t offset = 0;;) {
            const Reply<xcb_get_property_reply_t> piece(
                xcb_get_property_reply(m_connection,
                                       xcb_get_property(m_connection, 1, m_window, m_property,
                                                        XCB_GET_PROPERTY_TYPE_ANY, offset, propertyPieceUnits),
                                       nullptr));
            if (!piece)
                return std::nullopt;
            const int length = xcb_get_property_value_length(piece.get());
            if (value.bytes.size() + length + qsizetype(piece->bytes_after) > ClipboardReader::largestData) {
                xcb_delete_property(m_connection, m_window, m_property);
                return std::nullopt;
            }
            value.type = piece->type;
            value.bytes.append(static_cast<const char*>(xcb_get_property_value(piece.get())), length);
            if (piece->bytes_after == 0)
                return value;
            offset += std::uint32_t(length / 4);
        }
    }

    // The pieces that follow an INCR answer, each announced by a new value of our
    // property and asked for by deleting it; an empty piece ends the value.
    std::optional<Value> takeIncrementally()
    {
        std::optional<Value> whole;
        for (;;) {
            const Event written = nextEvent([&](const xcb_generic_event_t& event) {
                if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
                return change.window == m_window && change.atom == m_property && change.state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!written)
                return std::nullopt;
            std::optional<Value> piece = takeProperty();
            if (!piece)
                return std::nullopt;
            if (piece->bytes.isEmpty())
                return whole ? whole : Value{piece->type, {}};
            if (!whole)
                whole = Value{piece->type, {}};
            if (whole->bytes.size() + piece->bytes.size() > ClipboardReader::largestData)
                return std::nullopt;
            whole->bytes += piece->bytes;
        }
    }

    xcb_connection_t* m_connection;
    Clock::time_point m_givenUpAt = Clock::now() + longestTransfer;
    xcb_window_t m_window = 0;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_incremental = XCB_ATOM_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
};

// The MIME type Qt names a target by: the text targets are plain text, Mozilla's link
// list is a URI list; any other target by its own name.
QString mimeTypeOf(const QByteArray& target)
{
    if (target == "UTF8_STRING" || target == "STRING" || target == "TEXT")
        return QStringLiteral("text/plain");
    if (target == "text/x-moz-url")
        return QStringLiteral("text/uri-list");
    return QString::fromLatin1(target);
}

QStringList offeredTypes(const char* selection)
{
    SelectionTransfer transfer(selection);
    const std::optional<SelectionTransfer::Value> targets =
        transfer.convert(internAtom(transfer.connection(), "TARGETS"));
    if (!targets)
        return {};
    const std::span atoms(reinterpret_cast<const xcb_atom_t*>(targets->bytes.constData()),
                          std::size_t(targets->bytes.size()) / sizeof(xcb_atom_t));
    xcb_connection_t* c = transfer.connection();
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    for (const xcb_atom_t atom : atoms)
        if (atom != XCB_ATOM_NONE)
            cookies.push_back(xcb_get_atom_name(c, atom));
    QStringList types;
    for (const xcb_get_atom_name_cookie_t cookie : cookies) {
        const Reply<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(c, cookie, nullptr));
        if (!name)
            continue;
        const QString type =
            mimeTypeOf(QByteArray(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get())));
        if (!types.contains(type))
            types << type;
    }
    return types;
}

// Mozilla's link data is UTF-16: its first line is the link.
QByteArray uriListOfMozillaUrl(const QByteArray& data)
{
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2);
    return text.section(u'\n', 0, 0).trimmed().toUtf8();
}

std::optional<QByteArray> offeredData(const char* selection, const QString& type)
{
    SelectionTransfer transfer(selection);
    xcb_connection_t* c = transfer.connection();
    if (type == u"text/plain") {
        for (const char* target : {"UTF8_STRING", "text/plain;charset=utf-8", "STRING"})
            if (std::optional<SelectionTransfer::Value> text = transfer.convert(internAtom(c, target)))
                return text->bytes;
        return std::nullopt;
    }
    if (std::optional<SelectionTransfer::Value> value = transfer.convert(internAtom(c, type.toLatin1().toStdString())))
        return value->bytes;
    if (type == u"text/uri-list")
        if (std::optional<SelectionTransfer::Value> link = transfer.convert(internAtom(c, "text/x-moz-url")))
            return uriListOfMozillaUrl(link->bytes);
    return std::nullopt;
}

const char* selectionName(ClipboardReader::Selection selection)
{
    switch (selection) {
    case ClipboardReader::Selection::clipboard:
        return "CLIPBOARD";
    case ClipboardReader::Selection::primary:
        return "PRIMARY";
    case ClipboardReader::Selection::dragAndDrop:
        return "XdndSelection";
    }
    return "CLIPBOARD";
}

class X11ClipboardReader final : public ClipboardReader {
public:
    explicit X11ClipboardReader(Selection selection) : m_selection(selectionName(selection))
    {
        m_worker.setMaxThreadCount(1);
    }
    ~X11ClipboardReader() override { m_worker.waitForDone(); }

    QFuture<QStringList> formats() override
    {
        return run([selection = m_selection] { return offeredTypes(selection); });
    }
    QFuture<std::optional<QByteArray>> data(const QString& type) override
    {
        return run([selection = m_selection, type] { return offeredData(selection, type); });
    }

private:
    template <typename Read, typename Result = std::invoke_result_t<Read>>
    QFuture<Result> run(Read read)
    {
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        m_worker.start([promise, read = std::move(read)] {
            promise->addResult(read());
            promise->finish();
        });
        return future;
    }

    const char* m_selection;
    // One thread: reads run one at a time, in the order asked.
    QThreadPool m_worker;
};

} // namespace

std::unique_ptr<ClipboardReader> ClipboardReader::forDisplay(Selection selection)
{
    if (!qtX11Connection())
        return nullptr;
    return std::make_unique<X11ClipboardReader>(selection);
}

} // namespace vorlix
