// Saving over an existing package when a step fails or the program dies half way.

#include "core/formats/PackageStaging.h"
#include "core/formats/ProjectPackage.h"
#include "core/formats/ProjectPackageReader.h"
#include "core/formats/ProjectPackageWriter.h"
#include "support/FaultyFileSystem.h"

#include "PackageFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

using namespace vorlix;
using namespace vorlix::test;
namespace Package = vorlix::ProjectPackage;

namespace {

DocumentModel newDocument()
{
    DocumentModel d = sampleDocument();
    d.annotations.push_back(Annotation::make(uuid(30), AnnotationKind::ellipse, {{0, 0}, {5, 5}}));
    return d;
}

ImageStore newStore()
{
    ImageStore store = sampleStore();
    store.add({pngBytes(Qt::yellow), QStringLiteral("png")}, firstImage);
    return store;
}

// Whether the package at `folder` is exactly the new save or the old one; nothing when
// it is neither or cannot be read whole.
std::optional<bool> holdsNewSave(const QString& folder)
{
    Package::Project project;
    try {
        project = Package::read(folder);
    } catch (const Package::ReadError&) {
        return std::nullopt;
    }
    const QByteArray first = project.images.asset(firstImage)->data;
    if (project.document == sampleDocument() && first == sampleStore().asset(firstImage)->data)
        return false;
    if (project.document == newDocument() && first == newStore().asset(firstImage)->data)
        return true;
    return std::nullopt;
}

} // namespace

TEST(PackageSaving, SaveCutOffAtAnyStepLeavesAWholePackage)
{
    for (const bool canExchange : {true, false}) {
        for (const bool killed : {false, true}) {
            for (int failAt = 1;; ++failAt) {
                SCOPED_TRACE(testing::Message()
                             << "exchange " << canExchange << ", killed " << killed << ", step " << failAt);
                QTemporaryDir dir;
                const QString target = dir.filePath("p.vorlix");
                Package::write(sampleDocument(), sampleStore(), target);

                FaultyFileSystem fileSystem(failAt, killed, canExchange);
                bool failed = false;
                try {
                    Package::write(newDocument(), newStore(), target, fileSystem);
                } catch (const Package::WriteError& e) {
                    failed = true;
                    EXPECT_TRUE(e.errorDescription().startsWith(u"Impossibile salvare il progetto: "));
                }

                if (!fileSystem.reachedFault()) {
                    EXPECT_FALSE(failed);
                    EXPECT_EQ(holdsNewSave(target), true);
                    EXPECT_EQ(entries(dir.path()), QStringList({"p.vorlix"}));
                    break;
                }
                if (!killed) {
                    // A failure is reported only while the old package is still in
                    // place, and then nothing of the attempt is left behind.
                    EXPECT_EQ(holdsNewSave(target), !failed);
                    if (failed) {
                        EXPECT_EQ(entries(dir.path()), QStringList({"p.vorlix"}));
                    }
                    continue;
                }
                const QStringList backups = QDir(dir.path()).entryList({"p.vorlix.bak-*"});
                if (QFileInfo::exists(target)) {
                    EXPECT_NE(holdsNewSave(target), std::nullopt);
                } else {
                    // Only without an atomic swap, between its two renames.
                    EXPECT_FALSE(canExchange);
                    ASSERT_EQ(backups.size(), 1);
                    EXPECT_EQ(holdsNewSave(dir.filePath(backups[0])), false);
                }
                // The next save takes away the staging folder the dead one left; a backup,
                // maybe the only copy of the package before, stays.
                Package::write(newDocument(), newStore(), target);
                EXPECT_EQ(entries(dir.path()), QStringList{"p.vorlix"} + backups);
            }
        }
    }
}

// What a save cut off by a crash leaves: its staging folder, from just made to whole.
void leaveStaging(const QString& target, int failAt)
{
    FaultyFileSystem dead(failAt, true);
    try {
        Package::write(newDocument(), newStore(), target, dead);
    } catch (const Package::WriteError&) {
    }
}

