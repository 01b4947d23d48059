// Holding the clipboard against a real X server, read by another program (xclip) as any
// program reads it: types offered at once, bytes handed over once they are ready, large
// ones in INCR pieces, text under each of its names; a waiting program refused when the
// content is replaced; the clipboard given up to a program that takes it.

#include "platform/x11/X11ClipboardWriter.h"
#include "support/desktop/Desktop.h"
#include "support/desktop/DesktopTools.h"

#include <QFuture>
#include <QProcess>
#include <QPromise>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

using BytesPointer = std::shared_ptr<const ClipboardWriter::Bytes>;

// A type whose bytes are ready at once: each call of the factory wraps the captured bytes in an
// already finished future.
ClipboardWriter::Type ready(const QString& name, const QByteArray& bytes)
{
    return {name, [bytes] { return QtFuture::makeReadyFuture(ClipboardWriter::Bytes::inMemory(bytes)); }};
}

// An X client of the test's own, asking for selections as a program does.
class Requestor {
public:
    // Opens a connection of its own and makes a 1 by 1 input-only window on the first screen.
    // ConvertSelection needs a requestor window, and the owner answers into a property on it. The
    // flush makes sure the window exists before the first conversion.
    Requestor() : m_c(xcb_connect(processDesktop().displayName().toUtf8().constData(), nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_flush(m_c);
    }
    Requestor(const Requestor&) = delete;
    Requestor& operator=(const Requestor&) = delete;
    // Disconnecting also destroys the window this connection made.
    ~Requestor() { xcb_disconnect(m_c); }

    xcb_connection_t* connection() const { return m_c; }
    xcb_window_t window() const { return m_window; }

    // Interns the atom, making it if it does not exist yet; gives NONE when the server does not
    // reply.
    xcb_atom_t atom(const char* name) const
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    // The property the owner answered with; nothing when it did not answer within 5 s.
    std::optional<xcb_atom_t> convert(xcb_atom_t selection, xcb_atom_t target, xcb_atom_t property) const
    {
        // The answer comes as a SelectionNotify event. Events are polled every 5 ms until the
        // deadline, and any other event is dropped. Masking with 0x7f clears the bit on events
        // sent with SendEvent, so an owner's notify counts.
        xcb_convert_selection(m_c, m_window, selection, target, property, XCB_CURRENT_TIME);
        xcb_flush(m_c);
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
                const bool notified = (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
                // Read before the type is known, but used only when the event is a notify; a
                // notify naming NONE means the owner refused.
                const xcb_atom_t answered = reinterpret_cast<xcb_selection_notify_event_t*>(event)->property;
                std::free(event);
                if (notified)
                    return answered;
            }
            std::this_thread::sleep_for(5ms);
        }
        return std::nullopt;
    }

    // Reads the property from the requestor window and deletes it (the 1 passed as delete). It
    // reads up to 1 << 20 four-byte units, and the value length comes out in bytes. An empty array
    // means there was no reply.
    QByteArray take(xcb_atom_t property) const
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 1, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr);
        QByteArray value;
        if (reply)
            value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    }

    // Replaces the property with the atoms as 32-bit items, then flushes so the owner can read it
    // as soon as a conversion names it.
    void put(xcb_atom_t property, xcb_atom_t type, const std::vector<xcb_atom_t>& atoms) const
    {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, property, type, 32, std::uint32_t(atoms.size()),
                            atoms.data());
        xcb_flush(m_c);
    }

private:
    xcb_connection_t* m_c;
    xcb_window_t m_window = XCB_WINDOW_NONE;
};

std::optional<QByteArray> read(const QString& target)
{
    // Reads the clipboard as another program does, through xclip, with 20 s allowed. A target that
    // is refused or never offered makes xclip fail, which gives nothing.
    const ToolResult result = runTool(u"xclip"_s, {u"-selection"_s, u"clipboard"_s, u"-o"_s, u"-t"_s, target}, 20s);
    if (result.exitCode != 0)
        return std::nullopt;
    return result.output;
}

} // namespace

