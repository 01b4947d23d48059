#pragma once
// A session bus of a test's own (dbus-daemon), on which the test registers fake services of
// the desktop and to which the code under test connects.

#include "support/desktop/ChildProcess.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>

namespace vorlix::test {

// A session bus of the test's own: no service files, so nothing real gets started on it.
class PrivateBus {
public:
    PrivateBus()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder");
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the bus configuration");
        file.write(QStringLiteral("<busconfig>\n"
                                  "  <type>session</type>\n"
                                  "  <listen>unix:dir=%1</listen>\n"
                                  "  <auth>EXTERNAL</auth>\n"
                                  "  <policy context=\"default\">\n"
                                  "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                  "    <allow eavesdrop=\"true\"/>\n"
                                  "    <allow own=\"*\"/>\n"
                                  "  </policy>\n"
                                  "</busconfig>\n")
                       .arg(m_dir.path())
                       .toUtf8());
        file.close();

        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        m_daemon =
            ChildProcess("dbus-daemon", {"--config-file=" + config.toStdString(), "--nofork", "--print-address=3"},
                         {.environment = {}, .passAsFd3 = fds[1]});
        close(fds[1]);
        m_address = readLine(fds[0]);
        close(fds[0]);
        if (m_address.isEmpty())
            throw std::runtime_error("dbus-daemon gave no address");
    }

    QString address() const { return m_address; }

private:
    static QString readLine(int fd)
    {
        QByteArray line;
        pollfd poller{.fd = fd, .events = POLLIN, .revents = 0};
        while (!line.endsWith('\n') && poll(&poller, 1, 5000) > 0) {
            char buffer[256];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            line.append(buffer, n);
        }
        return QString::fromUtf8(line).trimmed();
    }

    QTemporaryDir m_dir;
    ChildProcess m_daemon;
    QString m_address;
};

} // namespace vorlix::test
