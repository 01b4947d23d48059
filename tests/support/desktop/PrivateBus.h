#pragma once
// A session bus of a test's own (dbus-daemon), on which the test registers fake services of
// the desktop and to which the code under test connects; or on which a desktop's window
// manager finds the settings service it needs.

#include "support/desktop/ChildProcess.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vorlix::test {

// A session bus of the test's own: nothing real gets started on it but the services it is
// told to start when asked for.
class PrivateBus {
public:
    // The services installed on the system (their names, as in
    // /usr/share/dbus-1/services/<name>.service) that the bus starts when a client asks for
    // them, and the environment entries ("NAME=value") of the bus and so of the services.
    struct Activation {
        std::vector<QString> services;
        std::vector<std::string> environment;
    };

    explicit PrivateBus(const Activation& activation = {})
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder");
        const QString services = m_dir.filePath(QStringLiteral("services"));
        QDir().mkpath(services);
        for (const QString& name : activation.services)
            if (!QFile::copy(QStringLiteral("/usr/share/dbus-1/services/%1.service").arg(name),
                             QStringLiteral("%1/%2.service").arg(services, name)))
                throw std::runtime_error("no service " + name.toStdString() + " on this system");
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the bus configuration");
        file.write(QStringLiteral("<busconfig>\n"
                                  "  <type>session</type>\n"
                                  "  <listen>unix:dir=%1</listen>\n"
                                  "  <auth>EXTERNAL</auth>\n"
                                  "  <servicedir>%2</servicedir>\n"
                                  "  <policy context=\"default\">\n"
                                  "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                  "    <allow eavesdrop=\"true\"/>\n"
                                  "    <allow own=\"*\"/>\n"
                                  "  </policy>\n"
                                  "</busconfig>\n")
                       .arg(m_dir.path(), services)
                       .toUtf8());
        file.close();

        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        m_daemon =
            ChildProcess("dbus-daemon", {"--config-file=" + config.toStdString(), "--nofork", "--print-address=3"},
                         {.environment = activation.environment, .passAsFd3 = fds[1]});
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