TEST(X11ClipboardWriter, AnotherProgramReadsEachTypeWholeAndTextUnderEachName)
{
    const std::unique_ptr<ClipboardWriter> writer = makeX11ClipboardWriter();
    ASSERT_NE(writer, nullptr) << "no X11 display";
    QByteArray large(6 << 20, '\0');
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char((i * 7919) >> 3);
    // The image/bmp factory gives a null bytes pointer, so that type is offered but no bytes can
    // be made for it.
    writer->offer({ready(u"image/png"_s, large),
                   ready(u"application/x-org.vorlix.Vorlix.annotations"_s, "[1]"),
                   ready(u"text/plain"_s, u"grüße"_s.toUtf8()),
                   {u"image/bmp"_s, [] { return QtFuture::makeReadyFuture(BytesPointer()); }}});
    EXPECT_TRUE(writer->owns());

    // xclip prints one target per line. Besides the offered types, the protocol's TARGETS,
    // TIMESTAMP and MULTIPLE are listed, and text/plain also shows up under UTF8_STRING and
    // STRING.
    const std::optional<QByteArray> targets = read(u"TARGETS"_s);
    ASSERT_TRUE(targets);
    for (const char* target : {"TARGETS", "TIMESTAMP", "MULTIPLE", "image/png", "image/bmp", "UTF8_STRING", "STRING",
                               "text/plain", "application/x-org.vorlix.Vorlix.annotations"})
        EXPECT_TRUE(targets->split('\n').contains(target)) << target << " in " << targets->toStdString();

    struct Case {
        QString target;
        std::optional<QByteArray> expected;
    };
    // Text is read under each of its names. STRING gets the Latin-1 bytes of the same text, and
    // the other names get UTF-8. A type whose bytes cannot be made reads as nothing, the same as a
    // type never offered.
    const Case cases[] = {
        {u"image/png"_s, large}, // in INCR pieces
        {u"application/x-org.vorlix.Vorlix.annotations"_s, QByteArray("[1]")},
        {u"UTF8_STRING"_s, u"grüße"_s.toUtf8()},
        {u"text/plain;charset=utf-8"_s, u"grüße"_s.toUtf8()},
        {u"STRING"_s, u"grüße"_s.toLatin1()},
        {u"image/bmp"_s, std::nullopt}, // none could be made
        {u"image/gif"_s, std::nullopt}, // never offered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        EXPECT_EQ(read(c.target), c.expected);
    }
}

// A program that asks before the bytes are ready is answered once they are, by the
// writer's own thread; one still waiting when the content is replaced is refused.
TEST(X11ClipboardWriter, BytesNotReadyYetAreHandedOverWhenTheyAreOrRefusedWhenReplaced)
{
    const std::unique_ptr<ClipboardWriter> writer = makeX11ClipboardWriter();
    ASSERT_NE(writer, nullptr);
    // The promise is started but not finished, so the factory hands out a future that is still
    // running.
    auto later = std::make_shared<QPromise<BytesPointer>>();
    later->start();
    std::atomic<int> asked{0};
    // Counts the factory's calls and gives the same future every time.
    writer->offer({{u"image/png"_s, [&asked, future = later->future()] {
                        ++asked;
                        return future;
                    }}});
    ASSERT_EQ(read(u"TARGETS"_s).value_or("").contains("image/png"), true) << "offered before it is made";
    // Listing TARGETS must not call the factory; only a request for image/png's bytes does.
    EXPECT_EQ(asked, 0) << "made only for a program that asks";

    const std::unique_ptr<QProcess> waiting = startClipboardRequest(u"image/png"_s);
    const std::unique_ptr<QProcess> alsoWaiting = startClipboardRequest(u"image/png"_s);
    // While the future is unfinished, the request stays unanswered.
    EXPECT_FALSE(waiting->waitForFinished(500)) << "answered before the bytes were made";
    // 3 << 20 bytes, 3 MiB, so the answer goes out in INCR pieces to both waiting programs.
    later->addResult(ClipboardWriter::Bytes::inMemory(QByteArray(3 << 20, 'p')));
    later->finish();
    EXPECT_EQ(clipboardRequestResult(*waiting, 10s), QByteArray(3 << 20, 'p'));
    EXPECT_EQ(clipboardRequestResult(*alsoWaiting, 10s), QByteArray(3 << 20, 'p'));
    // Two waiting requests, but the factory was called once: both were served from one making of
    // the bytes.
    EXPECT_EQ(asked, 1);

    // This promise is never given a result, so a request for it can only be ended by a new offer.
    auto never = std::make_shared<QPromise<BytesPointer>>();
    never->start();
    writer->offer({{u"image/png"_s, [future = never->future()] { return future; }}});
    const std::unique_ptr<QProcess> refused = startClipboardRequest(u"image/png"_s);
    EXPECT_FALSE(refused->waitForFinished(300));
    writer->offer({ready(u"text/plain"_s, "dopo")});
    // The new offer refuses the request still waiting for the old content.
    EXPECT_EQ(clipboardRequestResult(*refused, 10s), std::nullopt) << "the content it asked for is gone";
    EXPECT_EQ(read(u"UTF8_STRING"_s), QByteArray("dopo"));
    // Finished only after the refusal, so the refusal above came from the replacement and not from
    // the bytes.
    never->finish();
}

