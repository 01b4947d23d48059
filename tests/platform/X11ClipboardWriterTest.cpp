// Holding the clipboard against a real X server, read by another program (xclip) as any
// program reads it: types offered at once, bytes handed over once they are ready, large
// ones in INCR pieces, text under each of its names; a waiting program refused when the
// content is replaced; the clipboard given up to a program that takes it.

#include "platform/ClipboardWriter.h"
#include "support/desktop/DesktopTools.h"

#include <QFuture>
#include <QProcess>
#include <QPromise>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

using BytesPointer = std::shared_ptr<const ClipboardWriter::Bytes>;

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

ClipboardWriter::Type ready(const QString& name, const QByteArray& bytes)
{
    return {name, [bytes] { return QtFuture::makeReadyFuture(BytesPointer(std::make_shared<MemoryBytes>(bytes))); }};
}

// xclip asking for the clipboard as `target`, started and left to run.
std::unique_ptr<QProcess> startReading(const QString& target)
{
    auto xclip = std::make_unique<QProcess>();
    xclip->setProgram(u"xclip"_s);
    xclip->setArguments({u"-selection"_s, u"clipboard"_s, u"-o"_s, u"-t"_s, target});
    xclip->start();
    EXPECT_TRUE(xclip->waitForStarted());
    return xclip;
}

std::optional<QByteArray> readingResult(QProcess& xclip)
{
    if (!waitUntil([&] { return xclip.state() == QProcess::NotRunning; }, 10s))
        return std::nullopt;
    if (xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0)
        return std::nullopt;
    return xclip.readAllStandardOutput();
}

std::optional<QByteArray> read(const QString& target)
{
    const ToolResult result = runTool(u"xclip"_s, {u"-selection"_s, u"clipboard"_s, u"-o"_s, u"-t"_s, target}, 20s);
    if (result.exitCode != 0)
        return std::nullopt;
    return result.output;
}

} // namespace

TEST(X11ClipboardWriter, AnotherProgramReadsEachTypeWholeAndTextUnderEachName)
{
    const std::unique_ptr<ClipboardWriter> writer = ClipboardWriter::forDisplay();
    ASSERT_NE(writer, nullptr) << "no X11 display";
    QByteArray large(6 << 20, '\0');
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char((i * 7919) >> 3);
    writer->offer({ready(u"image/png"_s, large),
                   ready(u"application/x-org.vorlix.Vorlix.annotations"_s, "[1]"),
                   ready(u"text/plain"_s, u"grüße"_s.toUtf8()),
                   {u"image/bmp"_s, [] { return QtFuture::makeReadyFuture(BytesPointer()); }}});
    EXPECT_TRUE(writer->owns());

    const std::optional<QByteArray> targets = read(u"TARGETS"_s);
    ASSERT_TRUE(targets);
    for (const char* target : {"TARGETS", "TIMESTAMP", "MULTIPLE", "image/png", "image/bmp", "UTF8_STRING", "STRING",
                               "text/plain", "application/x-org.vorlix.Vorlix.annotations"})
        EXPECT_TRUE(targets->split('\n').contains(target)) << target << " in " << targets->toStdString();

    struct Case {
        QString target;
        std::optional<QByteArray> expected;
    };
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
    const std::unique_ptr<ClipboardWriter> writer = ClipboardWriter::forDisplay();
    ASSERT_NE(writer, nullptr);
    auto later = std::make_shared<QPromise<BytesPointer>>();
    later->start();
    std::atomic<int> asked{0};
    writer->offer({{u"image/png"_s, [&asked, future = later->future()] {
                        ++asked;
                        return future;
                    }}});
    ASSERT_EQ(read(u"TARGETS"_s).value_or("").contains("image/png"), true) << "offered before it is made";
    EXPECT_EQ(asked, 0) << "made only for a program that asks";

    const std::unique_ptr<QProcess> waiting = startReading(u"image/png"_s);
    const std::unique_ptr<QProcess> alsoWaiting = startReading(u"image/png"_s);
    EXPECT_FALSE(waiting->waitForFinished(500)) << "answered before the bytes were made";
    later->addResult(std::make_shared<MemoryBytes>(QByteArray(3 << 20, 'p')));
    later->finish();
    EXPECT_EQ(readingResult(*waiting), QByteArray(3 << 20, 'p'));
    EXPECT_EQ(readingResult(*alsoWaiting), QByteArray(3 << 20, 'p'));
    EXPECT_EQ(asked, 1);

    auto never = std::make_shared<QPromise<BytesPointer>>();
    never->start();
    writer->offer({{u"image/png"_s, [future = never->future()] { return future; }}});
    const std::unique_ptr<QProcess> refused = startReading(u"image/png"_s);
    EXPECT_FALSE(refused->waitForFinished(300));
    writer->offer({ready(u"text/plain"_s, "dopo")});
    EXPECT_EQ(readingResult(*refused), std::nullopt) << "the content it asked for is gone";
    EXPECT_EQ(read(u"UTF8_STRING"_s), QByteArray("dopo"));
    never->finish();
}

TEST(X11ClipboardWriter, AnotherProgramTakingTheClipboardEndsOurHold)
{
    const std::unique_ptr<ClipboardWriter> writer = ClipboardWriter::forDisplay();
    ASSERT_NE(writer, nullptr);
    writer->offer({ready(u"text/plain"_s, "nostro")});
    ASSERT_EQ(read(u"UTF8_STRING"_s), QByteArray("nostro"));
    EXPECT_TRUE(writer->owns());
    {
        const ClipboardHolder other(u"UTF8_STRING"_s, "altro");
        EXPECT_TRUE(waitUntil([&] { return !writer->owns(); }));
        EXPECT_EQ(read(u"UTF8_STRING"_s), QByteArray("altro"));
    }
    writer->offer({ready(u"text/plain"_s, "di nuovo")});
    EXPECT_TRUE(writer->owns());
    EXPECT_EQ(read(u"UTF8_STRING"_s), QByteArray("di nuovo"));
}
