/*
 * Tests a folder-backed store of screenshots. add() writes a PNG whose description carries the
 * JSON record of the shot, naming the file by its local date in the store's time zone. The
 * listing, lookup, thumbnail, delete and retention calls read those records back from the files.
 * The helpers build deterministic entries and PNGs, write raw files and set modification times, so
 * tests can plant foreign or changed files beside the store's own. Most tests share the fixture's
 * store, whose folder does not exist until the first add; some compare it with a second store on
 * the same folder.
 */
#include "core/formats/HistoryStore.h"
#include "core/formats/PngChunks.h"
#include "core/imaging/ImageCoding.h"
#include "core/imaging/WorkPool.h"

#include "support/EventLoopWaits.h"
#include "support/FullDisk.h"
#include "support/ImageFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace vorlix;
using namespace Qt::StringLiterals;

namespace {

// 14:07:09 UTC. On this March date Europe/Rome is one hour ahead, which is why the expected file
// names read 15.07.09.
const QDateTime shotTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone::utc());

QByteArray encodedPng(int w, int h, double pixelsPerPoint = 1, const QString& description = {})
{
    // Dereferences the encoder's result, so the helper assumes encoding succeeds. The
    // pixelsPerPoint given here is what record-less files later report as their density.
    return *ImageCoding::encode(test::cornerImage(w, h), ImageType::png, pixelsPerPoint, 0, description);
}

HistoryEntry shot(const QDateTime& date, int n = 1)
{
    HistoryEntry e;
    // The id depends only on n, zero-padded into the last 12 digits, so a test can rebuild an
    // expected id as shot(anyDate, n).id whatever date it used.
    e.id = QUuid::fromString(u"00000000-0000-0000-0000-%1"_s.arg(n, 12, 10, QChar(u'0')));
    e.date = date;
    e.captureKind = CaptureKind::window;
    // 8 by 6 at 2 pixels per point matches encodedPng(8, 6, 2), so a record and its picture agree
    // where a test uses both.
    e.pixelWidth = 8;
    e.pixelHeight = 6;
    e.pixelsPerPoint = 2;
    e.sourceAppName = u"Terminale"_s;
    return e;
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // ASSERT inside a void helper returns only from the helper; the calling test goes on after a
    // failed write.
    ASSERT_EQ(file.write(data), data.size());
}

bool setModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    // setFileTime needs an open file. Returns false if either opening or setting fails, which
    // callers assert.
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

QStringList namesIn(const QString& dir)
{
    // Hidden files are included, so a dot-named temporary left behind by add() would show up.
    // Names come back sorted.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

std::vector<QString> namesOf(const std::vector<HistoryEntry>& entries)
{
    std::vector<QString> names;
    for (const HistoryEntry& e : entries)
        names.push_back(QFileInfo(e.fileURL.value_or(QString())).fileName());
    return names;
}

struct HistoryStoreTest : testing::Test {
    QTemporaryDir temp;
    QString folder = temp.filePath(u"Vorlix"_s);
    // The store's time zone decides the local date in file names. The folder is a not-yet-created
    // child of the temporary directory.
    HistoryStore store{folder, u"Vorlix"_s, QTimeZone("Europe/Rome")};
};

} // namespace

