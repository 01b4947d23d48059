#include "app/shell/commands/DocumentController.h"

#include "app/shell/commands/CommandCenter.h"
#include "app/support/AppConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// Names in the text of the missing-files alert; the rest are counted.
constexpr qsizetype namesShown = 8;
// A name longer than this loses its middle, where it says least.
constexpr qsizetype longestNameShown = 60;

QString shownName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    if (name.size() <= longestNameShown)
        return name;
    const qsizetype kept = (longestNameShown - 1) / 2;
    return name.left(kept) + u'…' + name.right(kept);
}

} // namespace

DocumentController::Kind DocumentController::kind(const QString& path)
{
    const QFileInfo file(path);
    // A package saved under another name still holds its document.
    if (file.suffix().compare(AppConfig::projectExtension(), Qt::CaseInsensitive) == 0 ||
        file.fileName() == u"document.json"_s || QFileInfo(file.filePath() + u"/document.json"_s).isFile())
        return Kind::project;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension);
    if (type.isValid() && type.name().startsWith(u"image/"_s))
        return Kind::image;
    return Kind::other;
}

void DocumentController::openDocument(const QString& path) const
{
    switch (kind(path)) {
    case Kind::project:
        m_commands.openProject(path);
        return;
    case Kind::image:
        m_commands.openImage(path);
        return;
    case Kind::other:
        m_commands.alert({u"Impossibile aprire il documento «%1»."_s.arg(QFileInfo(path).fileName()),
                          AppConfig::name() + u" apre solo immagini e progetti."_s,
                          {u"OK"_s}});
        return;
    }
}

void DocumentController::openURLsOrFiles(const QStringList& arguments) const
{
    QStringList missing;
    for (const QString& argument : arguments) {
        if (argument.startsWith(u"vorlix:"_s, Qt::CaseInsensitive))
            m_commands.performURL(argument);
        else if (!QFileInfo::exists(argument))
            missing << argument;
        else
            openDocument(argument);
    }
    if (!missing.isEmpty())
        m_commands.alert(missingFilesAlert(missing));
}

CommandAlert DocumentController::missingFilesAlert(const QStringList& paths)
{
    if (paths.size() == 1)
        return {u"Impossibile aprire «%1»: il file non esiste."_s.arg(shownName(paths.front())),
                QDir::toNativeSeparators(paths.front()),
                {u"OK"_s}};
    QStringList names;
    for (const QString& path : paths.first(std::min(paths.size(), namesShown)))
        names << shownName(path);
    if (paths.size() > namesShown)
        names << u"…e altri %1."_s.arg(paths.size() - namesShown);
    QStringList all;
    for (const QString& path : paths)
        all << QDir::toNativeSeparators(path);
    return {u"Impossibile aprire %1 file: non esistono."_s.arg(paths.size()),
            names.join(u'\n'),
            {u"OK"_s},
            all.join(u'\n')};
}

} // namespace vorlix
