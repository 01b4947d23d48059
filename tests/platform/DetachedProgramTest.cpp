// A program started detached: it runs with its arguments in a session of its own, reading
// nothing, and leaves no zombie once it ends; a program that is not there is told.

#include "platform/DetachedProgram.h"
#include "support/EventLoopWaits.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

TEST(DetachedProgram, RunsInASessionOfItsOwnAndIsReapedOnceItEnds)
{
    QTemporaryDir folder;
    const QString record = folder.filePath(u"record"_s);
    // Its process, its session, its first argument and what it read, then it ends.
    const QString script = u"printf '%s\\n' $$ \"$(ps -o sid= -p $$ | tr -d ' ')\" \"$1\" \"$(cat)\" > '%1.tmp' && "
                           u"mv '%1.tmp' '%1'"_s.arg(record);
    ASSERT_TRUE(startDetachedProgram(u"sh"_s, {u"-c"_s, script, u"sh"_s, u"a b"_s}));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(record); }));
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[1], lines[0]) << "the leader of a session of its own";
    EXPECT_NE(lines[1].toLongLong(), getsid(0));
    EXPECT_EQ(lines[2], u"a b"_s);
    EXPECT_EQ(lines[3], QString()) << "its input is /dev/null";
    const QString process = u"/proc/"_s + lines[0];
    EXPECT_TRUE(waitUntil([&] { return !QDir(process).exists(); })) << "left as a zombie";
}

TEST(DetachedProgram, AProgramNotThereIsTold)
{
    EXPECT_FALSE(startDetachedProgram(u"/nessuna/cartella/programma"_s, {}));
    EXPECT_FALSE(startDetachedProgram(u"vorlix-nessun-programma-così"_s, {}));
}

} // namespace
