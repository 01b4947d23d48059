// Why a file operation failed, as a person is told: the common causes in Italian, whether
// the system's number or Qt's text for it is at hand, any other in the system's words.

#include "core/model/FileErrors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

using namespace vorlix;
using namespace Qt::StringLiterals;

TEST(FileErrors, TheCommonCausesAreToldInItalianAndTheRestInTheSystemsWords)
{
    struct Case {
        int systemError;
        QString reason;
    };
    // Each system error number maps to an Italian reason; EIO has none and falls back to Qt's own
    // text for that number.
    const Case cases[] = {
        {ENOENT, u"la cartella non esiste"_s},    {EACCES, u"non hai il permesso di scrivere nella cartella"_s},
        {ENOSPC, u"il disco è pieno"_s},          {EDQUOT, u"lo spazio che hai a disposizione sul disco è finito"_s},
        {EROFS, u"il disco è di sola lettura"_s}, {EIO, qt_error_string(EIO)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.systemError);
        EXPECT_EQ(FileErrors::reason(c.systemError), c.reason);
        // reason also accepts Qt's text for the error and finds the same reason in it.
        EXPECT_EQ(FileErrors::reason(qt_error_string(c.systemError)), c.reason) << "as Qt words it";
    }
    // Text it does not recognise comes back unchanged.
    EXPECT_EQ(FileErrors::reason(u"Writing canceled by application"_s), u"Writing canceled by application"_s);
    // sentence capitalises the first letter and ends with a full stop.
    EXPECT_EQ(FileErrors::sentence(u"il disco è pieno"_s), u"Il disco è pieno."_s);
}

TEST(FileErrors, AFolderThatCannotBeMadeSaysWhy)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(u"file"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // makeFolder returns nullopt on success and creates the missing folders along the way.
    EXPECT_EQ(FileErrors::makeFolder(folder.filePath(u"a/b/c"_s)), std::nullopt);
    EXPECT_TRUE(QFileInfo(folder.filePath(u"a/b/c"_s)).isDir());
    EXPECT_EQ(FileErrors::makeFolder(folder.filePath(u"a/b"_s)), std::nullopt) << "an existing folder is fine";
    // A file standing where the folder should go, and a path under that file, each get their own
    // reason.
    EXPECT_EQ(FileErrors::makeFolder(file.fileName()), u"c'è già un file con quel nome"_s);
    EXPECT_EQ(FileErrors::makeFolder(file.fileName() + u"/dentro/ancora"_s), u"la cartella non esiste"_s);
}
