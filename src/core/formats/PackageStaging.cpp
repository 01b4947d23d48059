#include "core/formats/PackageStaging.h"

#include "core/formats/FileDescriptor.h"
#include "core/formats/ProjectPackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlix::ProjectPackage {

namespace {

constexpr std::size_t randomPartLength = 8;

// "<package name>.tmp-" and eight lower-case hex digits, as saves name them.
bool isStagingName(std::string_view name, std::string_view packageName, std::string_view infix)
{
    if (name.size() != packageName.size() + infix.size() + randomPartLength || !name.starts_with(packageName) ||
        name.substr(packageName.size(), infix.size()) != infix)
        return false;
    const std::string_view random = name.substr(packageName.size() + infix.size());
    return std::all_of(random.begin(), random.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool isDotEntry(std::string_view name) { return name == "." || name == ".."; }

// The entry's status, links not followed, when it belongs to this user.
std::optional<struct stat> ownEntry(int folder, const char* name)
{
    struct stat st;
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != ::geteuid())
        return std::nullopt;
    return st;
}

// What a save writes into its staging folder, found there and nothing else.
struct StagedFiles {
    FileDescriptor images; // the "images" folder, when there is one
    std::vector<std::string> imageNames;
};

// The files of the open staging folder when it holds nothing but "document.json" and an
// "images" folder of image files, each a regular file of this user.
std::optional<StagedFiles> onlyPackageFiles(int staging)
{
    StagedFiles found;
    for (const std::string& name : sortedEntryNames(staging)) {
        if (isDotEntry(name))
            continue;
        const std::optional<struct stat> st = ownEntry(staging, name.c_str());
        if (!st)
            return std::nullopt;
        if (name == documentFileName && S_ISREG(st->st_mode))
            continue;
        if (name != imagesDirectoryName || !S_ISDIR(st->st_mode))
            return std::nullopt;
        found.images = FileDescriptor(::openat(staging, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!found.images.isOpen())
            return std::nullopt;
        for (const std::string& image : sortedEntryNames(found.images.get())) {
            if (isDotEntry(image))
                continue;
            const std::optional<struct stat> file = ownEntry(found.images.get(), image.c_str());
            if (!file || !S_ISREG(file->st_mode) || !parseImageFileName(image))
                return std::nullopt;
            found.imageNames.push_back(image);
        }
    }
    return found;
}

// Removes the staging folder `name` in the open folder `parent` when it is provably left by
// a save that was cut off. Every step works on open folders, so no link is ever followed.
void removeIfStale(int parent, const std::string& name)
{
    const std::optional<struct stat> named = ownEntry(parent, name.c_str());
    if (!named || !S_ISDIR(named->st_mode))
        return;
    const FileDescriptor staging(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened;
    if (!staging.isOpen() || ::fstat(staging.get(), &opened) != 0 || opened.st_ino != named->st_ino ||
        opened.st_dev != named->st_dev)
        return;
    // A save under way holds its folder; where nothing can be locked nothing is proven.
    if (::flock(staging.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    const std::optional<StagedFiles> files = onlyPackageFiles(staging.get());
    if (!files)
        return;
    for (const std::string& image : files->imageNames)
        ::unlinkat(files->images.get(), image.c_str(), 0);
    ::unlinkat(staging.get(), std::string(imagesDirectoryName).c_str(), AT_REMOVEDIR);
    ::unlinkat(staging.get(), std::string(documentFileName).c_str(), 0);
    ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

} // namespace

StagingLock::StagingLock(const QString& folder)
    : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
{
    if (!m_fd.isOpen()) {
        m_vanished = errno == ENOENT;
        return;
    }
    while (::flock(m_fd.get(), LOCK_EX) != 0 && errno == EINTR) {}
}

bool StagingLock::holds(const QString& folder) const
{
    if (!m_fd.isOpen())
        return !m_vanished;
    struct stat held;
    struct stat named;
    return ::fstat(m_fd.get(), &held) == 0 && ::lstat(QFile::encodeName(folder).constData(), &named) == 0 &&
           held.st_ino == named.st_ino && held.st_dev == named.st_dev;
}

void removeStaleStaging(const QString& package)
{
    const QFileInfo info(QDir::cleanPath(QFileInfo(package).absoluteFilePath()));
    const QByteArray packageName = QFile::encodeName(info.fileName());
    const QByteArray infix = stagingInfix.toLatin1();
    const FileDescriptor parent(
        ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (packageName.isEmpty() || !parent.isOpen())
        return;
    for (const std::string& name : sortedEntryNames(parent.get()))
        if (isStagingName(name, std::string_view(packageName.constData(), std::size_t(packageName.size())),
                          std::string_view(infix.constData(), std::size_t(infix.size()))))
            removeIfStale(parent.get(), name);
}

} // namespace vorlix::ProjectPackage
