#include "core/formats/HistoryStore.h"

#include "core/formats/FilenameTemplate.h"
#include "core/formats/PngChunks.h"

#include "core/imaging/ImageCoding.h"
#include "core/imaging/WorkPool.h"
#include "core/model/FileErrors.h"
#include "core/model/WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// Names of files that carry no record are derived in this namespace, so the id of such
// a file is the same whoever lists it.
const QUuid foreignFileNamespace = QUuid::fromString(u"5b0e3c8e-7d1a-4f43-9a51-2d6c1b7f0a94");

// Beyond this many names for one second something is wrong with the folder.
constexpr int maximumNameNumber = 10'000;

QString errorText(HistoryError::Kind kind, const QString& path, const QString& reason)
{
    const QString name = QFileInfo(path).fileName();
    switch (kind) {
    case HistoryError::Kind::createFolder:
        return u"Impossibile creare la cartella della cronologia «%1»: %2"_s.arg(path, reason);
    case HistoryError::Kind::invalidImage:
        return u"Lo scatto non è un'immagine PNG valida e non può essere aggiunto alla cronologia."_s;
    case HistoryError::Kind::writeShot:
        return u"Impossibile scrivere lo scatto nella cartella «%1»: %2"_s.arg(QDir::toNativeSeparators(path), reason);
    case HistoryError::Kind::write:
        return u"Impossibile scrivere «%1» nella cronologia: %2"_s.arg(name, reason);
    case HistoryError::Kind::remove:
        return u"Impossibile eliminare «%1» dalla cronologia: %2"_s.arg(name, reason);
    }
    return {};
}

// A record for a PNG that carries none, made from the file and its header.
HistoryEntry fallbackEntry(const QFileInfo& file, const PngChunks::Header& header)
{
    const QDateTime modified = file.lastModified().toUTC();
    QDateTime date = file.birthTime().toUTC();
    if (!date.isValid())
        date = modified.isValid() ? modified : QDateTime::currentDateTimeUtc();

    const QByteArray identity = file.fileName().toUtf8() + '\0' + QByteArray::number(file.size()) + '\0' +
                                QByteArray::number(modified.isValid() ? modified.toMSecsSinceEpoch() : 0);
    HistoryEntry entry;
    entry.id = QUuid::createUuidV5(foreignFileNamespace, identity);
    entry.date = date;
    entry.captureKind = CaptureKind::area;
    entry.pixelWidth = header.width;
    entry.pixelHeight = header.height;
    entry.pixelsPerPoint = header.dotsPerInch.value_or(0) >= 144 ? 2 : 1;
    entry.fileURL = file.absoluteFilePath();
    return entry;
}