TEST_F(HistoryStoreTest, AddWritesTheShotUnderItsLocalDateAndReadsBackTheSameRecord)
{
    // Synced before the file takes its name, and after it: either way the file is whole
    // under its name as add() returns.
    for (const bool syncAfterNaming : {false, true}) {
        SCOPED_TRACE(syncAfterNaming ? "synced after naming" : "synced first");
        // Each mode writes into its own folder, so the two runs cannot collide on one name.
        const QString subfolder = temp.filePath(syncAfterNaming ? u"after"_s : u"first"_s);
        const HistoryStore history{subfolder, u"Vorlix"_s, QTimeZone("Europe/Rome")};
        QObject receiver;
        int syncFailures = 0;
        const QByteArray png = encodedPng(8, 6, 2);
        // In the synced-after-naming mode, sync failures arrive through the callback tied to
        // receiver; the counter records them.
        const HistoryEntry written = history.add(
            png, shot(shotTime), {},
            syncAfterNaming ? std::optional(SyncAfterNaming{&receiver, [&](const HistoryError&) { ++syncFailures; }})
                            : std::nullopt);

        const QString path = QDir(subfolder).filePath(u"Vorlix 2024-03-05 alle 15.07.09.png"_s);
        EXPECT_EQ(written.fileURL, path);
        EXPECT_EQ(namesIn(subfolder), QStringList{u"Vorlix 2024-03-05 alle 15.07.09.png"_s}); // no temporary left
        // Looking the path up again must yield exactly the entry add() returned.
        EXPECT_EQ(history.entry(path), written);

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        EXPECT_EQ(ImageCoding::decode(stored), ImageCoding::decode(png));
        // The stored description must equal the JSON of the entry as passed in. It is not the JSON
        // of the returned entry, which gained a file URL.
        const std::string json = encodeHistoryEntry(shot(shotTime));
        EXPECT_EQ(PngChunks::readHeader(stored)->description, QString::fromStdString(json));

        // A sync failure would come from the worker pool through a queued callback. The test waits
        // for the pool and then runs pending events before counting.
        workPool().waitForDone();
        QCoreApplication::processEvents();
        EXPECT_EQ(syncFailures, 0);
    }
}

TEST_F(HistoryStoreTest, ShotsInTheSameSecondGetNumberedNames)
{
    // Three shots share one second. One name stays plain and the others get (2) and (3); sorted by
    // name, the numbered ones come first because '(' sorts before '.'.
    for (int n = 1; n <= 3; ++n)
        store.add(encodedPng(4, 4), shot(shotTime, n));
    EXPECT_EQ(namesIn(folder),
              (QStringList{u"Vorlix 2024-03-05 alle 15.07.09 (2).png"_s, u"Vorlix 2024-03-05 alle 15.07.09 (3).png"_s,
                           u"Vorlix 2024-03-05 alle 15.07.09.png"_s}));
    // Every file kept its own record: no write replaced another.
    std::vector<QUuid> ids;
    for (const HistoryEntry& e : store.entries())
        ids.push_back(e.id);
    // Sorting makes the comparison independent of the listing order.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<QUuid>{shot(shotTime, 1).id, shot(shotTime, 2).id, shot(shotTime, 3).id}));
}

TEST_F(HistoryStoreTest, FailedAddsThrowAndLeaveNoFile)
{
    EXPECT_THROW(
        {
            try {
                // Bytes that are not a PNG fail as invalidImage. The catch checks the kind and
                // rethrows, so EXPECT_THROW still sees the exception.
                store.add("not a png"_ba, shot(shotTime));
            } catch (const HistoryError& e) {
                EXPECT_EQ(e.kind(), HistoryError::Kind::invalidImage);
                throw;
            }
        },
        HistoryError);
    // Nothing was written. namesIn returns an empty list even when the folder was never created.
    EXPECT_TRUE(namesIn(folder).isEmpty());

    // A plain file named file sits where the store needs a folder, so creating file/sub fails.
    // add() reports createFolder with a non-empty message.
    writeFile(temp.filePath(u"file"_s), "x");
    const HistoryStore blocked(temp.filePath(u"file/sub"_s), u"Vorlix"_s);
    try {
        blocked.add(encodedPng(4, 4), shot(shotTime));
        ADD_FAILURE() << "no error";
    } catch (const HistoryError& e) {
        EXPECT_EQ(e.kind(), HistoryError::Kind::createFolder);
        EXPECT_FALSE(e.message().isEmpty());
    }
}

