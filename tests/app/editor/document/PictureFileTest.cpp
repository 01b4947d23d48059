// A picture file read for a document: admitted, or why it cannot be taken, in the words of
// the alert opening it gives; a file too large to hold a picture that may come in is
// refused before any memory is taken for it.

#include "app/editor/document/PictureFile.h"

#include "app/support/OpenFailures.h"
#include "support/ImageFixtures.h"
#include "support/OutsidePictures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <variant>
#include <vector>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

QString written(const QTemporaryDir& folder, const QString& name, const QByteArray& data)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(data) == data.size());
    return path;
}

// The most memory this process has held since `forgetPeak`, in MiB.
double peakMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

void forgetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

} // namespace

TEST(PictureFile, APictureIsAdmittedAndAnythingElseSaysWhy)
{
    QTemporaryDir folder;
    const QByteArray png = pngOf(cornerImage(40, 30));
    const auto read = PictureFile::read(written(folder, u"buona.png"_s, png));
    ASSERT_TRUE(std::holds_alternative<ImageCoding::AdmittedPicture>(read));
    EXPECT_EQ(std::get<ImageCoding::AdmittedPicture>(read).data(), png);
    EXPECT_EQ(std::get<ImageCoding::AdmittedPicture>(read).size(), QSize(40, 30));

    struct Case {
        QString name;
        std::optional<QByteArray> data; // none: no such file
        QString reason;
    };
    std::vector<Case> cases = {{u"mancante.png"_s, std::nullopt, OpenFailures::missingReason},
                               {u"rotta.png"_s, "no picture", OpenFailures::notAPictureReason}};
    std::vector<RefusedFile> pictures = refusedPictures();
    pictures.push_back(sparsePicture());
    for (const RefusedFile& picture : pictures)
        cases.push_back({picture.name, picture.data, u"L'immagine è troppo grande. "_s + picture.limit});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = c.data ? written(folder, c.name, *c.data) : folder.filePath(c.name);
        const auto refused = PictureFile::read(path);
        ASSERT_TRUE(std::holds_alternative<QString>(refused));
        EXPECT_EQ(std::get<QString>(refused), c.reason);
    }
}

TEST(PictureFile, AFileLargerThanAProjectsImageIsRefusedUnread)
{
    QTemporaryDir folder;
    const QString path = written(folder, u"enorme.png"_s, pngClaiming(64, 48));
    // 3 GiB that take no room on the disk: the header, then a hole.
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), qint64(3) << 30), 0);
    forgetPeak();
    const double before = peakMiB();
    const auto read = PictureFile::read(path);
    ASSERT_TRUE(std::holds_alternative<QString>(read));
    EXPECT_EQ(std::get<QString>(read), OpenFailures::notAPictureReason);
    EXPECT_LT(peakMiB() - before, 64) << "the file was read";
}