// What tells one version of a file from another without reading it. The change time moves
// with every write and rename and cannot be set back by a program, so a file rewritten
// with the same size and modification time is still seen.
struct FileStamp {
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp& o) const
    {
        return inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

std::optional<FileStamp> stampOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileStamp{st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// The entry as its file records it: without its free texts when they would make the record
// longer than a reader takes (the name of a program or a window can be anything).
HistoryEntry recordable(HistoryEntry entry)
{
    if (encodeHistoryEntry(entry).size() > std::size_t(PngChunks::maximumDescriptionLength)) {
        entry.sourceAppName.reset();
        entry.sourceAppBundleID.reset();
        entry.sourceWindowTitle.reset();
        entry.recognizedText.reset();
    }
    return entry;
}

// A shot's own pixels are kept at the size of the largest thumbnails the menus ask for,
// the tray's.
constexpr int keptThumbnailSide = 160;

// A large picture is first thinned by sampling, then averaged: the result looks as the
// averaged one at a fraction of its cost.
QImage shrunk(const QImage& picture, int longerSide)
{
    const int side = std::max(picture.width(), picture.height());
    if (side > 4 * longerSide) {
        const double factor = 4.0 * longerSide / side;
        const QSize thinned(std::max(1, int(picture.width() * factor)), std::max(1, int(picture.height() * factor)));
        return ImageCoding::scaledToFit(picture.scaled(thinned, Qt::IgnoreAspectRatio, Qt::FastTransformation),
                                        longerSide);
    }
    return ImageCoding::scaledToFit(picture, longerSide);
}

// Tested on the name's bytes, so the names of files read before are never decoded again.
bool isHistoryFileName(std::string_view name, std::string_view namePrefix)
{
    constexpr std::string_view suffix = ".png";
    if (name.starts_with('.') || !name.starts_with(namePrefix) || name.size() < namePrefix.size() + suffix.size())
        return false;
    const std::string_view end = name.substr(name.size() - suffix.size());
    return std::equal(end.begin(), end.end(), suffix.begin(),
                      [](char a, char b) { return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b; });
}

} // namespace

// The record read from each history file, with the stamp of the version it was read from,
// and a watch on the folder: while the watch reports nothing, nothing in the folder changed
// and a listing need not look at the files again. Without a watch (none could be made, the
// folder is missing, the watch's queue overflowed) every listing stats every file.
struct HistoryStore::KeptFiles {
    KeptFiles() = default;
    KeptFiles(const KeptFiles& other) : files(other.files), listing(other.listing) {}
    KeptFiles& operator=(const KeptFiles&) = delete;
    ~KeptFiles() { closeWatch(); }

    // Starts watching `folder` when not watching yet; false when no watch could be made.
    bool watch(const QByteArray& folder)
    {
        if (watchFd >= 0)
            return true;
        watchFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watchFd < 0)
            return false;
        constexpr std::uint32_t events = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE |
                                         IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
        if (::inotify_add_watch(watchFd, folder.constData(), events) < 0) {
            closeWatch();
            return false;
        }
        scanned = false;
        return true;
    }

    // True when the watch saw something since the last call (or there is no watch).
    bool folderChanged()
    {
        if (watchFd < 0)
            return true;
        bool changed = false;
        alignas(inotify_event) char buffer[16 * 1024];
        for (;;) {
            const ssize_t n = ::read(watchFd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            changed = true;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF))
                    lost = true;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        if (lost) {
            closeWatch();
            return true;
        }
        return changed || !scanned;
    }

    void closeWatch()
    {
        if (watchFd >= 0)
            ::close(watchFd);
        watchFd = -1;
        lost = false;
        scanned = false;
    }

    struct Kept {
        FileStamp stamp;
        QString name;
        std::optional<HistoryEntry> entry; // nothing: the file is no PNG
        qint64 date = 0;                   // the entry's date, in ms since the epoch
        std::uint64_t seen = 0;
    };
    std::unordered_map<std::string, Kept> files; // by the file name's bytes
    std::uint64_t listing = 0;
    int watchFd = -1;
    bool lost = false;    // the watch missed events or lost its folder
    bool scanned = false; // `files` holds a whole scan made while the watch was on
};

// Small pictures of the files, by path, each with the stamp of the version it was made
// from; `picture` is fitted to `longerSide` or smaller. The workers that make pictures keep
// them here too, so the table is locked.
struct HistoryStore::KeptThumbnails {
    KeptThumbnails() = default;
    KeptThumbnails(const KeptThumbnails& other)
    {
        const std::lock_guard lock(other.mutex);
        byPath = other.byPath;
        kept = other.kept;
    }
    KeptThumbnails& operator=(const KeptThumbnails&) = delete;

    // The picture kept for the file at `path` as it is now, when one at least `longerSide`
    // large is kept.
    std::optional<QImage> find(const QString& path, const FileStamp& stamp, int longerSide) const
    {
        const std::lock_guard lock(mutex);
        const auto found = byPath.find(QFile::encodeName(path).toStdString());
        if (found == byPath.end() || !(found->second.stamp == stamp) || found->second.longerSide < longerSide)
            return std::nullopt;
        return found->second.picture;
    }

    void keep(const QString& path, const FileStamp& stamp, int longerSide, QImage picture)
    {
        const std::lock_guard lock(mutex);
        std::string key = QFile::encodeName(path).toStdString();
        if (!byPath.contains(key) && byPath.size() >= keptThumbnails) {
            const auto keptFirst = std::min_element(byPath.begin(), byPath.end(), [](const auto& a, const auto& b) {
                return a.second.keptAs < b.second.keptAs;
            });
            byPath.erase(keptFirst);
        }
        byPath[std::move(key)] = {stamp, longerSide, std::move(picture), ++kept};
    }