// A shot that does not fit in a full shots folder: the error names the folder and the
// cause, never the hidden file the shot was being written to, and nothing is left.
TEST(HistoryStore, AFullFolderIsNamedWithTheCause)
{
    const std::optional<QString> disk = test::FullDisk::folder();
    if (!disk)
        return test::FullDisk::runThisTestOnOne();

    const QString folder = QDir(*disk).filePath(u"Vorlix"_s);
    const HistoryStore store(folder, u"Vorlix"_s);
    // One shot is written before the disk is filled, so the folder exists and holds exactly one
    // file throughout.
    store.add(encodedPng(4, 4), shot(shotTime, 1));
    test::FullDisk::fill(*disk, 0);
    for (const bool syncedLater : {false, true}) {
        SCOPED_TRACE(syncedLater);
        try {
            store.add(ImageCoding::encode(test::noisyPicture({64, 64}, 1), ImageType::png, 1, 0).value(),
                      shot(shotTime, 2), {}, syncedLater ? std::optional(SyncAfterNaming{}) : std::nullopt);
            ADD_FAILURE() << "no error";
        } catch (const HistoryError& e) {
            EXPECT_EQ(e.message(),
                      u"Impossibile scrivere lo scatto nella cartella «%1»: il disco è pieno"_s.arg(folder));
        }
        // Still only the first shot. Hidden files count too, so a leftover temporary would fail
        // this.
        EXPECT_EQ(namesIn(folder).size(), 1);
    }
}

TEST_F(HistoryStoreTest, ListingKeepsPrefixedPngsNewestFirst)
{
    // Added out of date order: a day before the shot time, the shot time itself, then two days
    // before. The listing must still put the newest first.
    store.add(encodedPng(4, 4), shot(shotTime.addDays(-1), 1));
    store.add(encodedPng(4, 4), shot(shotTime, 2));
    store.add(encodedPng(4, 4), shot(shotTime.addDays(-2), 3));
    const QByteArray foreign = encodedPng(3, 2);
    // Among the foreign files only the upper-case extension is listed. The others lack a space
    // after the prefix, use a lower-case prefix, are hidden, are JPEG or are a broken PNG, and the
    // order check below admits none of them.
    writeFile(QDir(folder).filePath(u"Vorlix maiuscolo.PNG"_s), foreign);
    writeFile(QDir(folder).filePath(u"Vorlix.png"_s), foreign);
    writeFile(QDir(folder).filePath(u"Vorlixaltro 1.png"_s), foreign);
    writeFile(QDir(folder).filePath(u"vorlix minuscolo.png"_s), foreign);
    writeFile(QDir(folder).filePath(u".Vorlix nascosto.png"_s), foreign);
    writeFile(QDir(folder).filePath(u"Vorlix foto.jpg"_s),
              *ImageCoding::encode(test::cornerImage(4, 4), ImageType::jpeg, 1, 0.8));
    writeFile(QDir(folder).filePath(u"Vorlix rotto.png"_s), "\x89PNG\r\n\x1a\n broken"_ba);
    // Ten days before the shots. This PNG carries no record, so its date comes from the file
    // system.
    ASSERT_TRUE(setModified(QDir(folder).filePath(u"Vorlix maiuscolo.PNG"_s), shotTime.addDays(-10)));

    const std::vector<HistoryEntry> all = store.entries();
    std::vector<QString> names = namesOf(all);
    // The foreign file is dated by the file system; put it aside before checking the order.
    const auto foreignAt = std::find(names.begin(), names.end(), u"Vorlix maiuscolo.PNG"_s);
    ASSERT_NE(foreignAt, names.end());
    names.erase(foreignAt);
    EXPECT_EQ(names,
              (std::vector<QString>{u"Vorlix 2024-03-05 alle 15.07.09.png"_s, u"Vorlix 2024-03-04 alle 15.07.09.png"_s,
                                    u"Vorlix 2024-03-03 alle 15.07.09.png"_s}));
    // The whole listing, foreign file included, is newest first by date.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(),
                               [](const HistoryEntry& a, const HistoryEntry& b) { return a.date > b.date; }));

    // There are four entries in all, so recentMenuCount returns every one of them; a count of 0
    // returns none.
    EXPECT_EQ(store.recentEntries(HistoryStore::recentMenuCount).size(), 4u);
    EXPECT_EQ(store.recentEntries(2), std::vector<HistoryEntry>(all.begin(), all.begin() + 2));
    EXPECT_TRUE(store.recentEntries(0).empty());
    // A folder that does not exist lists as empty instead of failing.
    EXPECT_TRUE(HistoryStore(temp.filePath(u"missing"_s), u"Vorlix"_s).entries().empty());
}