TEST(X11ClipboardWriter, AnotherProgramTakingTheClipboardEndsOurHold)
{
    const std::unique_ptr<ClipboardWriter> writer = makeX11ClipboardWriter();
    ASSERT_NE(writer, nullptr);
    writer->offer({ready(u"text/plain"_s, "nostro")});
    ASSERT_EQ(read(u"UTF8_STRING"_s), QByteArray("nostro"));
    EXPECT_TRUE(writer->owns());
    {
        // While the other holder lives it owns the clipboard, and the writer must notice it has
        // lost it.
        const ClipboardHolder other(u"UTF8_STRING"_s, "altro");
        EXPECT_TRUE(waitUntil([&] { return !writer->owns(); }));
        EXPECT_EQ(read(u"UTF8_STRING"_s), QByteArray("altro"));
    }
    // A new offer takes the clipboard back from the holder that ended.
    writer->offer({ready(u"text/plain"_s, "di nuovo")});
    EXPECT_TRUE(writer->owns());
    EXPECT_EQ(read(u"UTF8_STRING"_s), QByteArray("di nuovo"));
}

// MULTIPLE asks for several targets at once, each into a property of its own; one never
// offered is refused by naming no property in its pair.
TEST(X11ClipboardWriter, MultipleConvertsEachPairAndRefusesTheOnesNotOffered)
{
    const std::unique_ptr<ClipboardWriter> writer = makeX11ClipboardWriter();
    ASSERT_NE(writer, nullptr);
    writer->offer({ready(u"text/plain"_s, "uno"), ready(u"application/x-org.vorlix.Vorlix.annotations"_s, "[2]")});
    ASSERT_EQ(read(u"UTF8_STRING"_s), QByteArray("uno"));

    const Requestor requestor;
    // Four atoms named for this test, used as property names on the requestor window.
    const xcb_atom_t a = requestor.atom("VORLIX_TEST_A"), b = requestor.atom("VORLIX_TEST_B"),
                     c = requestor.atom("VORLIX_TEST_C"), pairs = requestor.atom("VORLIX_TEST_PAIRS");
    const xcb_atom_t gif = requestor.atom("image/gif");
    // ATOM_PAIR items come in (target, property) pairs: UTF8_STRING into a, image/gif into b,
    // annotations into c.
    requestor.put(
        pairs, requestor.atom("ATOM_PAIR"),
        {requestor.atom("UTF8_STRING"), a, gif, b, requestor.atom("application/x-org.vorlix.Vorlix.annotations"), c});
    // The owner answers MULTIPLE by naming the pairs property itself.
    EXPECT_EQ(requestor.convert(requestor.atom("CLIPBOARD"), requestor.atom("MULTIPLE"), pairs), pairs);
    const QByteArray answered = requestor.take(pairs);
    // Six 32-bit atoms, the three pairs written back by the owner.
    ASSERT_EQ(answered.size(), qsizetype(6 * sizeof(xcb_atom_t)));
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(answered.constData());
    EXPECT_EQ(atoms[1], a);
    EXPECT_EQ(atoms[2], gif);
    // The pair for the type never offered now names NONE where its property was; the offered pairs
    // keep theirs.
    EXPECT_EQ(atoms[3], xcb_atom_t(XCB_ATOM_NONE)) << "never offered";
    EXPECT_EQ(atoms[5], c);
    // Each offered target's bytes sit in the property its pair named.
    EXPECT_EQ(requestor.take(a), QByteArray("uno"));
    EXPECT_EQ(requestor.take(c), QByteArray("[2]"));
}

