// Owning the CLIPBOARD selection the way ICCCM describes, on a thread with a display
// connection and a hidden window of its own: a program that asks (SelectionRequest) for
// TARGETS or TIMESTAMP is answered at once; for a type whose bytes are not ready yet its
// answer waits until they are (an owner may answer later), and large bytes go in INCR
// pieces, each written once the program has deleted the last. MULTIPLE asks for several
// types at once.
//
// Qt's clipboard answers on the interface thread, with the whole bytes taken from the
// QMimeData at once: a picture still being drawn could only be offered once it was done,
// or handed out by holding the interface until then. Every copy of the program goes
// through this owner, so that Qt's clipboard never takes the selection back with an older
// time (its own last event's), which the server would refuse.

#include "platform/x11/X11ClipboardWriter.h"
#include "platform/x11/X11Connection.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace vorlix {

namespace {

using Clock = std::chrono::steady_clock;
using Event = Reply<xcb_generic_event_t>;
using BytesPointer = std::shared_ptr<const ClipboardWriter::Bytes>;

// A program that stops taking the pieces of an INCR transfer for this long is given up on,
// as Qt's clipboard gives up.
constexpr auto longestPause = std::chrono::seconds(5);
// How long the clipboard manager may take to take the content at the program's end.
constexpr auto longestHandOver = std::chrono::seconds(5);
// The longest an offer waits for the writer to have taken the clipboard: a few round trips
// to the server, unless it is stuck.
constexpr auto longestTake = std::chrono::milliseconds(250);
// While programs wait for bytes not ready yet, how often the bytes are looked for.
constexpr auto readyCheck = std::chrono::milliseconds(20);
// The largest piece written at once, and the most bytes sent without INCR.
constexpr qint64 largestPiece = qint64(4) << 20;

std::optional<QByteArray> wholeBytes(const ClipboardWriter::Bytes& bytes)
{
    QByteArray whole(bytes.size(), Qt::Uninitialized);
    if (!bytes.read(0, whole.data(), whole.size()))
        return std::nullopt;
    return whole;
}

// One type as programs ask for it: its bytes, asked for once and shared by every target
// that names the type.
struct Source {
    std::function<ClipboardWriter::Delivery()> deliver;
    std::optional<ClipboardWriter::Delivery> delivery;

    ClipboardWriter::Delivery& asked()
    {
        if (!delivery)
            delivery = deliver();
        return *delivery;
    }
    bool ready() { return asked().isFinished(); }
    // The bytes once ready; null when there are none.
    BytesPointer bytes()
    {
        const ClipboardWriter::Delivery& d = asked();
        if (!d.isFinished() || d.isCanceled() || d.resultCount() == 0)
            return nullptr;
        return d.result();
    }
};

enum class Encoding {
    asIs,
    latin1, // STRING: the UTF-8 text in ISO Latin-1
};

// A target the content is offered under: its atom, the type its property gets, and whose
// bytes it carries.
struct Target {
    xcb_atom_t atom = XCB_ATOM_NONE;
    xcb_atom_t propertyType = XCB_ATOM_NONE;
    Encoding encoding = Encoding::asIs;
    std::shared_ptr<Source> source;
};

struct Content {
    std::uint64_t generation = 0;
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    std::vector<Target> targets;
};

// One target of a request (a MULTIPLE request has several) and the property it goes to.
struct Conversion {
    xcb_atom_t target = XCB_ATOM_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
};

struct Request {
    xcb_window_t requestor = XCB_WINDOW_NONE;
    xcb_atom_t selection = XCB_ATOM_NONE;
    xcb_atom_t target = XCB_ATOM_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    std::vector<Conversion> conversions; // for MULTIPLE, in the order of its pairs
};

// An INCR transfer under way: the bytes, how far they have gone, and when the requestor
// last took a piece.
struct Transfer {
    xcb_atom_t type = XCB_ATOM_NONE;
    BytesPointer bytes;
    qint64 sent = 0;
    bool finished = false; // the empty piece that ends it is written
    Clock::time_point deadline;
};

class X11ClipboardWriter final : public ClipboardWriter {
public:
    X11ClipboardWriter() : m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_thread([this] { run(); }) {}

    ~X11ClipboardWriter() override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        wake();
        m_thread.join();
        close(m_wake);
    }

    void offer(std::vector<Type> types) override
    {
        std::unique_lock lock(m_mutex);
        const std::uint64_t generation = ++m_offered;
        m_next = Next{generation, std::move(types)};
        lock.unlock();
        wake();
        // Another program that asks as soon as the copy is made gets it, not the copy before.
        lock.lock();
        m_taken.wait_for(lock, longestTake, [&] { return m_takenGeneration >= generation; });
    }