    // The kept picture of the file at `path` as it is now, fitted to maxPixelSize; nothing
    // when none that large is kept.
    std::optional<QImage> keptFor(const QString& path, int maxPixelSize) const
    {
        const std::optional<FileStamp> stamp = stampOf(path);
        const std::optional<QImage> kept = stamp ? find(path, *stamp, maxPixelSize) : std::nullopt;
        if (!kept)
            return std::nullopt;
        return ImageCoding::scaledToFit(*kept, maxPixelSize);
    }

    // The upright thumbnail of the file at `path`, whose longer side is maxPixelSize: the
    // kept one, or one decoded from the file (never holding all of it) and kept.
    QImage thumbnail(const QString& path, int maxPixelSize)
    {
        if (std::optional<QImage> kept = keptFor(path, maxPixelSize))
            return *kept;
        const std::optional<FileStamp> stamp = stampOf(path);
        if (!stamp)
            return {};
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QImage picture = ImageCoding::thumbnail(file, maxPixelSize, true);
        if (!picture.isNull())
            keep(path, *stamp, maxPixelSize, picture);
        return picture;
    }

    struct Thumbnail {
        FileStamp stamp;
        int longerSide = 0;
        QImage picture;
        std::uint64_t keptAs = 0; // the count of thumbnails kept when this one was
    };
    mutable std::mutex mutex;
    std::unordered_map<std::string, Thumbnail> byPath;
    std::uint64_t kept = 0;
};

HistoryError::HistoryError(Kind kind, const QString& path, const QString& reason)
    : std::runtime_error(errorText(kind, path, reason).toStdString()),
      m_kind(kind),
      m_path(path),
      m_message(QString::fromUtf8(what()))
{
}

QString HistoryError::message() const { return m_message; }

HistoryStore::HistoryStore(QString directory, QString filePrefix, QTimeZone timeZone)
    : m_directory(std::move(directory)),
      m_filePrefix(std::move(filePrefix)),
      m_timeZone(std::move(timeZone)),
      m_kept(std::make_unique<KeptFiles>()),
      m_thumbnails(std::make_shared<KeptThumbnails>())
{
}

HistoryStore::~HistoryStore() = default;
HistoryStore::HistoryStore(HistoryStore&&) noexcept = default;
HistoryStore& HistoryStore::operator=(HistoryStore&&) noexcept = default;

HistoryStore::HistoryStore(const HistoryStore& other)
    : m_directory(other.m_directory),
      m_filePrefix(other.m_filePrefix),
      m_timeZone(other.m_timeZone),
      m_kept(std::make_unique<KeptFiles>(*other.m_kept)),
      m_thumbnails(std::make_shared<KeptThumbnails>(*other.m_thumbnails))
{
}

HistoryStore& HistoryStore::operator=(const HistoryStore& other)
{
    if (this != &other)
        *this = HistoryStore(other);
    return *this;
}

QString HistoryStore::fileName(const QDateTime& date, int number) const
{
    const QString when = FilenameTemplate{u"{data} alle {ora}"_s}.render(date, std::nullopt, m_timeZone);
    if (number <= 1)
        return m_filePrefix + u' ' + when + u".png"_s;
    return m_filePrefix + u' ' + when + u" ("_s + QString::number(number) + u").png"_s;
}

namespace {

// Syncs the file open as `fd` on a worker thread, then closes it; a failure goes to
// `sync.failed` on the interface thread. Pool threads are waited for as the program ends,
// so a sync begun is finished.
void syncLater(int fd, const QString& path, SyncAfterNaming sync)
{
    workPool().start([fd, path, receiver = QPointer<QObject>(sync.receiver), failed = std::move(sync.failed)] {
        const int result = ::fsync(fd);
        const int error = errno;
        ::close(fd);
        if (result == 0 || !failed)
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [receiver, failed, error = HistoryError(HistoryError::Kind::write, path, FileErrors::reason(error))] {
                if (receiver)
                    failed(error);
            },
            Qt::QueuedConnection);
    });
}

} // namespace

