// Reading package folders that someone else made: links, special files, huge files,
// pictures beyond the limits, strange names and listing order.

#include "core/formats/ProjectPackage.h"
#include "core/formats/ProjectPackageReader.h"
#include "core/formats/ProjectPackageWriter.h"

#include "PackageFixtures.h"
#include "support/OutsidePictures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace vorlix;
using namespace vorlix::test;
namespace Package = vorlix::ProjectPackage;

namespace {

// File name of firstImage's picture in the written package, as the tests remove and replace it.
const QString firstName = "00000000-0000-4000-8000-000000000101.png";

// A package of one panel showing firstImage.
class PackageFolder : public testing::Test {
protected:
    // Writes a package of the sample's first panel only, so firstImage is the one picture the read
    // needs.
    void SetUp() override
    {
        document.panels = {sampleDocument().panels[0]};
        folder = dir.filePath("p.vorlix");
        Package::write(document, sampleStore(), folder);
        images = folder + "/images/";
    }

    // Runs a read with the given caps and returns the ReadError it threw, or nothing when the read
    // succeeds. Other exceptions pass straight through.
    std::optional<Package::ReadError> readError(const Package::ReadLimits& limits = {})
    {
        try {
            Package::read(folder, limits);
        } catch (const Package::ReadError& e) {
            return e;
        }
        return std::nullopt;
    }

    // Moves the real file aside under .moved so it can be put back, then puts a symbolic link at
    // its path. A failed ASSERT here ends only this helper, not the calling test.
    void replaceWithLink(const QString& path, const QString& target)
    {
        QFile::rename(path, path + ".moved");
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
    }

    // Temporary folder that owns the package and any copies; it is removed with the fixture.
    QTemporaryDir dir;
    DocumentModel document;
    QString folder;
    QString images;
};

// Expected errors, compared with == against what readError returns.
const auto missingDocument = Package::ReadError::missingDocument();
const auto missingFirst = Package::ReadError::missingImage(firstImage);

} // namespace

TEST_F(PackageFolder, SymbolicLinksAreNeverFollowed)
{
    // Each link points at a good copy of what it replaces, so following it would work.
    const QString copy = dir.filePath("copy");
    QDir().mkpath(copy);
    QFile::copy(folder + "/document.json", copy + "/document.json");
    QFile::copy(images + firstName, copy + "/" + firstName);

    // A link in place of the picture file alone makes the picture count as absent.
    replaceWithLink(images + firstName, copy + "/" + firstName);
    EXPECT_EQ(readError(), missingFirst);

    QFile::remove(images + firstName);
    QFile::rename(images + firstName + ".moved", images + firstName);
    // Next, the images folder itself becomes a link to its real copy. The picture inside is whole,
    // yet still absent.
    ASSERT_TRUE(QDir().rename(folder + "/images", dir.filePath("images-real")));
    ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath("images-real")).constData(),
                        QFile::encodeName(folder + "/images").constData()),
              0);
    EXPECT_EQ(readError(), missingFirst);

    // With the document also linked, the error reported is the missing document.
    replaceWithLink(folder + "/document.json", copy + "/document.json");
    EXPECT_EQ(readError(), missingDocument);
}

TEST_F(PackageFolder, FifosAndDevicesAreNeverOpened)
{
    // Opening a FIFO for reading would wait for a writer forever; the device reads
    // zeros without end.
    QFile::remove(images + firstName);
    // A FIFO in place of the picture is reported as a missing picture, and the read returns
    // instead of blocking.
    ASSERT_EQ(::mkfifo(QFile::encodeName(images + firstName).constData(), 0644), 0);
    EXPECT_EQ(readError(), missingFirst);

    QFile::remove(folder + "/document.json");
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/document.json").constData(), 0644), 0);
    EXPECT_EQ(readError(), missingDocument);

    QFile::remove(images + firstName);
    // Making a character device needs privileges that many test runs lack, hence the skip.
    if (::mknod(QFile::encodeName(images + firstName).constData(), S_IFCHR | 0644, makedev(1, 5)) != 0)
        GTEST_SKIP() << "no permission to make a device file";
    QFile::remove(folder + "/document.json");
    // The document FIFO is replaced by a real document, so the device file for the picture is what
    // the read meets.
    writeBytes(folder + "/document.json", Package::encodeDocument(document));
    EXPECT_EQ(readError(), missingFirst);
}

TEST_F(PackageFolder, FilesOverTheirSizeCapsCountAsAbsent)
{
    const qint64 documentSize = QFileInfo(folder + "/document.json").size();
    const qint64 imageSize = QFileInfo(images + firstName).size();
    struct Case {
        const char* name;
        Package::ReadLimits limits;
        std::optional<Package::ReadError> expected;
    };
    // The three caps are for the document, each image, and all images together. Each cap is
    // inclusive: a size equal to it passes, and a cap one byte lower fails. With one picture the
    // total equals its size, and "all within" passing shows the document does not count toward the
    // total.
    const Case cases[] = {
        {"all within", {documentSize, imageSize, imageSize}, std::nullopt},
        {"document over", {documentSize - 1, imageSize, imageSize}, missingDocument},
        {"image over", {documentSize, imageSize - 1, imageSize}, missingFirst},
        {"total over", {documentSize, imageSize, imageSize - 1}, missingFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readError(c.limits), c.expected);
    }

    // With the standard caps: a sparse file of 3 GiB is refused from its size alone.
    ASSERT_EQ(::truncate(QFile::encodeName(images + firstName).constData(), std::int64_t(3) << 30), 0);
    // The file is sparse, so the test uses no 3 GiB of disk. The result is the same as an absent
    // picture.
    EXPECT_EQ(readError(), missingFirst);
}

