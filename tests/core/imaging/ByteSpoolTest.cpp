// Bytes kept aside: whether held in memory or spooled to a file, they read back as written,
// cut where truncated, and go out through a descriptor whole.

#include "core/imaging/ByteSpool.h"

#include <QFile>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace vorlix;

namespace {

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 7) & 0xff);
    return bytes;
}

// What the spool puts through a descriptor, read back from its file.
QByteArray writtenOut(const ByteSpool& spool)
{
    QTemporaryFile file;
    if (!file.open())
        return {};
    EXPECT_EQ(spool.writeTo(file.handle()), 0);
    ::lseek(file.handle(), 0, SEEK_SET);
    return file.readAll();
}

} // namespace

TEST(ByteSpool, WhatIsWrittenReadsBackAndGoesOutWholeInMemoryOrAside)
{
    constexpr qsizetype inMemory = ByteSpool::largestInMemory;
    struct Case {
        const char* what;
        qsizetype size;
        qsizetype piece; // written this many at a time
    };
    const Case cases[] = {
        {"nothing", 0, 1},
        {"a few, in memory", 1000, 77},
        {"just past memory", inMemory + 1, 4096},
        {"several pieces' worth aside", 3 * inMemory + 17, 100'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = pattern(c.size);
        ByteSpool spool;
        for (qsizetype at = 0; at < c.size; at += c.piece)
            ASSERT_TRUE(spool.write(bytes.constData() + at, std::min(c.piece, c.size - at)));
        EXPECT_EQ(spool.size(), c.size);
        EXPECT_EQ(spool.bytes(), bytes);
        EXPECT_EQ(writtenOut(spool), bytes);

        ASSERT_TRUE(spool.truncate(c.size / 2));
        ASSERT_TRUE(spool.write("fine", 4));
        const QByteArray cut = bytes.left(c.size / 2) + "fine";
        EXPECT_EQ(spool.bytes(), cut);
        EXPECT_EQ(writtenOut(spool), cut);
    }
    const QByteArray many = pattern(2 * inMemory);
    EXPECT_EQ(writtenOut(ByteSpool(many)), many);
}
