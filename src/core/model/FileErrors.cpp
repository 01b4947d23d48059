#include "core/model/FileErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <array>
#include <cerrno>

#include <sys/stat.h>

namespace vorlix::FileErrors {

namespace {

struct Row {
    int systemError;
    const char16_t* reason;
};

// The causes a person meets and can act on; the rest keep the system's text.
constexpr auto rows = std::to_array<Row>({
    {ENOENT, u"la cartella non esiste"},
    {ENOTDIR, u"la cartella non esiste"},
    {EACCES, u"non hai il permesso di scrivere nella cartella"},
    {EPERM, u"non hai il permesso di scrivere nella cartella"},
    {ENOSPC, u"il disco è pieno"},
    {EDQUOT, u"lo spazio che hai a disposizione sul disco è finito"},
    {EROFS, u"il disco è di sola lettura"},
    {EEXIST, u"c'è già un file con quel nome"},
});

} // namespace

QString reason(int systemError)
{
    for (const Row& row : rows)
        if (row.systemError == systemError)
            return QString::fromUtf16(row.reason);
    return qt_error_string(systemError);
}

QString reason(const QString& qtErrorText)
{
    for (const Row& row : rows)
        if (qtErrorText == qt_error_string(row.systemError))
            return QString::fromUtf16(row.reason);
    return qtErrorText;
}

std::optional<QString> makeFolder(const QString& path)
{
    if (QDir().mkpath(path))
        return std::nullopt;
    // QDir does not say why: the first folder of the path that is not there is made once
    // more, for the system's answer.
    QString missing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString above = QFileInfo(missing).path();
    while (above != missing && !QFileInfo::exists(above)) {
        missing = above;
        above = QFileInfo(missing).path();
    }
    if (::mkdir(QFile::encodeName(missing).constData(), 0777) != 0)
        return reason(errno);
    // Made now, as the folders changed meanwhile: one more is there for the next try.
    return makeFolder(path);
}

QString sentence(const QString& reason)
{
    if (reason.isEmpty())
        return reason;
    QString text = reason.at(0).toUpper() + reason.mid(1);
    if (!text.endsWith(u'.'))
        text += u'.';
    return text;
}

} // namespace vorlix::FileErrors