HistoryEntry HistoryStore::add(const QByteArray& pngData, const HistoryEntry& given, const QImage& picture,
                               std::optional<SyncAfterNaming> syncAfterNaming) const
{
    if (const std::optional<QString> why = FileErrors::makeFolder(m_directory))
        throw HistoryError(HistoryError::Kind::createFolder, m_directory, *why);

    const HistoryEntry entry = recordable(given);
    const std::string json = encodeHistoryEntry(entry);
    // Written piece by piece: a whole copy of a 5K shot's PNG would be 14 MB more to fill.
    const QByteArray description = PngChunks::descriptionChunk(QString::fromUtf8(json.data(), qsizetype(json.size())));
    const std::optional<std::vector<QByteArrayView>> pieces = PngChunks::withDescriptionPieces(pngData, description);
    if (!pieces)
        throw HistoryError(HistoryError::Kind::invalidImage, {}, {});

    // A hidden sibling, which the listing skips, is written whole before it takes its
    // name, so a history file is always whole. Its failures name the folder: a person knows
    // nothing of the hidden file.
    QTemporaryFile file(QDir(m_directory).filePath(u".history-XXXXXX.part"_s));
    if (!file.open())
        throw HistoryError(HistoryError::Kind::writeShot, m_directory, FileErrors::reason(file.errorString()));
    for (const QByteArrayView piece : *pieces)
        if (const int error = WholeFile::writeAll(file.handle(), piece); error != 0)
            throw HistoryError(HistoryError::Kind::writeShot, m_directory, FileErrors::reason(error));
    // The descriptor the later sync goes through outlives the file object; without one,
    // the sync comes first.
    const int laterSync = syncAfterNaming ? ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0) : -1;
    auto unsynced = qScopeGuard([&] {
        if (laterSync >= 0)
            ::close(laterSync);
    });
    if (laterSync < 0 && ::fsync(file.handle()) != 0)
        throw HistoryError(HistoryError::Kind::writeShot, m_directory, FileErrors::reason(errno));

    // The rename never replaces a file, so a name taken since the probe moves on to the next.
    for (int number = 1; number <= maximumNameNumber; ++number) {
        const QString path = QDir(m_directory).filePath(fileName(entry.date, number));
        if (QFileInfo::exists(path))
            continue;
        if (file.rename(path)) {
            file.setAutoRemove(false);
            HistoryEntry written = entry;
            written.fileURL = QFileInfo(path).absoluteFilePath();
            if (laterSync >= 0) {
                unsynced.dismiss();
                syncLater(laterSync, *written.fileURL, std::move(*syncAfterNaming));
            }
            if (!picture.isNull())
                keepThumbnail(*written.fileURL, keptThumbnailSide, shrunk(picture, keptThumbnailSide));
            return written;
        }
        if (!QFileInfo::exists(path))
            throw HistoryError(HistoryError::Kind::write, path, FileErrors::reason(file.errorString()));
    }
    throw HistoryError(HistoryError::Kind::write, QDir(m_directory).filePath(fileName(entry.date)),
                       u"troppi scatti con la stessa data"_s);
}

std::vector<HistoryEntry> HistoryStore::entries() const { return newest(std::numeric_limits<std::size_t>::max()); }

