// A file written whole or not at all: on a real full disk, for a small file (which Qt would
// hold in its buffer until its commit) and a large one (written in part before the disk is
// full), over an old file and as a new one, the old file stays byte for byte and no new or
// hidden file is left; elsewhere the file is replaced, keeping its permissions.

#include "core/model/WholeFile.h"

#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(7);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

} // namespace

TEST(WholeFile, OnAFullDiskTheOldFileStaysAndNothingNewIsLeft)
{
    const std::optional<QString> disk = FullDisk::folder();
    if (!disk)
        return FullDisk::runThisTestOnOne();

    const QDir folder(*disk);
    const QByteArray old = "the old file, whole: " + noise(3000);
    ASSERT_FALSE(WholeFile::replace(folder.filePath(u"keep.png"_s), old));
    struct Case {
        const char* what;
        qsizetype size;
        int leftKiB;
    };
    const Case cases[] = {
        {"a small file on a disk with no room", 2336, 0},
        {"a large file on a disk with room for its beginning", 200'000, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FullDisk::fill(*disk, c.leftKiB);
        for (const QString& name : {u"keep.png"_s, u"new.png"_s}) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(WholeFile::replace(folder.filePath(name), noise(c.size)), u"il disco è pieno"_s);
        }
        EXPECT_EQ(bytesOf(folder.filePath(u"keep.png"_s)), old);
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), (QStringList{u".filler"_s, u"keep.png"_s}));
    }
}

TEST(WholeFile, ReplacesTheFileWithItsPermissionsAndLeavesNothingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"settings.ini"_s);
    ASSERT_FALSE(WholeFile::replace(path, "old, longer than the new"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));

    EXPECT_FALSE(WholeFile::replace(path, "new"));
    EXPECT_EQ(bytesOf(path), "new");
    EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"settings.ini"_s});
    EXPECT_EQ(WholeFile::replace(dir.filePath(u"manca/file"_s), "x"), u"la cartella non esiste"_s);
}
