#pragma once
// The memory this test process has mapped, read from /proc/self/maps: whether memory given
// back has left it.

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cstdint>

namespace vorlix::test {

// Whether a mapping of this process holds `address`.
inline bool isMapped(const void* address)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> range = line.left(line.indexOf(' ')).split('-');
        if (range.size() == 2 && at >= range[0].toULongLong(nullptr, 16) && at < range[1].toULongLong(nullptr, 16))
            return true;
    }
    return false;
}

} // namespace vorlix::test