// A picture opening it would refuse (ImageCoding::admit) refuses the package with it: one
// beyond the limits is told as too large, where it shows; one that cannot be read counts as
// absent.
TEST_F(PackageFolder, PicturesBeyondTheLimitsAreToldWhereTheyShow)
{
    // Pictures built to break a decode limit, plus sparsePicture. Each carries the limit text its
    // message must end with.
    std::vector<RefusedFile> pictures = refusedPictures();
    pictures.push_back(sparsePicture());
    for (const RefusedFile& picture : pictures) {
        SCOPED_TRACE(picture.name.toStdString());
        QFile::remove(images + firstName);
        writeBytes(images + firstName, picture.data);
        const std::optional<Package::ReadError> error = readError();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), Package::ReadError::Kind::imageTooLarge);
        EXPECT_EQ(error->imageID(), firstImage);
        // The message names the panel, counted from 1, and then appends the picture's limit text.
        EXPECT_EQ(error->errorDescription(), "L'immagine del pannello 1 è troppo grande. " + picture.limit);
    }
    QFile::remove(images + firstName);
    // Bytes that are no picture at all are not too large but absent.
    writeBytes(images + firstName, "not a picture");
    EXPECT_EQ(readError(), missingFirst);

    // The second panel's cursor, in a package whose other pictures are whole.
    document = sampleDocument();
    QDir(folder).removeRecursively();
    Package::write(document, sampleStore(), folder);
    const QString cursorName = "00000000-0000-4000-8000-000000000103.png";
    QFile::remove(images + cursorName);
    writeBytes(images + cursorName, refusedPictures()[0].data);
    const std::optional<Package::ReadError> error = readError();
    ASSERT_TRUE(error);
    // The message then names the cursor and its panel, not the panel's own picture.
    EXPECT_EQ(error->errorDescription(),
              "L'immagine del cursore nel pannello 2 è troppo grande. " + refusedPictures()[0].limit);
}

TEST_F(PackageFolder, OnlyImageFilesNamedAfterUsedIdsAreRead)
{
    const QByteArray png = readBytes(images + firstName);
    QFile::remove(images + firstName);
    writeBytes(images + "notes.txt", "appunti");
    // A valid PNG under an id the document does not use must stay out of the store.
    writeBytes(images + "00000000-0000-4000-8000-000000000104.png", png); // an id nobody uses

    struct Case {
        const char* name;
        bool taken;
    };
    // Accepted: the hyphenated id with one extension, in any case. Refused: braces, no extension,
    // an empty extension, two extensions, a trailing tilde, hyphens in other places, a 17-letter
    // extension, and a leading space.
    const Case cases[] = {
        {"00000000-0000-4000-8000-000000000101.png", true},
        {"00000000-0000-4000-8000-000000000101.jpeg", true},
        {"00000000-0000-4000-8000-000000000101.PNG", true},
        {"{00000000-0000-4000-8000-000000000101}.png", false},
        {"00000000-0000-4000-8000-000000000101", false},
        {"00000000-0000-4000-8000-000000000101.", false},
        {"00000000-0000-4000-8000-000000000101.tar.gz", false},
        {"00000000-0000-4000-8000-000000000101.png~", false},
        {"000000000000-4000-8000-0000-00000000000101.png", false},
        {"00000000-0000-4000-8000-000000000101.abcdefghijklmnopq", false},
        {" 00000000-0000-4000-8000-000000000101.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is written as the only candidate for firstImage, then removed before the next.
        writeBytes(images + c.name, png);
        try {
            const Package::Project project = Package::read(folder);
            EXPECT_TRUE(c.taken);
            EXPECT_EQ(project.images.asset(firstImage)->data, png);
            // The stored extension is everything after the first dot of the name, kept in its
            // case, for example PNG.
            EXPECT_EQ(project.images.asset(firstImage)->fileExtension, QString(c.name).section(u'.', 1));
            EXPECT_FALSE(project.images.contains(uuid(104)));
        } catch (const Package::ReadError& e) {
            EXPECT_FALSE(c.taken);
            EXPECT_EQ(e, missingFirst);
        }
        QFile::remove(images + c.name);
    }
}

TEST_F(PackageFolder, SeveralFilesForOneIdGiveTheSameResultWhateverTheOrderMade)
{
    // Of several readable files for an id the last in name order wins; a file that
    // cannot be read leaves the choice to the others.
    const QByteArray red = readBytes(images + firstName);
    const QByteArray green = pngBytes(Qt::green);
    const QString upper = "00000000-0000-4000-8000-000000000101";
    QFile::remove(images + firstName);

    struct File {
        QString name;
        QByteArray data;
        bool link = false;
    };
    // In name order the extensions run jpeg, png, zzz. The zzz file is last but is a link and is
    // skipped, so png, holding red, wins over the green jpeg.
    const std::vector<File> files = {
        {upper + ".png", red}, {upper + ".jpeg", green}, {upper + ".zzz", {}, true}, // last in order, but a link
    };
    // Writing the files in both orders shows the choice comes from the names, not from creation or
    // listing order.
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        for (std::size_t i = 0; i < files.size(); ++i) {
            const File& f = files[reversed ? files.size() - 1 - i : i];
            // The link targets /dev/zero, so following it would never reach the end of the file.
            if (f.link)
                ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(images + f.name).constData()), 0);
            else
                writeBytes(images + f.name, f.data);
        }
        const Package::Project project = Package::read(folder);
        EXPECT_EQ(project.images.asset(firstImage), (ImageAsset{red, "png"}));
        for (const File& f : files)
            QFile::remove(images + f.name);
    }
}