// At the program's end the content goes to the session's clipboard manager, which takes it
// (here the text, as such a manager asks for each target) and then the clipboard itself.
TEST(X11ClipboardWriter, HandingOverGivesTheContentToTheClipboardManager)
{
    const std::unique_ptr<ClipboardWriter> writer = makeX11ClipboardWriter();
    ASSERT_NE(writer, nullptr);
    writer->offer({ready(u"text/plain"_s, "salvato")});
    ASSERT_EQ(read(u"UTF8_STRING"_s), QByteArray("salvato"));

    const Requestor manager;
    const xcb_atom_t clipboardManager = manager.atom("CLIPBOARD_MANAGER");
    // The test's own client becomes CLIPBOARD_MANAGER, so the writer finds a manager to hand over
    // to.
    xcb_set_selection_owner(manager.connection(), manager.window(), clipboardManager, XCB_CURRENT_TIME);
    // Asked back, so that the server has made it the manager before the writer looks for one.
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        manager.connection(), xcb_get_selection_owner(manager.connection(), clipboardManager), nullptr);
    ASSERT_TRUE(owner && owner->owner == manager.window());
    std::free(owner);
    QByteArray saved;
    // Plays the manager for up to 10 s. On the first selection request sent to it, it converts
    // CLIPBOARD to UTF8_STRING and keeps the bytes, then takes CLIPBOARD itself. It then answers
    // the writer's request with a notify carrying the request's own fields. The conversion needs
    // the writer to answer while handOver is still waiting.
    std::thread managing([&] {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            xcb_generic_event_t* event = xcb_poll_for_event(manager.connection());
            if (!event) {
                std::this_thread::sleep_for(5ms);
                continue;
            }
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                const auto request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
                const xcb_atom_t property = manager.atom("VORLIX_TEST_SAVED");
                if (manager.convert(manager.atom("CLIPBOARD"), manager.atom("UTF8_STRING"), property) == property)
                    saved = manager.take(property);
                xcb_set_selection_owner(manager.connection(), manager.window(), manager.atom("CLIPBOARD"),
                                        XCB_CURRENT_TIME);
                // The reply keeps the requested property rather than NONE, so it reads as a
                // success.
                xcb_selection_notify_event_t done{};
                done.response_type = XCB_SELECTION_NOTIFY;
                done.time = request.time;
                done.requestor = request.requestor;
                done.selection = request.selection;
                done.target = request.target;
                done.property = request.property;
                // Sent straight to the requesting window with an empty event mask, and flushed so
                // it leaves before the thread ends.
                xcb_send_event(manager.connection(), 0, request.requestor, 0, reinterpret_cast<const char*>(&done));
                xcb_flush(manager.connection());
                std::free(event);
                // Only the first request is answered; the thread ends after it.
                return;
            }
            std::free(event);
        }
    });
    const auto before = std::chrono::steady_clock::now();
    writer->handOver();
    const auto took = std::chrono::steady_clock::now() - before;
    // The join comes before saved is read, so the thread's write is seen.
    managing.join();
    EXPECT_EQ(saved, QByteArray("salvato"));
    // Under 3 s shows that handOver ended on the manager's answer.
    EXPECT_LT(took, 3s) << "waited for the manager's time-out rather than for its answer";
    // The manager took CLIPBOARD, so the writer no longer owns it.
    EXPECT_TRUE(waitUntil([&] { return !writer->owns(); })) << "the manager holds the clipboard now";
}
