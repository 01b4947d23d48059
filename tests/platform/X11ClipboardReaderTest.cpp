// Reading another program's clipboard against a real X server: xclip holds the data, as
// any program would (large data in INCR pieces), and a second X client plays a holder
// that never answers.

#include "platform/ClipboardReader.h"
#include "support/desktop/ChildProcess.h"
#include "support/desktop/Desktop.h"
#include "support/desktop/DesktopTools.h"

#include <QFile>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vorlix;
using namespace vorlix::test;

namespace {

// Waits up to timeout for the future and gives its result, or nothing when it has not finished by
// then. That way a read that never ends fails a comparison instead of blocking the test inside
// result().
template <class T>
std::optional<T> resultOf(QFuture<T> future, std::chrono::milliseconds timeout = 15s)
{
    if (!waitUntil([&] { return future.isFinished(); }, timeout))
        return std::nullopt;
    return future.result();
}

} // namespace

TEST(X11ClipboardReader, ReadsWhatAnotherProgramHoldsWhole)
{
    const std::unique_ptr<ClipboardReader> reader = ClipboardReader::forDisplay();
    // forDisplay gives null without an X11 display, so the test stops here instead of
    // dereferencing it.
    ASSERT_NE(reader, nullptr) << "no X11 display";
    // Nobody holds the clipboard yet.
    EXPECT_EQ(resultOf(reader->formats()), std::optional(QStringList()));
    // The outer optional says the future finished; the inner one is empty because nobody holds
    // image/png.
    EXPECT_EQ(resultOf(reader->data(QStringLiteral("image/png"))), std::make_optional(std::optional<QByteArray>()));

    // 6 << 20 bytes is 6 MiB, large enough for the holder to hand it over in INCR pieces. Each
    // byte is derived from its index, so a piece that is lost or out of order changes the content.
    QByteArray large(6 << 20, '\0');
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char((i * 7919) >> 3);
    struct Case {
        const char* what;
        QString offered; // as xclip names the target
        QByteArray bytes;
        QString type; // as a reader asks for it
    };
    // The offered name and the asked type differ only for text: a holder offering UTF8_STRING is
    // read as text/plain.
    const Case cases[] = {
        {"6 MiB in INCR pieces", QStringLiteral("image/png"), large, QStringLiteral("image/png")},
        {"text as UTF8_STRING", QStringLiteral("UTF8_STRING"), QByteArray("grüße"), QStringLiteral("text/plain")},
        {"a type of our own", QStringLiteral("application/x-org.vorlix.Vorlix.annotations"), QByteArray("[]"),
         QStringLiteral("application/x-org.vorlix.Vorlix.annotations")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The holder lives only for this case, so each case reads from a new owner.
        const ClipboardHolder holder(c.offered, c.bytes);
        const std::optional<QStringList> formats = resultOf(reader->formats());
        ASSERT_TRUE(formats);
        EXPECT_TRUE(formats->contains(c.type)) << formats->join(u' ').toStdString();
        // The type must be listed exactly once, with no duplicates.
        EXPECT_EQ(formats->count(c.type), 1);
        EXPECT_EQ(resultOf(reader->data(c.type)), std::make_optional(std::optional(c.bytes)));
    }
}

TEST(X11ClipboardReader, AHolderThatNeverAnswersGivesNothingAfterAWhile)
{
    const std::unique_ptr<ClipboardReader> reader = ClipboardReader::forDisplay();
    ASSERT_NE(reader, nullptr);
    // Owns the selection and never reads its events.
    xcb_connection_t* silent = xcb_connect(processDesktop().displayName().toUtf8().constData(), nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(silent)).data;
    const xcb_window_t window = xcb_generate_id(silent);
    xcb_create_window(silent, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_intern_atom_reply_t* clipboard =
        xcb_intern_atom_reply(silent, xcb_intern_atom(silent, 0, 9, "CLIPBOARD"), nullptr);
    xcb_set_selection_owner(silent, window, clipboard->atom, XCB_CURRENT_TIME);
    std::free(clipboard);
    // A request with a reply is a round trip, so the server has handled the ownership change
    // before the reader asks.
    std::free(xcb_get_input_focus_reply(silent, xcb_get_input_focus(silent), nullptr));

    const auto started = std::chrono::steady_clock::now();
    QFuture<QStringList> formats = reader->formats();
    // The caller's thread goes on meanwhile.
    EXPECT_FALSE(formats.isFinished());
    EXPECT_EQ(resultOf(formats), std::optional(QStringList()));
    // The reader gives its empty list only after waiting at least 4 s for the holder.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 4s);
    xcb_disconnect(silent);
}
