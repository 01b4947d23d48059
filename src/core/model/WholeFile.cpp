#include "core/model/WholeFile.h"

#include "core/model/FileErrors.h"

#include <QSaveFile>

#include <cerrno>

#include <unistd.h>

namespace vorlix::WholeFile {

int writeAll(int fd, QByteArrayView data)
{
    const char* next = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, std::size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        next += written;
        left -= written;
    }
    return 0;
}

std::optional<QString> replace(const QString& path, QByteArrayView data)
{
    QSaveFile file(path);
    // Nothing goes through Qt's buffer, whose failed last flush commit() would not see.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return FileErrors::reason(file.errorString());
    // commit() syncs as well, but does not look whether that failed, which is where a file
    // system that writes late (over the network) tells of a full disk.
    int error = writeAll(file.handle(), data);
    if (error == 0 && ::fsync(file.handle()) != 0 && errno != EINVAL) // EINVAL: nothing to sync there
        error = errno;
    if (error != 0) {
        file.cancelWriting();
        return FileErrors::reason(error);
    }
    if (!file.commit())
        return FileErrors::reason(file.errorString());
    return std::nullopt;
}

} // namespace vorlix::WholeFile
