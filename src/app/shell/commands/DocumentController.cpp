#include "app/shell/commands/DocumentController.h"

#include "app/shell/commands/CommandCenter.h"
#include "app/support/AppConfig.h"

#include <QFileInfo>
#include <QMimeDatabase>

using namespace Qt::StringLiterals;

namespace vorlix {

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
    for (const QString& argument : arguments) {
        if (argument.startsWith(u"vorlix:"_s, Qt::CaseInsensitive))
            m_commands.performURL(argument);
        else
            openDocument(argument);
    }
}

} // namespace vorlix
