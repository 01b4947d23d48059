/*
 * Tests SingleInstance over a Unix socket in a temporary folder. The first start becomes the
 * running instance, and later starts with the same path forward their arguments. The running
 * instance emits those arguments through argumentsReceived once receive() has been called. The
 * tests cover arguments handed over before receive(), a stale socket file, junk or cut-off data
 * from other clients, and the default path built from XDG_RUNTIME_DIR and the effective user id.
 */
#include "app/shell/startup/SingleInstance.h"

#include "support/EventLoopWaits.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace vorlix;
using namespace vorlix::test;
using Role = SingleInstance::Role;

namespace {

// Each test gets its own temporary folder, so socket paths never collide. folder must be declared
// before path because path's initializer reads it.
struct SingleInstanceInFolder : testing::Test {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("instance.socket"));
};

// A socket file as a process leaves it when it dies: bound, nobody listening.
bool leaveStaleSocket(const QString& path)
{
    // Binding without listening leaves a socket file that refuses connections. The path must be
    // shorter than sun_path, because the zeroed address supplies the terminating zero.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    std::memcpy(address.sun_path, bytes.constData(), bytes.size());
    // Closing the descriptor does not unlink the file, so the stale socket stays on disk.
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound && QFileInfo::exists(path);
}

} // namespace

TEST_F(SingleInstanceInFolder, ALaterStartHandsItsArgumentsToTheRunningOne)
{
    SingleInstance first(path);
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);
    ASSERT_EQ(first.start({QStringLiteral("/ignored/for/the/first.png")}), Role::running);

    // Handed over while the running instance is still setting up: they wait for it.
    const QStringList arguments{QStringLiteral("vorlix://capture/screen"), QStringLiteral("/tmp/perché sì.png")};
    // The second and third starts connect before first.receive(), so their arguments wait until
    // the running instance reads them.
    SingleInstance second(path);
    EXPECT_EQ(second.start(arguments), Role::forwarded);
    SingleInstance third(path);
    EXPECT_EQ(third.start({}), Role::forwarded);
    first.receive();

    // Each emission's first argument is the forwarded list. The list passed to the empty start
    // also arrives, as an empty list.
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received.at(0).at(0).toStringList(), arguments);
    EXPECT_EQ(received.at(1).at(0).toStringList(), QStringList());
}

TEST_F(SingleInstanceInFolder, ASocketLeftByADeadInstanceIsTakenOver)
{
    ASSERT_TRUE(leaveStaleSocket(path));
    SingleInstance first(path);
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);
    ASSERT_EQ(first.start({}), Role::running);
    first.receive();

    SingleInstance second(path);
    EXPECT_EQ(second.start({QStringLiteral("vorlix://capture/area")}), Role::forwarded);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received.at(0).at(0).toStringList(), QStringList{QStringLiteral("vorlix://capture/area")});
}

TEST_F(SingleInstanceInFolder, GarbageOnTheSocketIsIgnoredAndTheNextStartStillGetsThrough)
{
    SingleInstance first(path);
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);
    ASSERT_EQ(first.start({}), Role::running);
    first.receive();

    QLocalSocket stranger;
    stranger.connectToServer(path);
    ASSERT_TRUE(stranger.waitForConnected(1000));
    // The length is given explicitly so the string's embedded bytes are all sent.
    stranger.write(QByteArray("\xff\xff\xff\xff garbage", 12));
    stranger.waitForBytesWritten(1000);
    QLocalSocket halfway;
    // This second client writes a partial message and then disconnects.
    halfway.connectToServer(path);
    ASSERT_TRUE(halfway.waitForConnected(1000));
    halfway.write(QByteArray("\0\0\0\1\0\0\0\10vor", 11));
    halfway.waitForBytesWritten(1000);
    halfway.disconnectFromServer();

    SingleInstance second(path);
    EXPECT_EQ(second.start({QStringLiteral("vorlix://capture/window")}), Role::forwarded);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    // Waiting another 50 ms shows the junk clients produced no extra emission.
    processEventsFor(std::chrono::milliseconds(50));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.at(0).at(0).toStringList(), QStringList{QStringLiteral("vorlix://capture/window")});
    // The running instance drops the client that sent junk.
    EXPECT_TRUE(waitUntil([&] { return stranger.state() == QLocalSocket::UnconnectedState; }));
}

TEST(SingleInstance, TheDefaultSocketLiesInTheUsersRuntimeFolder)
{
    QTemporaryDir runtime;
    const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    EXPECT_EQ(SingleInstance::defaultSocketPath(),
              runtime.path() + QStringLiteral("/org.vorlix.Vorlix-%1.socket").arg(geteuid()));
    // This restores XDG_RUNTIME_DIR so later tests see the original environment.
    if (before.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", before);
}