TEST_F(HistoryStoreTest, ShotsWithEqualDatesKeepTheOrderOfTheirNames)
{
    // All three shots fall in one second. With equal dates, the listing must follow the sorted
    // name order from namesIn, numbered names before the plain one.
    for (int n = 1; n <= 3; ++n)
        store.add(encodedPng(4, 4), shot(shotTime, n));
    std::vector<QString> expected;
    for (const QString& name : namesIn(folder))
        expected.push_back(name);
    EXPECT_EQ(namesOf(store.entries()), expected);
}

TEST_F(HistoryStoreTest, PngsWithoutARecordGetAStableRecordFromTheFile)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    // None of the three is accepted as a record. The third is JSON with most fields but no
    // pixelsPerPoint, and its window kind and 1 by 1 size are not used.
    const std::pair<const char*, QByteArray> cases[] = {
        {"no description", encodedPng(30, 20, 2)},
        {"description not JSON", encodedPng(30, 20, 2, u"Fatto con un altro programma"_s)},
        {"record without pixelsPerPoint",
         encodedPng(30, 20, 2,
                    uR"({"formatVersion":1,"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","date":"2024-03-05T14:07:09Z",)"
                    uR"("captureKind":"window","pixelWidth":1,"pixelHeight":1})"_s)},
    };
    // A fixed modification time, so the derived id can be compared across listings.
    const QDateTime modified(QDate(2023, 11, 2), QTime(8, 0, 0), QTimeZone::utc());
    for (const auto& [name, data] : cases) {
        SCOPED_TRACE(name);
        // Each case reuses one name and removes the file at the end, so the folder holds a single
        // file at a time.
        const QString path = QDir(folder).filePath(u"Vorlix altro.png"_s);
        writeFile(path, data);
        ASSERT_TRUE(setModified(path, modified));

        const std::optional<HistoryEntry> e = store.entry(path);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->formatVersion, 1);
        // A derived record takes the area kind and the picture's own size and pixel density.
        EXPECT_EQ(e->captureKind, CaptureKind::area);
        EXPECT_EQ(e->pixelWidth, 30);
        EXPECT_EQ(e->pixelHeight, 20);
        EXPECT_EQ(e->pixelsPerPoint, 2);
        EXPECT_EQ(e->sourceAppName, std::nullopt);
        EXPECT_EQ(e->fileURL, path);
        EXPECT_TRUE(e->date.isValid());
        EXPECT_FALSE(e->id.isNull());

        // The same file keeps its id, so the menus can open it again by id...
        ASSERT_EQ(store.entries().size(), 1u);
        EXPECT_EQ(store.entries()[0].id, e->id);
        // ...and a changed file is another shot.
        ASSERT_TRUE(setModified(path, modified.addSecs(1)));
        EXPECT_NE(store.entry(path)->id, e->id);
        ASSERT_TRUE(QFile::remove(path));
    }

    // A PNG encoded at 1 pixel per point yields 1.
    writeFile(QDir(folder).filePath(u"Vorlix uno.png"_s), encodedPng(5, 5));
    EXPECT_EQ(store.entry(QDir(folder).filePath(u"Vorlix uno.png"_s))->pixelsPerPoint, 1);
    // A path with no file gives no entry.
    EXPECT_EQ(store.entry(QDir(folder).filePath(u"manca.png"_s)), std::nullopt);
}

