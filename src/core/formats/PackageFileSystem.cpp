/*
 * Supplies the one PackageFileSystem that works on the real POSIX file system. Each operation
 * converts the Qt path to the local 8-bit encoding with QFile::encodeName and makes one or a few
 * system calls. It returns 0 on success, or the errno of the failing call. The instance is a
 * function-local static, built on first use and shared by all callers, and it keeps no state
 * between calls.
 */
#include "core/formats/PackageFileSystem.h"

#include "core/model/WholeFile.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlix {

namespace {

// Closes fd but returns the earlier error, so the caller sees the failure that stopped the
// operation, not what close may leave in errno.
int closeKeepingError(int fd, int error)
{
    ::close(fd);
    return error;
}

int removeEntry(const char* path, const struct stat*, int typeFlag, struct FTW*)
{
    // With FTW_DEPTH, nftw reports a directory as FTW_DP only after everything inside it, so rmdir
    // finds it empty. Every other entry is unlinked, links included, since FTW_PHYS keeps them
    // from being followed.
    const int result = typeFlag == FTW_DP ? ::rmdir(path) : ::unlink(path);
    // A nonzero value stops nftw at once and becomes nftw's own return value, which removeTree
    // passes on.
    return result == 0 ? 0 : errno;
}

class SystemFileSystem final : public PackageFileSystem {
public:
    int makeDirectory(const QString& path) override
    {
        return ::mkdir(QFile::encodeName(path).constData(), 0755) == 0 ? 0 : errno;
    }

    int writeFile(const QString& path, const QByteArray& data) override
    {
        // O_EXCL makes the open fail with EEXIST when anything, a symbolic link included, already
        // has this name. So no existing file is overwritten or written through.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return errno;
        if (const int error = WholeFile::writeAll(fd, data); error != 0)
            return closeKeepingError(fd, error);
        // The data reaches the disk before the file counts as written.
        if (::fsync(fd) != 0)
            return closeKeepingError(fd, errno);
        return ::close(fd) == 0 ? 0 : errno;
    }

    int syncDirectory(const QString& path) override
    {
        // A directory opened read-only can be fsynced, which makes the entries created or renamed
        // in it durable.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        if (::fsync(fd) != 0)
            return closeKeepingError(fd, errno);
        return ::close(fd) == 0 ? 0 : errno;
    }

    int exchange(const QString& first, const QString& second) override
    {
        // RENAME_EXCHANGE swaps the two names in one step, so at no moment is either name missing.
        // Both paths must already exist.
        const int result = ::renameat2(AT_FDCWD, QFile::encodeName(first).constData(), AT_FDCWD,
                                       QFile::encodeName(second).constData(), RENAME_EXCHANGE);
        return result == 0 ? 0 : errno;
    }

    int rename(const QString& from, const QString& to) override
    {
        return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
    }

    int removeTree(const QString& path) override
    {
        // 16 is the most directories nftw keeps open at once; deeper trees are still walked.
        const int result = ::nftw(QFile::encodeName(path).constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
        // A positive result is an errno returned by removeEntry. A result of -1 means the walk
        // itself failed, for example ENOENT for a missing path, and errno holds the cause.
        return result == 0 ? 0 : (result > 0 ? result : errno);
    }

    bool exists(const QString& path) override
    {
        struct stat st;
        // lstat does not follow links, so a dangling symbolic link still counts as existing.
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    }
};

} // namespace

PackageFileSystem& PackageFileSystem::system()
{
    static SystemFileSystem fileSystem;
    return fileSystem;
}

} // namespace vorlix
