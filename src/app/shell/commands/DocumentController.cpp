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

std::optional<QString> DocumentController::open(const QString& path) const
{
    if (!QFileInfo::exists(path))
        return OpenFailures::missingReason;
    switch (kind(path)) {
    case Kind::project:
        return m_commands.openProject(path);
    case Kind::image:
        return m_commands.openImage(path);
    case Kind::other:
        if (QFileInfo(path).isDir())
            return u"È una cartella, non un progetto."_s;
        return AppConfig::name() + u" apre solo immagini e progetti."_s;
    }
    return std::nullopt;
}

void DocumentController::openDocument(const QString& path) const
{
    if (std::optional<QString> why = open(path))
        m_commands.alert(failureAlert({{path, std::move(*why)}}));
}

void DocumentController::openURLsOrFiles(const QStringList& arguments) const
{
    std::vector<Failure> failures;
    for (const QString& argument : arguments) {
        if (argument.startsWith(u"vorlix:"_s, Qt::CaseInsensitive))
            m_commands.performURL(argument);
        else if (std::optional<QString> why = open(argument))
            failures.push_back({argument, std::move(*why)});
    }
    if (!failures.empty())
        m_commands.alert(failureAlert(failures));
}

CommandAlert DocumentController::failureAlert(const std::vector<Failure>& failures)
{
    const OpenFailures::Alert texts = OpenFailures::alert(failures);
    return {texts.message, texts.informativeText, {u"OK"_s}, texts.details};
}

} // namespace vorlix