// Whatever a program or window calls itself, the record written fits what a reader takes.
TEST_F(HistoryStoreTest, ARecordTooLongToReadBackIsWrittenWithoutItsFreeTexts)
{
    HistoryEntry e = shot(shotTime);
    // An app name as long as the whole description limit cannot fit beside the other fields. add()
    // therefore drops it from the returned entry and, as the equality below shows, from the stored
    // record.
    e.sourceAppName = QString(PngChunks::maximumDescriptionLength, u'n');
    const HistoryEntry written = store.add(encodedPng(8, 6), e);
    EXPECT_EQ(written.sourceAppName, std::nullopt);
    const std::optional<HistoryEntry> read = store.entry(*written.fileURL);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->id, e.id) << "its own record, not one made from the file";
    EXPECT_EQ(*read, written);
}

TEST_F(HistoryStoreTest, ThumbnailsComeFromTheFile)
{
    const HistoryEntry e = store.add(encodedPng(400, 100), shot(shotTime));
    // 400 by 100 fitted into 64 keeps its 4:1 ratio, giving 64 by 16.
    EXPECT_EQ(store.thumbnail(e, 64).size(), QSize(64, 16));
    HistoryEntry noFile = e;
    // Without a file URL, or with one naming a missing file, the thumbnail is a null image rather
    // than an error.
    noFile.fileURL.reset();
    EXPECT_TRUE(store.thumbnail(noFile, 64).isNull());
    noFile.fileURL = QDir(folder).filePath(u"manca.png"_s);
    EXPECT_TRUE(store.thumbnail(noFile, 64).isNull());
}

// The thumbnail of a file is made once, from the picture given with the shot when there
// is one, and made again from the file as soon as the file changes.
TEST_F(HistoryStoreTest, ThumbnailsAreKeptUntilTheFileChanges)
{
    // Samples the centre pixel, which is enough for a solid fill.
    const auto colourOf = [](const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); };
    QImage red(2000, 1000, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue = red;
    blue.fill(Qt::blue);
    const QByteArray bluePng = *ImageCoding::encode(blue, ImageType::png, 1, 0);

    // The kept picture is not the file's: seeing it proves the file was not read.
    const HistoryEntry given = store.add(bluePng, shot(shotTime), red);
    EXPECT_EQ(store.thumbnail(given, 160).size(), QSize(160, 80));
    EXPECT_EQ(colourOf(store.thumbnail(given, 160)), QColor(Qt::red));
    // A size of 300 is served from the blue file, not from the red picture kept at the smaller
    // size.
    EXPECT_EQ(colourOf(store.thumbnail(given, 300)), QColor(Qt::blue)) << "larger than what was kept";

    // One second later so the name differs, and no picture given, so its first thumbnail is
    // decoded from the file.
    const HistoryEntry decoded = store.add(bluePng, shot(shotTime.addSecs(1), 2));
    EXPECT_EQ(colourOf(store.thumbnail(decoded, 64)), QColor(Qt::blue));
    // Rewriting the file in red must replace the blue thumbnail made earlier.
    writeFile(*decoded.fileURL, *ImageCoding::encode(red, ImageType::png, 1, 0));
    EXPECT_EQ(colourOf(store.thumbnail(decoded, 64)), QColor(Qt::red)) << "the file changed";
}

// However many shots are taken, the thumbnails of the newest stay kept and the oldest go
// first, one by one.
TEST_F(HistoryStoreTest, ThumbnailsOfTheNewestShotsAreKept)
{
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue = red;
    blue.fill(Qt::blue);
    const QByteArray bluePng = *ImageCoding::encode(blue, ImageType::png, 1, 0);
    std::vector<HistoryEntry> added;
    // keptThumbnails + 1 shots, each a second newer than the last. Every shot gets a red picture
    // while its file is blue.
    for (std::size_t i = 0; i <= HistoryStore::keptThumbnails; ++i)
        added.push_back(store.add(bluePng, shot(shotTime.addSecs(qint64(i)), int(i) + 1), red));
    // The kept picture is not the file's: red proves it was kept.
    const auto kept = [&](const HistoryEntry& e) { return store.thumbnail(e, 16).pixelColor(8, 4) == Qt::red; };
    EXPECT_TRUE(kept(added[1]));
    EXPECT_TRUE(kept(added.back()));
    EXPECT_FALSE(kept(added[0])); // decoded from its file, and now kept in place of another
}