void HistoryStore::scan(const QByteArray& folder, const QByteArray& namePrefix, std::uint64_t listing) const
{
    KeptFiles& kept = *m_kept;
    if (DIR* dir = ::opendir(folder.constData())) {
        const int dirFd = ::dirfd(dir);
        while (const dirent* item = ::readdir(dir)) {
            if (!isHistoryFileName(item->d_name, std::string_view(namePrefix.constData(), namePrefix.size())))
                continue;
            // Links to files count as files, as a file manager shows them; FIFOs and
            // devices are never opened.
            struct stat st {};
            if (::fstatat(dirFd, item->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
                continue;
            const FileStamp stamp{st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
            auto [it, added] = kept.files.try_emplace(item->d_name);
            KeptFiles::Kept& file = it->second;
            if (added || !(file.stamp == stamp)) {
                file.stamp = stamp;
                file.name = QFile::decodeName(item->d_name);
                file.entry = entry(QDir(m_directory).filePath(file.name));
                file.date = file.entry ? file.entry->date.toMSecsSinceEpoch() : 0;
            }
            file.seen = listing;
        }
        ::closedir(dir);
    }
    std::erase_if(kept.files, [listing](const auto& item) { return item.second.seen != listing; });
}

std::vector<HistoryEntry> HistoryStore::newest(std::size_t limit) const
{
    KeptFiles& kept = *m_kept;
    const std::uint64_t listing = ++kept.listing;
    const QByteArray folder = QFile::encodeName(m_directory);
    const QByteArray namePrefix = QFile::encodeName(m_filePrefix + u' ');

    std::vector<const KeptFiles::Kept*> found;
    const bool watching = kept.watch(folder);
    if (!watching || kept.folderChanged()) {
        scan(folder, namePrefix, listing);
        kept.scanned = watching;
    }
    found.reserve(kept.files.size());
    for (const auto& [bytes, file] : kept.files) {
        if (file.entry)
            found.push_back(&file);
    }

    // Newest first; equal dates in the order of their file names.
    const auto newer = [](const KeptFiles::Kept* a, const KeptFiles::Kept* b) {
        if (a->date != b->date)
            return a->date > b->date;
        return a->name < b->name;
    };
    const std::size_t count = std::min(limit, found.size());
    std::partial_sort(found.begin(), found.begin() + std::ptrdiff_t(count), found.end(), newer);
    std::vector<HistoryEntry> result;
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        result.push_back(*found[i]->entry);
    return result;
}

std::optional<HistoryEntry> HistoryStore::entry(const QString& filePath) const
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<PngChunks::Header> header = PngChunks::readHeader(file);
    file.close();
    if (!header)
        return std::nullopt;

    const QFileInfo info(filePath);
    if (header->description) {
        const QByteArray json = header->description->toUtf8();
        try {
            HistoryEntry e = decodeHistoryEntry(std::string_view(json.constData(), std::size_t(json.size())));
            e.fileURL = info.absoluteFilePath();
            return e;
        } catch (const DecodeError&) {
            // a description that is no record: the file is still a shot
        }
    }
    return fallbackEntry(info, *header);
}

std::vector<HistoryEntry> HistoryStore::recentEntries(int limit) const
{
    return newest(std::size_t(std::max(limit, 0)));
}

QImage HistoryStore::thumbnail(const HistoryEntry& entry, int maxPixelSize) const
{
    if (!entry.fileURL || maxPixelSize < 1)
        return {};
    return m_thumbnails->thumbnail(*entry.fileURL, maxPixelSize);
}

void HistoryStore::thumbnailLater(const HistoryEntry& entry, int maxPixelSize, QObject* receiver,
                                  ThumbnailCompletion done) const
{
    if (!entry.fileURL || maxPixelSize < 1) {
        done({});
        return;
    }
    const QString path = *entry.fileURL;
    if (std::optional<QImage> kept = m_thumbnails->keptFor(path, maxPixelSize)) {
        done(*kept);
        return;
    }
    // The table goes with the worker, so the store may go meanwhile; the answer is handed
    // over on the interface thread, where the receiver is checked.
    workPool().start([thumbnails = m_thumbnails, path, maxPixelSize, receiver = QPointer<QObject>(receiver),
                      done = std::move(done)] {
        const QImage picture = thumbnails->thumbnail(path, maxPixelSize);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [receiver, done, picture] {
                if (receiver)
                    done(picture);
            },
            Qt::QueuedConnection);
    });
}

void HistoryStore::keepThumbnail(const QString& path, int longerSide, QImage picture) const
{
    if (const std::optional<FileStamp> stamp = stampOf(path))
        m_thumbnails->keep(path, *stamp, longerSide, std::move(picture));
}

void HistoryStore::deleteEntry(const HistoryEntry& entry) const
{
    if (!entry.fileURL)
        return;
    QFile file(*entry.fileURL);
    if (!file.exists())
        return;
    if (!file.remove())
        throw HistoryError(HistoryError::Kind::remove, *entry.fileURL, FileErrors::reason(file.errorString()));
}

void HistoryStore::deleteAll() const
{
    for (const HistoryEntry& e : entries())
        deleteEntry(e);
}

std::vector<QUuid> HistoryStore::removeEntries(int olderThanDays, const QDateTime& now) const
{
    if (olderThanDays < 1)
        return {};
    const QDateTime cutoff = now.addSecs(-qint64(olderThanDays) * 86'400);
    std::vector<QUuid> removed;
    for (const HistoryEntry& e : entries()) {
        if (!(e.date < cutoff))
            continue;
        try {
            deleteEntry(e);
            removed.push_back(e.id);
        } catch (const HistoryError&) {
            // kept for the next clean-up
        }
    }
    return removed;
}

} // namespace vorlix