TEST(PackageSaving, TidyingRemovesOnlyStagingFoldersThatNoSaveHolds)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("p.vorlix");
    Package::write(sampleDocument(), sampleStore(), target);
    for (const int failAt : {2, 5, 7})
        leaveStaging(target, failAt);
    ASSERT_EQ(QDir(dir.path()).entryList({"p.vorlix.tmp-*"}).size(), 3);

    // Beside them, what looks alike but is not provably a leftover of ours.
    const auto makeFolder = [&](const QString& name, const QStringList& files) {
        QDir().mkpath(dir.filePath(name + "/images"));
        for (const QString& file : files) {
            QFile f(dir.filePath(name + u'/' + file));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
    };
    makeFolder("p.vorlix.tmp-0000000a", {"document.json", "note.txt"}); // a foreign file
    makeFolder("p.vorlix.tmp-0000000b", {"images/disegno.png"});        // not an image name
    makeFolder("p.vorlix.tmp-0000000G", {"document.json"});             // not our name
    makeFolder("p.vorlix.tmp-000000c", {"document.json"});              // nor this
    makeFolder("altro.vorlix.tmp-0000000d", {"document.json"});         // another package's
    makeFolder("elsewhere", {"document.json"});
    QFile::link(dir.filePath("elsewhere"), dir.filePath("p.vorlix.tmp-0000000e")); // a link
    QFile plain(dir.filePath("p.vorlix.tmp-0000000f"));                            // a file
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    makeFolder("p.vorlix.tmp-00000010", {"document.json"}); // held by a save under way
    const Package::StagingLock underWay(dir.filePath("p.vorlix.tmp-00000010"));

    Package::removeStaleStaging(target);
    QStringList left = entries(dir.path());
    left.sort();
    EXPECT_EQ(left, (QStringList{"altro.vorlix.tmp-0000000d", "elsewhere", "p.vorlix", "p.vorlix.tmp-0000000G",
                                 "p.vorlix.tmp-0000000a", "p.vorlix.tmp-0000000b", "p.vorlix.tmp-0000000e",
                                 "p.vorlix.tmp-0000000f", "p.vorlix.tmp-00000010", "p.vorlix.tmp-000000c"}));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("elsewhere/document.json")));
    EXPECT_EQ(holdsNewSave(target), false);
}

// Another save of the same package, run while one is under way, tidies around it.
class SaveInTheMiddle final : public ForwardingFileSystem {
public:
    explicit SaveInTheMiddle(QString target) : m_target(std::move(target)) {}

    int writeFile(const QString& path, const QByteArray& data) override
    {
        if (std::exchange(m_first, false))
            Package::write(newDocument(), newStore(), m_target);
        return real().writeFile(path, data);
    }

private:
    QString m_target;
    bool m_first = true;
};

TEST(PackageSaving, ASaveUnderWayKeepsItsStagingFolderWhileAnotherSaveTidies)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("p.vorlix");
    Package::write(newDocument(), newStore(), target);
    SaveInTheMiddle fileSystem(target);
    Package::write(sampleDocument(), sampleStore(), target, fileSystem);
    EXPECT_EQ(holdsNewSave(target), false);
    EXPECT_EQ(entries(dir.path()), QStringList{"p.vorlix"});
}

TEST(PackageSaving, SavingAgainReplacesThePackageAndLeavesNothingBeside)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("p.vorlix");
    Package::write(sampleDocument(), sampleStore(), target);
    Package::write(newDocument(), newStore(), target);
    EXPECT_EQ(holdsNewSave(target), true);
    EXPECT_EQ(entries(dir.path()), QStringList({"p.vorlix"}));
}

TEST(PackageSaving, SavingIntoAMissingFolderFailsSayingSo)
{
    QTemporaryDir dir;
    try {
        Package::write(sampleDocument(), sampleStore(), dir.filePath("manca/p.vorlix"));
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const Package::WriteError& e) {
        EXPECT_EQ(e.systemError(), ENOENT);
        EXPECT_EQ(e.errorDescription(), QStringLiteral("Impossibile salvare il progetto: la cartella non esiste."));
    }
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}