// The menus ask for thumbnails they must not wait for: a kept one comes at once, any other
// from a worker thread, handed back on the interface thread while its receiver lives.
TEST_F(HistoryStoreTest, ThumbnailsAreMadeOnAWorkerAndHandedBackOnTheInterfaceThread)
{
    const HistoryEntry e = store.add(encodedPng(400, 100), shot(shotTime));
    std::optional<QImage> got;
    Qt::HANDLE handedOn = nullptr;
    const auto take = [&](const QImage& image) {
        got = image;
        handedOn = QThread::currentThreadId();
    };
    QObject receiver;
    // Nothing is kept yet, so the callback must not run inside the call, only later through the
    // event loop.
    store.thumbnailLater(e, 64, &receiver, take);
    EXPECT_FALSE(got.has_value()) << "nothing is kept yet";
    ASSERT_TRUE(test::waitUntil([&] { return got.has_value(); }));
    EXPECT_EQ(got->size(), QSize(64, 16));
    // The image is delivered on the test's own thread.
    EXPECT_EQ(handedOn, QThread::currentThreadId());

    got.reset();
    // Now the thumbnail is kept, so the same call delivers before returning.
    store.thumbnailLater(e, 64, &receiver, take);
    ASSERT_TRUE(got.has_value()) << "kept now";
    EXPECT_EQ(got->size(), QSize(64, 16));

    // Neither a receiver gone nor a store gone hurts the worker.
    got.reset();
    HistoryEntry other = store.add(encodedPng(300, 100), shot(shotTime, 2));
    // Heap-allocated so the receiver can be deleted while the worker may still be busy.
    auto* gone = new QObject;
    {
        // The copy of the store is destroyed at the end of this scope, before any result can be
        // delivered.
        const HistoryStore copy = store;
        copy.thumbnailLater(other, 64, gone, take);
    }
    delete gone;
    // Gives a pending delivery 300 ms to arrive. None may arrive, since its receiver is gone.
    test::processEventsFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(got.has_value());
}

TEST_F(HistoryStoreTest, DeletingRemovesListedFilesOnly)
{
    EXPECT_NO_THROW(store.deleteAll()); // the folder does not exist yet

    const HistoryEntry first = store.add(encodedPng(4, 4), shot(shotTime, 1));
    store.add(encodedPng(4, 4), shot(shotTime.addSecs(60), 2));
    writeFile(QDir(folder).filePath(u"appunti.txt"_s), "x");
    writeFile(QDir(folder).filePath(u".Vorlix nascosto.png"_s), encodedPng(4, 4));

    // Removes only the file of first; the shot a minute newer stays listed.
    store.deleteEntry(first);
    EXPECT_EQ(store.entries().size(), 1u);
    EXPECT_NO_THROW(store.deleteEntry(first)); // already gone
    HistoryEntry noFile = first;
    noFile.fileURL.reset();
    // An entry with no file URL has nothing to delete and does not throw.
    EXPECT_NO_THROW(store.deleteEntry(noFile));

    // Only listed shots go. The text file and the hidden PNG, which the listing skips, remain.
    store.deleteAll();
    EXPECT_TRUE(store.entries().empty());
    EXPECT_EQ(namesIn(folder), (QStringList{u".Vorlix nascosto.png"_s, u"appunti.txt"_s}));
}

