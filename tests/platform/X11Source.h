#pragma once
// The screen source a desktop test uses: the platform's own, which on an X display must be
// the X11 one and not the fake; and the shared memory of its grabs that this process maps.

#include "platform/FakeScreenSource.h"
#include "platform/ScreenSource.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace vorlix::test {

inline std::unique_ptr<ScreenSource> x11Source()
{
    std::unique_ptr<ScreenSource> source = makePlatformScreenSource();
    EXPECT_EQ(dynamic_cast<FakeScreenSource*>(source.get()), nullptr) << "not the X11 source";
    return source;
}

// System V shared memory this process maps with exactly `bytes` bytes.
inline int sharedMappingsOf(qint64 bytes)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    int found = 0;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (!line.contains("/SYSV"))
            continue;
        const QList<QByteArray> range = line.left(line.indexOf(' ')).split('-');
        if (range.size() == 2 && range[1].toLongLong(nullptr, 16) - range[0].toLongLong(nullptr, 16) == bytes)
            ++found;
    }
    return found;
}

} // namespace vorlix::test
