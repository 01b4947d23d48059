/*
 * Checks ImageDrag's pieces for dragging a PNG out as a file. temporaryFile writes the bytes under
 * a cleaned name into a folder closed to group and others, replaces a file of the same name and
 * clears files over an hour old; it gives nothing when the write or the folder cannot be used.
 * dragImageSize and dragPixmap scale a preview to a longer side of 160, with a 64 square for
 * unreadable data. mimeData pairs a file URL with the bytes, Gesture turns a press into one drag
 * start, and Beeper overrides stack.
 */
#include "app/support/ImageDrag.h"
#include "app/support/Beeper.h"
#include "support/ImageFixtures.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace vorlix;
using namespace Qt::StringLiterals;

namespace {

// A solid red image, so the preview's pixels can be checked for red.
QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return test::pngOf(image);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own base folder; folder() names a path inside it that temporaryFile must
// create when the test has not.
class ImageDragFiles : public testing::Test {
protected:
    QString folder() const { return base.filePath(u"Trascinamenti"_s); }

    // Makes a file in the drag folder last modified `age` seconds ago.
    QString oldFile(const QString& name, int age)
    {
        const QString path = QDir(folder()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.flush(); // else the write at closing sets the time again
        // Sets the time on the still-open file, which the flush above keeps from being reset at
        // close.
        EXPECT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
        return path;
    }

    QTemporaryDir base;
};

} // namespace

TEST_F(ImageDragFiles, TheFileIsThePngInAPrivateFolderReplacingOneOfTheSameName)
{
    const std::optional<QString> first = ImageDrag::temporaryFile("first", u"Schermata 1"_s, folder());
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, QDir(folder()).filePath(u"Schermata 1.png"_s));
    // The drag folder must not be readable by group or others.
    EXPECT_EQ(QFileInfo(folder()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    const std::optional<QString> second = ImageDrag::temporaryFile("second", u"Schermata 1"_s, folder());
    EXPECT_EQ(second, first);
    EXPECT_EQ(contents(*first), "second");
    // Hidden entries are listed too, so a leftover temporary would fail this.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Schermata 1.png"_s});
}

TEST_F(ImageDragFiles, FilesOlderThanAnHourGoAtTheNextDrag)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    // 61 and 59 minutes sit on either side of the hour. The hidden file also goes, while the
    // subfolder stays.
    const QString stale = oldFile(u"vecchio.png"_s, 61 * 60);
    const QString hidden = oldFile(u".nascosto"_s, 2 * 3600);
    const QString recent = oldFile(u"recente.png"_s, 59 * 60);
    ASSERT_TRUE(QDir(folder()).mkdir(u"cartella"_s));

    ASSERT_TRUE(ImageDrag::temporaryFile("png", u"nuovo"_s, folder()).has_value());
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_FALSE(QFile::exists(hidden));
    EXPECT_TRUE(QFile::exists(recent));
    EXPECT_TRUE(QFileInfo(QDir(folder()).filePath(u"cartella"_s)).isDir());
}

TEST_F(ImageDragFiles, NamesAreMadeSafeAndStayInsideTheFolder)
{
    struct Case {
        QString name;
        QString expected;
    };
    // Separators become '-', control and line characters become single spaces trimmed at the ends,
    // and leading dots go; nothing usable left gives "Immagine". For example "../../etc/passwd"
    // becomes "..-..-etc-passwd", then loses its leading "..".
    const Case cases[] = {
        {u"Progetto/bozza 3"_s, u"Progetto-bozza 3"_s},
        {u"../../etc/passwd"_s, u"-..-etc-passwd"_s},
        {u"riga uno\nriga due\t\r"_s, u"riga uno riga due"_s},
        {u"a\u0000b\u007fc\u2028d"_s, u"a b c d"_s},
        {u"file\u202egnp.exe"_s, u"filegnp.exe"_s}, // no reordering marks
        {u".."_s, u"Immagine"_s},
        {u"."_s, u"Immagine"_s},
        {u".nascosto"_s, u"nascosto"_s},
        {u""_s, u"Immagine"_s},
        {u" \n "_s, u"Immagine"_s},
        {u"/"_s, u"-"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(ImageDrag::safeBaseName(c.name), c.expected);
        const std::optional<QString> path = ImageDrag::temporaryFile("png", c.name, folder());
        ASSERT_TRUE(path.has_value());
        // The written file sits directly in the drag folder for every name, including those built
        // from "..".
        EXPECT_EQ(QFileInfo(*path).absolutePath(), QFileInfo(folder()).absoluteFilePath());
        EXPECT_EQ(QFileInfo(*path).fileName(), c.expected + u".png"_s);
    }
}

TEST_F(ImageDragFiles, AVeryLongNameIsCutToAFileNameTheSystemTakes)
{
    // 300 'è' take 600 UTF-8 bytes, beyond the 255 checked below, so the name must be cut, and the
    // cut keeps whole characters from the start.
    const QString name = QString(300, u'è');
    const std::optional<QString> path = ImageDrag::temporaryFile("png", name, folder());
    ASSERT_TRUE(path.has_value());
    EXPECT_LE(QFileInfo(*path).fileName().toUtf8().size(), 255);
    EXPECT_TRUE(QFileInfo(*path).fileName().startsWith(u"èèè"_s));
    EXPECT_EQ(contents(*path), "png");
}

TEST_F(ImageDragFiles, AFileThatCannotBeWrittenGivesNothing)
{
    // A folder standing where the file goes defeats the write even for the superuser.
    ASSERT_TRUE(QDir().mkpath(QDir(folder()).filePath(u"occupato.png"_s)));
    EXPECT_EQ(ImageDrag::temporaryFile("png", u"occupato"_s, folder()), std::nullopt);

    // The superuser ignores permission bits, so the read-only case only means something for other
    // users.
    if (::geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(folder(), QFile::ReadOwner | QFile::ExeOwner));
        EXPECT_EQ(ImageDrag::temporaryFile("png", u"sola lettura"_s, folder()), std::nullopt);
        // Write permission comes back so the base folder's cleanup can delete what is inside.
        QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST_F(ImageDragFiles, AFolderSomebodyPutThereInsteadIsNotUsed)
{
    // Another user can make the folder in advance in a shared temporary directory; a
    // link to a folder elsewhere stands for that here.
    QTemporaryDir elsewhere;
    // A link stands where the drag folder goes; temporaryFile must refuse it and write nothing
    // into its target.
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder()));
    EXPECT_EQ(ImageDrag::temporaryFile("png", u"immagine"_s, folder()), std::nullopt);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST(ImageDrag, TheDefaultFolderIsInTheTemporaryDirectory)
{
    EXPECT_EQ(ImageDrag::defaultFolder(), QDir::tempPath() + u"/Trascinamenti"_s);
}

TEST(ImageDrag, TheDraggingImageHasALongerSideOf160)
{
    struct Case {
        QByteArray png;
        QSize expected;
    };
    // 800x400 scales down and 100x50 scales up to 160x80. For 30x90 the width is 30·160/90 = 53.3,
    // kept as 53. For 2000x1 the height 0.08 stays at 1. Unreadable or empty data gives 64x64.
    const Case cases[] = {
        {pngOf({800, 400}), {160, 80}}, {pngOf({100, 50}), {160, 80}}, {pngOf({30, 90}), {53, 160}},
        {pngOf({2000, 1}), {160, 1}},   {"not a picture", {64, 64}},   {{}, {64, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.expected.width() << "x" << c.expected.height());
        EXPECT_EQ(ImageDrag::dragImageSize(c.png), c.expected);
        // At ratio 2 the pixmap has twice the pixels but the same device-independent size.
        const QPixmap pixmap = ImageDrag::dragPixmap(c.png, 2.0);
        EXPECT_EQ(pixmap.size(), c.expected * 2);
        EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), c.expected);
    }
    // The preview's centre pixel, (80, 40) in the 160x80 result, is the image's red; unreadable
    // data gives a transparent square.
    EXPECT_EQ(ImageDrag::dragPixmap(pngOf({800, 400})).toImage().pixelColor(80, 40), QColor(Qt::red));
    EXPECT_EQ(ImageDrag::dragPixmap("not a picture").toImage().pixelColor(32, 32).alpha(), 0);
}

TEST(ImageDrag, ADragCarriesTheFileAndThePngData)
{
    const QByteArray png = pngOf({10, 10});
    // The space is percent-encoded in the URL, and the file list comes before the PNG bytes.
    const std::unique_ptr<QMimeData> data = ImageDrag::mimeData(u"/tmp/Trascinamenti/a b.png"_s, png);
    EXPECT_EQ(data->formats(), (QStringList{u"text/uri-list"_s, u"image/png"_s}));
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl(u"file:///tmp/Trascinamenti/a%20b.png"_s)});
    EXPECT_EQ(data->data(u"image/png"_s), png);
}

TEST(ImageDrag, TheGestureStartsAtTheFirstMoveAfterAPressOnly)
{
    // takeDragStart stands for a move: it yields the press point once per press, and a release
    // ends the press so that no drag starts.
    ImageDrag::Gesture gesture;
    EXPECT_EQ(gesture.takeDragStart(), std::nullopt);

    gesture.press({5, 7});
    EXPECT_EQ(gesture.takeDragStart(), QPoint(5, 7));
    EXPECT_EQ(gesture.takeDragStart(), std::nullopt); // later moves of the same press

    gesture.press({1, 1});
    gesture.release();
    EXPECT_EQ(gesture.takeDragStart(), std::nullopt);
}

TEST(Beeper, OverridesNestAndEndInReverseOrder)
{
    // While the inner override lives it alone takes the beep; once it ends, the outer one takes
    // the next, so each counts one.
    int outer = 0;
    int inner = 0;
    Beeper::Override first([&] { ++outer; });
    {
        Beeper::Override second([&] { ++inner; });
        Beeper::beep();
    }
    Beeper::beep();
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 1);
}