TEST_F(HistoryStoreTest, CleanUpRemovesOnlyShotsOlderThanTheRetention)
{
    const QDateTime now(QDate(2024, 6, 1), QTime(12, 0, 0), QTimeZone::utc());
    // Fourteen days in seconds, the span that defaultRetentionDays must match below.
    const qint64 days14 = 14 * 86'400;
    store.add(encodedPng(4, 4), shot(now.addSecs(-days14), 1));     // exactly at the cutoff: kept
    store.add(encodedPng(4, 4), shot(now.addSecs(-days14 - 1), 2)); // one second older: removed
    store.add(encodedPng(4, 4), shot(now.addSecs(-days14 * 3), 3)); // removed, listed after 2
    store.add(encodedPng(4, 4), shot(now.addSecs(-3600), 4));       // recent: kept

    // A retention below one day is a damaged setting, never an order to empty the history.
    for (int days : {0, -1, -30}) {
        SCOPED_TRACE(days);
        // Each out-of-range retention removes nothing and returns an empty list.
        EXPECT_TRUE(store.removeEntries(days, now).empty());
        EXPECT_EQ(store.entries().size(), 4u);
    }

    // Removed ids come in listing order, newest first: shot 2, one second past the cutoff, then
    // shot 3, 42 days old.
    EXPECT_EQ(store.removeEntries(HistoryStore::defaultRetentionDays, now),
              (std::vector<QUuid>{shot(now, 2).id, shot(now, 3).id}));
    std::vector<QUuid> left;
    for (const HistoryEntry& e : store.entries())
        left.push_back(e.id);
    // Left are shot 4, an hour old, then shot 1, exactly at the cutoff.
    EXPECT_EQ(left, (std::vector<QUuid>{shot(now, 4).id, shot(now, 1).id}));
}

TEST_F(HistoryStoreTest, ALaterListingSeesEveryFileChangedAddedOrRemovedSinceTheLast)
{
    const QByteArray png = encodedPng(8, 6, 2);
    std::vector<HistoryEntry> written;
    for (int n = 1; n <= 4; ++n)
        written.push_back(store.add(png, shot(shotTime.addSecs(n * 60), n)));
    ASSERT_EQ(store.entries().size(), 4u);

    // Rewritten in place with a record of the same length, its modification time set back:
    // only the change time tells the versions apart.
    const QString rewritten = *written[1].fileURL;
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(rewritten).constData(), &before), 0);
    // Dated 10 minutes past, newer than every other shot, so it must move to the front. Its file
    // URL is cleared because the stored record is written without one.
    HistoryEntry moved = shot(shotTime.addSecs(10 * 60), 2);
    moved.fileURL.reset();
    const QByteArray oldBytes = [&] {
        QFile f(rewritten);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const std::string json = encodeHistoryEntry(moved);
    const QByteArray newBytes = *PngChunks::withDescription(png, QString::fromStdString(json));
    // The same length, so the file size does not reveal the change.
    ASSERT_EQ(newBytes.size(), oldBytes.size());
    writeFile(rewritten, newBytes);
    // Puts back the access and modification times from before the rewrite. Only the change time,
    // which utimensat cannot set, now differs.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(rewritten).constData(), times, 0), 0);

    // Shot 4 is removed and shot 5 added at 5 minutes; the listing must drop the one and show the
    // other.
    QFile::remove(*written[3].fileURL);
    const HistoryEntry added = store.add(png, shot(shotTime.addSecs(5 * 60), 5));

    const std::vector<HistoryEntry> warm = store.entries();
    // A fresh store on the same folder reads everything anew, and the earlier store must agree
    // with it.
    EXPECT_EQ(warm, HistoryStore(folder, u"Vorlix"_s, QTimeZone("Europe/Rome")).entries());
    // Four files, newest first: rewritten shot 2 at 10 minutes, the added shot at 5, then shots 3
    // and 1.
    ASSERT_EQ(warm.size(), 4u);
    EXPECT_EQ(warm[0].id, moved.id);
    EXPECT_EQ(warm[0].date, moved.date);
    EXPECT_EQ(warm[1].fileURL, added.fileURL);
    EXPECT_EQ(store.recentEntries(2), std::vector<HistoryEntry>(warm.begin(), warm.begin() + 2));
}
