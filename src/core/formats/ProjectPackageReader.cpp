// Reading a package folder that may have been made by anyone. Every entry is looked
// at with lstat-like calls relative to an open folder, so a symbolic link is never
// followed and a FIFO or device is never opened; a file is opened only when it is a
// regular file within its size cap, and checked again once open.

#include "core/formats/ProjectPackageReader.h"

#include "core/document/DocumentAnnotations.h"
#include "core/formats/FileDescriptor.h"
#include "core/imaging/ImageCoding.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>
#include <vector>

namespace vorlix::ProjectPackage {

namespace {

// The bytes of the regular file `name` inside the folder, or nothing when it is not
// a regular file, is larger than maximumSize, changes while read or cannot be read.
std::optional<QByteArray> readRegularFile(int folder, const char* name, std::int64_t maximumSize)
{
    struct stat before;
    if (::fstatat(folder, name, &before, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(before.st_mode) ||
        before.st_size > maximumSize)
        return std::nullopt;
    // O_NONBLOCK: should the entry have been replaced by a FIFO since, opening it must
    // not wait for a writer; the check below then refuses it.
    const FileDescriptor fd(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.isOpen())
        return std::nullopt;
    struct stat opened;
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_ino != before.st_ino ||
        opened.st_dev != before.st_dev || opened.st_size > maximumSize)
        return std::nullopt;

    QByteArray data(qsizetype(opened.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::read(fd.get(), data.data() + done, std::size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt; // an error, or the file shrank
        done += n;
    }
    char extra;
    ssize_t n;
    do
        n = ::read(fd.get(), &extra, 1);
    while (n < 0 && errno == EINTR);
    if (n != 0)
        return std::nullopt; // the file grew, or failed at its end
    return data;
}

// The images read, and why the pictures beyond the limits among the rest were refused.
struct ReadImages {
    ImageStore store;
    std::map<QUuid, ImageCoding::Refusal> tooLarge;
};

ReadImages readImages(int package, const std::set<QUuid>& wanted, const ReadLimits& limits)
{
    ReadImages read;
    ImageStore& store = read.store;
    if (wanted.empty())
        return read;
    struct stat st;
    if (::fstatat(package, imagesDirectoryName.data(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
        return read;
    const FileDescriptor images(
        ::openat(package, imagesDirectoryName.data(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!images.isOpen())
        return read;

    // Of several files for one id the last in name order that can be read wins, so
    // the candidates are tried from the end.
    const std::vector<std::string> names = sortedEntryNames(images.get());
    std::int64_t total = 0;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        const std::optional<ImageFileName> parsed = parseImageFileName(*name);
        if (!parsed || !wanted.contains(parsed->id) || store.contains(parsed->id))
            continue;
        const std::int64_t allowed = std::min(limits.maximumImageSize, limits.maximumTotalImageSize - total);
        std::optional<QByteArray> data = readRegularFile(images.get(), name->c_str(), allowed);
        if (!data)
            continue;
        total += data->size();
        // A picture opening would refuse counts as absent, as one that cannot be read; one
        // beyond the limits is told as such when no other file of its id is taken.
        std::variant<ImageCoding::AdmittedPicture, ImageCoding::Refusal> picture = ImageCoding::admit(std::move(*data));
        if (const auto* refusal = std::get_if<ImageCoding::Refusal>(&picture)) {
            if (refusal->reason != ImageCoding::Refusal::Reason::unreadable)
                read.tooLarge.try_emplace(parsed->id, *refusal);
            continue;
        }
        store.add(ImageAsset{std::get<ImageCoding::AdmittedPicture>(picture).data(), parsed->fileExtension},
                  parsed->id);
    }
    return read;
}

// A used picture refused as beyond the limits, told where it shows first in the document.
void refuseTooLarge(const DocumentModel& document, const ReadImages& read)
{
    for (std::size_t i = 0; i < document.panels.size(); ++i) {
        const Panel& panel = document.panels[i];
        const auto refuse = [&](const QUuid& id, bool cursor) {
            const auto found = read.tooLarge.find(id);
            if (found != read.tooLarge.end() && !read.store.contains(id))
                throw ReadError::imageTooLarge(id, {std::int64_t(i) + 1, cursor}, found->second);
        };
        refuse(panel.imageID, false);
        if (panel.cursor)
            refuse(panel.cursor->imageID, true);
    }
}

} // namespace

Project read(const QString& folder, const ReadLimits& limits)
{
    const FileDescriptor package(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!package.isOpen())
        throw ReadError::missingDocument();
    const std::optional<QByteArray> json =
        readRegularFile(package.get(), documentFileName.data(), limits.maximumDocumentSize);
    if (!json)
        throw ReadError::missingDocument();

    Project project{decodeDocument(std::string_view(json->constData(), std::size_t(json->size()))), {}};
    const std::set<QUuid> wanted = referencedImageIDs(project.document);
    ReadImages images = readImages(package.get(), wanted, limits);
    refuseTooLarge(project.document, images);
    project.images = std::move(images.store);
    for (const QUuid& id : wanted)
        if (!project.images.contains(id))
            throw ReadError::missingImage(id);
    return project;
}

} // namespace vorlix::ProjectPackage
