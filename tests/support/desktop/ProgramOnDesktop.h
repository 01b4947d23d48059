#pragma once
// The program started as a child process on the test's desktop, with its folders, settings
// and instance socket in a temporary home; what it writes to its error output is kept in a
// log file there; and its tray menu opened. For test programs that define VORLIX_EXECUTABLE.

#include "support/EventLoopWaits.h"
#include "support/desktop/ChildProcess.h"
#include "support/desktop/Desktop.h"
#include "support/desktop/ProgramHome.h"
#include "support/desktop/TrayProbe.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace vorlix::test {

struct ProgramOnDesktop {
    QTemporaryDir home;
    QString logPath = home.filePath(QStringLiteral("vorlix.log"));

    std::vector<std::string> environment() const
    {
        std::vector<std::string> entries = programEnvironment(home.path());
        entries.push_back("DISPLAY=" + processDesktop().displayName().toStdString());
        return entries;
    }

    // `changes` ("NAME=value") replace the entries of the same names; a bare "NAME" leaves
    // the variable out.
    ChildProcess startProgram(const std::vector<std::string>& changes = {}) const
    {
        std::vector<std::string> entries = environment();
        for (const std::string& change : changes) {
            const std::string name = change.substr(0, change.find('=')) + '=';
            std::erase_if(entries, [&](const std::string& entry) { return entry.starts_with(name); });
            entries.push_back(change);
        }
        const int log = open(logPath.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ChildProcess process(VORLIX_EXECUTABLE, {}, {.environment = entries, .standardError = log});
        close(log);
        return process;
    }

    // Starts the program and waits until its icon is in the tray.
    ChildProcess startFirst() const
    {
        ChildProcess process = startProgram();
        const TrayProbe tray;
        EXPECT_TRUE(waitUntil([&] { return tray.embeddedIconOf(process.pid()).has_value(); }, std::chrono::seconds(10)))
            << log().data();
        return process;
    }

    QByteArray log() const
    {
        QFile file(logPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace vorlix::test