    bool owns() const override { return m_offered > m_lost; }

    void handOver() override
    {
        std::unique_lock lock(m_mutex);
        if (!owns())
            return;
        m_handOverAsked = true;
        m_handedOver = false;
        lock.unlock();
        wake();
        lock.lock();
        m_handOverDone.wait_for(lock, longestHandOver + std::chrono::seconds(1), [&] { return m_handedOver; });
    }

private:
    struct Next {
        std::uint64_t generation;
        std::vector<Type> types;
    };

    void wake()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(m_wake, &one, sizeof one);
    }

    // ---- The thread ----

    void run()
    {
        m_c = xcb_connect(nullptr, nullptr);
        if (!xcb_connection_has_error(m_c))
            setUp();
        for (;;) {
            std::optional<Next> next;
            bool handOverAsked = false;
            {
                const std::lock_guard lock(m_mutex);
                if (m_quit)
                    break;
                next = std::exchange(m_next, std::nullopt);
                handOverAsked = std::exchange(m_handOverAsked, false);
            }
            if (next) {
                const std::uint64_t generation = next->generation;
                take(std::move(*next));
                {
                    const std::lock_guard lock(m_mutex);
                    m_takenGeneration = generation;
                }
                m_taken.notify_all();
            }
            if (handOverAsked)
                startHandOver();
            while (Event event = nextEvent())
                handle(*event);
            answerReady();
            endStalled();
            xcb_flush(m_c);
            if (xcb_connection_has_error(m_c)) {
                m_lost = m_offered.load();
                finishHandOver();
                waitForWake(-1);
                continue;
            }
            waitForWake(pollTimeout());
        }
        xcb_disconnect(m_c);
    }

    void setUp()
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        if (!screen)
            return;
        m_window = xcb_generate_id(m_c);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        m_clipboard = internAtom(m_c, "CLIPBOARD");
        m_targets = internAtom(m_c, "TARGETS");
        m_multiple = internAtom(m_c, "MULTIPLE");
        m_timestamp = internAtom(m_c, "TIMESTAMP");
        m_incremental = internAtom(m_c, "INCR");
        m_atomPair = internAtom(m_c, "ATOM_PAIR");
        m_utf8 = internAtom(m_c, "UTF8_STRING");
        m_manager = internAtom(m_c, "CLIPBOARD_MANAGER");
        m_saveTargets = internAtom(m_c, "SAVE_TARGETS");
        m_timeProperty = internAtom(m_c, "VORLIX_CLIPBOARD_TIME");
        m_savedProperty = internAtom(m_c, "VORLIX_CLIPBOARD_SAVED");
        const qint64 requestBytes = qint64(xcb_get_maximum_request_length(m_c)) * 4;
        m_piece = std::min(largestPiece, requestBytes - 256);
    }

    bool usable() const { return m_window != XCB_WINDOW_NONE && !xcb_connection_has_error(m_c); }

    int pollTimeout() const
    {
        if (m_handingOverUntil || !m_waiting.empty())
            return int(readyCheck.count());
        if (m_transfers.empty())
            return -1;
        Clock::time_point soonest = Clock::time_point::max();
        for (const auto& [key, transfer] : m_transfers)
            soonest = std::min(soonest, transfer.deadline);
        return int(
            std::max<long long>(1, std::chrono::ceil<std::chrono::milliseconds>(soonest - Clock::now()).count()));
    }

    void waitForWake(int timeout)
    {
        pollfd fds[2] = {{.fd = m_wake, .events = POLLIN, .revents = 0},
                         {.fd = xcb_get_file_descriptor(m_c), .events = POLLIN, .revents = 0}};
        poll(fds, xcb_connection_has_error(m_c) ? 1 : 2, timeout);
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = read(m_wake, &count, sizeof count);
    }

    Event nextEvent()
    {
        if (!m_backlog.empty()) {
            Event event = std::move(m_backlog.front());
            m_backlog.pop_front();
            return event;
        }
        return Event(xcb_poll_for_event(m_c));
    }

    // The server's time now: a property of our window touched, and the time of its change
    // read back. Other events meanwhile wait in the backlog.
    std::optional<xcb_timestamp_t> serverTime()
    {
        xcb_change_property(m_c, XCB_PROP_MODE_APPEND, m_window, m_timeProperty, XCB_ATOM_INTEGER, 32, 0, nullptr);
        xcb_flush(m_c);
        while (Event event{xcb_wait_for_event(m_c)}) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(*event);
                if (change.window == m_window && change.atom == m_timeProperty)
                    return change.time;
            }
            m_backlog.push_back(std::move(event));
        }
        return std::nullopt;
    }

    // ---- The content ----

    void take(Next next)
    {
        refuseWaiting();
        m_content.reset();
        const std::optional<xcb_timestamp_t> time = usable() ? serverTime() : std::nullopt;
        if (!time) {
            m_lost = next.generation;
            return;
        }
        xcb_set_selection_owner(m_c, m_window, m_clipboard, *time);
        const Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, m_clipboard), nullptr));
        if (!owner || owner->owner != m_window) {
            m_lost = next.generation;
            return;
        }
        Content content{next.generation, *time, {}};
        for (Type& type : next.types)
            addTargets(content, std::move(type));
        m_content = std::move(content);
    }

    void addTargets(Content& content, Type type)
    {
        auto source = std::make_shared<Source>();
        source->deliver = std::move(type.deliver);
        const auto add = [&](const char* name, xcb_atom_t propertyType, Encoding encoding) {
            const xcb_atom_t atom = internAtom(m_c, name);
            const bool known = std::ranges::any_of(content.targets, [&](const Target& t) { return t.atom == atom; });
            if (atom != XCB_ATOM_NONE && !known)
                content.targets.push_back({atom, propertyType ? propertyType : atom, encoding, source});
        };
        if (type.name == u"text/plain") {
            add("UTF8_STRING", m_utf8, Encoding::asIs);
            add("text/plain;charset=utf-8", XCB_ATOM_NONE, Encoding::asIs);
            add("text/plain", XCB_ATOM_NONE, Encoding::asIs);
            add("TEXT", m_utf8, Encoding::asIs);
            add("STRING", XCB_ATOM_STRING, Encoding::latin1);
            return;
        }
        add(type.name.toLatin1().constData(), XCB_ATOM_NONE, Encoding::asIs);
    }

    const Target* targetOf(xcb_atom_t atom) const
    {
        if (!m_content)
            return nullptr;
        const auto found = std::ranges::find_if(m_content->targets, [&](const Target& t) { return t.atom == atom; });
        return found == m_content->targets.end() ? nullptr : &*found;
    }

    // ---- Events ----

    void handle(const xcb_generic_event_t& event)
    {
        switch (event.response_type & 0x7f) {
        case XCB_SELECTION_REQUEST:
            request(reinterpret_cast<const xcb_selection_request_event_t&>(event));
            return;
        case XCB_SELECTION_CLEAR: {
            const auto& clear = reinterpret_cast<const xcb_selection_clear_event_t&>(event);
            if (clear.selection == m_clipboard && m_content && clear.time >= m_content->time) {
                m_lost = std::max(m_lost.load(), m_content->generation);
                m_content.reset();
                refuseWaiting();
            }
            return;
        }
        case XCB_PROPERTY_NOTIFY:
            pieceTaken(reinterpret_cast<const xcb_property_notify_event_t&>(event));
            return;
        case XCB_SELECTION_NOTIFY: {
            const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
            if (notify.requestor == m_window && notify.selection == m_manager)
                finishHandOver();
            return;
        }
        default:
            return; // errors of requests to windows gone meanwhile, among others
        }
    }

    void request(const xcb_selection_request_event_t& event)
    {
        Request r{event.requestor,
                  event.selection,
                  event.target,
                  // Clients before ICCCM 2 name no property: the target is used.
                  event.property == XCB_ATOM_NONE ? event.target : event.property,
                  event.time,
                  {}};
        const bool current = m_content && event.selection == m_clipboard &&
                             (event.time == XCB_CURRENT_TIME || event.time >= m_content->time);
        if (!current) {
            notify(r, XCB_ATOM_NONE);
            return;
        }
        if (event.target == m_multiple) {
            if (event.property == XCB_ATOM_NONE || !readPairs(r)) {
                notify(r, XCB_ATOM_NONE);
                return;
            }
        } else {
            r.conversions.push_back({event.target, r.property});
        }
        if (ready(r))
            answer(r);
        else
            m_waiting.push_back(std::move(r));
    }

    bool readPairs(Request& r)
    {
        const Reply<xcb_get_property_reply_t> pairs(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, r.requestor, r.property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16), nullptr));
        if (!pairs || pairs->format != 32)
            return false;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(pairs.get()));
        const int count = xcb_get_property_value_length(pairs.get()) / 4;
        for (int i = 0; i + 1 < count; i += 2)
            r.conversions.push_back({atoms[i], atoms[i + 1]});
        return true;
    }

    bool ready(const Request& r)
    {
        return std::ranges::all_of(r.conversions, [&](const Conversion& conversion) {
            const Target* target = targetOf(conversion.target);
            return !target || target->source->ready();
        });
    }

    void answerReady()
    {
        for (auto it = m_waiting.begin(); it != m_waiting.end();) {
            if (!ready(*it)) {
                ++it;
                continue;
            }
            const Request r = std::move(*it);
            it = m_waiting.erase(it);
            answer(r);
        }
    }

    void refuseWaiting()
    {
        for (const Request& r : m_waiting)
            notify(r, XCB_ATOM_NONE);
        m_waiting.clear();
    }

    void answer(const Request& r)
    {
        std::vector<xcb_atom_t> pairs;
        bool allRefused = true;
        for (const Conversion& conversion : r.conversions) {
            const bool converted = convert(r.requestor, conversion);
            allRefused = allRefused && !converted;
            pairs.push_back(conversion.target);
            pairs.push_back(converted ? conversion.property : xcb_atom_t(XCB_ATOM_NONE));
        }
        if (r.target != m_multiple) {
            notify(r, allRefused ? xcb_atom_t(XCB_ATOM_NONE) : r.property);
            return;
        }
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, r.requestor, r.property, m_atomPair, 32,
                            std::uint32_t(pairs.size()), pairs.data());
        notify(r, r.property);
    }

    // The target's value written to the requestor's property, or an INCR transfer begun;
    // false when the target is refused.
    bool convert(xcb_window_t requestor, const Conversion& conversion)
    {
        if (conversion.property == XCB_ATOM_NONE)
            return false;
        if (conversion.target == m_targets) {
            std::vector<xcb_atom_t> atoms = {m_targets, m_multiple, m_timestamp};
            for (const Target& t : m_content->targets)
                atoms.push_back(t.atom);
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, requestor, conversion.property, XCB_ATOM_ATOM, 32,
                                std::uint32_t(atoms.size()), atoms.data());
            return true;
        }
        if (conversion.target == m_timestamp) {
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, requestor, conversion.property, XCB_ATOM_INTEGER, 32, 1,
                                &m_content->time);
            return true;
        }
        const Target* target = targetOf(conversion.target);
        if (!target)
            return false;
        BytesPointer bytes = target->source->bytes();
        if (bytes && target->encoding == Encoding::latin1) {
            const std::optional<QByteArray> text = wholeBytes(*bytes);
            bytes = text ? ClipboardWriter::Bytes::inMemory(QString::fromUtf8(*text).toLatin1()) : nullptr;
        }
        if (!bytes)
            return false;
        if (bytes->size() <= m_piece) {
            const std::optional<QByteArray> whole = wholeBytes(*bytes);
            if (!whole)
                return false;
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, requestor, conversion.property, target->propertyType, 8,
                                std::uint32_t(whole->size()), whole->constData());
            return true;
        }
        // The requestor's deletions of the property announce that it took each piece.
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_c, requestor, XCB_CW_EVENT_MASK, &events);
        const std::uint32_t lowerBound = std::uint32_t(std::min<qint64>(bytes->size(), UINT32_MAX));
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, requestor, conversion.property, m_incremental, 32, 1,
                            &lowerBound);
        m_transfers[{requestor, conversion.property}] =
            Transfer{target->propertyType, std::move(bytes), 0, false, Clock::now() + longestPause};
        return true;
    }

    void notify(const Request& r, xcb_atom_t property)
    {
        xcb_selection_notify_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_SELECTION_NOTIFY;
        event.time = r.time;
        event.requestor = r.requestor;
        event.selection = r.selection;
        event.target = r.target;
        event.property = property;
        xcb_send_event(m_c, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    }

    // ---- INCR transfers ----

    void pieceTaken(const xcb_property_notify_event_t& change)
    {
        if (change.state != XCB_PROPERTY_DELETE)
            return;
        const auto it = m_transfers.find({change.window, change.atom});
        if (it == m_transfers.end())
            return;
        Transfer& transfer = it->second;
        if (transfer.finished) {
            endTransfer(it);
            return;
        }
        const qint64 length = std::min(m_piece, transfer.bytes->size() - transfer.sent);
        m_pieceBuffer.resize(std::size_t(length));
        if (length > 0 && !transfer.bytes->read(transfer.sent, m_pieceBuffer.data(), length)) {
            // What was sent is cut short: the requestor learns it as the end of the data.
            transfer.sent = transfer.bytes->size();
            m_pieceBuffer.clear();
        }
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, change.window, change.atom, transfer.type, 8,
                            std::uint32_t(m_pieceBuffer.size()), m_pieceBuffer.data());
        transfer.sent += qint64(m_pieceBuffer.size());
        transfer.finished = m_pieceBuffer.empty();
        transfer.deadline = Clock::now() + longestPause;
        if (transfer.finished)
            endTransfer(it);
    }

    using TransferKey = std::pair<xcb_window_t, xcb_atom_t>;

    void endTransfer(std::map<TransferKey, Transfer>::iterator it)
    {
        const xcb_window_t requestor = it->first.first;
        m_transfers.erase(it);
        const bool another =
            std::ranges::any_of(m_transfers, [&](const auto& entry) { return entry.first.first == requestor; });
        if (!another) {
            const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(m_c, requestor, XCB_CW_EVENT_MASK, &none);
        }
    }

    void endStalled()
    {
        const Clock::time_point now = Clock::now();
        for (auto it = m_transfers.begin(); it != m_transfers.end();) {
            const auto next = std::next(it);
            if (it->second.deadline <= now)
                endTransfer(it);
            it = next;
        }
        if (m_handingOverUntil && *m_handingOverUntil <= now)
            finishHandOver();
    }

    // ---- The clipboard manager ----

    void startHandOver()
    {
        if (!m_content) {
            finishHandOver();
            return;
        }
        const Reply<xcb_get_selection_owner_reply_t> manager(
            xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, m_manager), nullptr));
        if (!manager || manager->owner == XCB_WINDOW_NONE) {
            finishHandOver();
            return;
        }
        xcb_convert_selection(m_c, m_window, m_manager, m_saveTargets, m_savedProperty, m_content->time);
        m_handingOverUntil = Clock::now() + longestHandOver;
    }

    void finishHandOver()
    {
        m_handingOverUntil.reset();
        {
            const std::lock_guard lock(m_mutex);
            m_handedOver = true;
        }
        m_handOverDone.notify_all();
    }

    // Shared with the interface thread.
    std::mutex m_mutex;
    std::optional<Next> m_next;
    bool m_quit = false;
    bool m_handOverAsked = false;
    bool m_handedOver = false;
    std::condition_variable m_handOverDone;
    std::uint64_t m_takenGeneration = 0; // the last offer taken, or refused
    std::condition_variable m_taken;
    std::atomic<std::uint64_t> m_offered{0};
    std::atomic<std::uint64_t> m_lost{0}; // the last generation taken from us or refused
    const int m_wake;

    // The thread's own.
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE;
    xcb_atom_t m_targets = XCB_ATOM_NONE;
    xcb_atom_t m_multiple = XCB_ATOM_NONE;
    xcb_atom_t m_timestamp = XCB_ATOM_NONE;
    xcb_atom_t m_incremental = XCB_ATOM_NONE;
    xcb_atom_t m_atomPair = XCB_ATOM_NONE;
    xcb_atom_t m_utf8 = XCB_ATOM_NONE;
    xcb_atom_t m_manager = XCB_ATOM_NONE;
    xcb_atom_t m_saveTargets = XCB_ATOM_NONE;
    xcb_atom_t m_timeProperty = XCB_ATOM_NONE;
    xcb_atom_t m_savedProperty = XCB_ATOM_NONE;
    qint64 m_piece = 1 << 16;
    std::deque<Event> m_backlog;
    std::optional<Content> m_content;
    std::vector<Request> m_waiting;
    std::map<TransferKey, Transfer> m_transfers;
    std::vector<char> m_pieceBuffer;
    std::optional<Clock::time_point> m_handingOverUntil;

    std::thread m_thread; // last: it starts once everything above is made
};

} // namespace

namespace {

class MemoryBytes final : public ClipboardWriter::Bytes {
public:
    explicit MemoryBytes(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    qint64 size() const override { return m_bytes.size(); }
    bool read(qint64 offset, char* into, qint64 length) const override
    {
        std::memcpy(into, m_bytes.constData() + offset, std::size_t(length));
        return true;
    }

private:
    QByteArray m_bytes;
};

} // namespace

std::shared_ptr<const ClipboardWriter::Bytes> ClipboardWriter::Bytes::inMemory(QByteArray bytes)
{
    return std::make_shared<MemoryBytes>(std::move(bytes));
}

std::unique_ptr<ClipboardWriter> makeX11ClipboardWriter()
{
    if (!qtX11Connection())
        return nullptr;
    return std::make_unique<X11ClipboardWriter>();
}

} // namespace vorlix
