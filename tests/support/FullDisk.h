#pragma once
// A real full disk for a test: the test program runs the test again in a mount namespace
// of its own (`unshare`), where a small tmpfs lies over a temporary folder. Its writes
// fail there as they fail on a full disk, with ENOSPC, through every layer of the system and
// of Qt; nothing outside the namespace sees the file system.
//
//     TEST(Files, …)
//     {
//         const std::optional<QString> disk = FullDisk::folder();
//         if (!disk)
//             return FullDisk::runThisTestOnOne();
//         … write files into *disk, FullDisk::fill(*disk, 0), write again …
//     }
//
// Root makes the namespace itself; anyone else makes it with a user namespace where the
// system allows that. Where neither can, the test is skipped, saying why.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

namespace vorlix::test::FullDisk {

inline constexpr char folderVariable[] = "VORLIX_TEST_FULL_DISK";
// The size of the file system: a few pictures' worth.
inline constexpr int sizeKiB = 512;

// Where the small file system lies, in the run inside the namespace; nothing in the first.
inline std::optional<QString> folder()
{
    const QString told = qEnvironmentVariable(folderVariable);
    return told.isEmpty() ? std::nullopt : std::optional(told);
}

// The `unshare` command line that makes the namespace: a user namespace of its own unless
// this is root.
inline QStringList namespaceCommand()
{
    QStringList command{QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private")};
    if (::geteuid() != 0)
        command.prepend(QStringLiteral("--map-root-user"));
    return command;
}

// Runs the test being run again, inside the namespace, and fails it with what failed
// there; skips it where no namespace can be made.
inline void runThisTestOnOne()
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"), namespaceCommand() << QStringLiteral("--") << QStringLiteral("true"));
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "no mount namespace can be made here (unshare " << namespaceCommand().join(u' ').toStdString()
                     << " failed), which a real full disk needs: " << probe.readAllStandardError().toStdString();

    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromUtf8(test->test_suite_name()) + u'.' + QString::fromUtf8(test->name());
    QProcess inside;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(folderVariable), mountPoint.path());
    inside.setProcessEnvironment(environment);
    inside.setProcessChannelMode(QProcess::MergedChannels);
    inside.start(
        QStringLiteral("unshare"),
        namespaceCommand() << QStringLiteral("--") << QStringLiteral("sh") << QStringLiteral("-c")
                           << QStringLiteral("mount -t tmpfs -o size=%1k tmpfs \"$0\" && exec \"$@\"").arg(sizeKiB)
                           << mountPoint.path() << QCoreApplication::applicationFilePath()
                           << QStringLiteral("--gtest_filter=") + name);
    const bool ended = inside.waitForFinished(60000);
    const QByteArray output = inside.readAll();
    ASSERT_TRUE(ended) << "the run on the full disk did not end:\n" << output.toStdString();
    EXPECT_TRUE(inside.exitStatus() == QProcess::NormalExit && inside.exitCode() == 0 &&
                output.contains("[  PASSED  ] 1 test"))
        << "on the full disk:\n"
        << output.toStdString();
}

// Fills the file system at `folder` until no more than `leftKiB` are free (all of it with
// 0), with a file of its own.
inline void fill(const QString& folder, int leftKiB)
{
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".filler")));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const QByteArray page(4096, 'f');
    while (::write(fd, page.constData(), std::size_t(page.size())) > 0) {}
    while (::write(fd, page.constData(), 1) > 0) {}
    ASSERT_EQ(errno, ENOSPC);
    // Room made again, where some is to be left.
    const off_t full = ::lseek(fd, 0, SEEK_END);
    ASSERT_EQ(::ftruncate(fd, full > off_t(leftKiB) * 1024 ? full - off_t(leftKiB) * 1024 : 0), 0);
    ::close(fd);
}

} // namespace vorlix::test::FullDisk
