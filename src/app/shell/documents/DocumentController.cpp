/*
 * Sorts each path by its name into project, image or other, and hands it to the matching hook;
 * hooksFor builds hooks that act through the command centre. openURLsOrFiles passes vorlix: URLs
 * on and opens existing files at once, in the order given. It reports the missing files together
 * at the end through reportMissing, using the alert that missingFilesAlert builds.
 */
#include "app/shell/documents/DocumentController.h"

#include "app/editor/document/ProjectDocument.h"
#include "app/shell/commands/CommandCenter.h"
#include "app/shell/menus/MainMenu.h"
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
    // Keeps 29 characters at each end around one ellipsis, 59 in all, so a 100-character name
    // shows its first and last 29 characters.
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
        m_hooks.openProject(path);
        return;
    case Kind::image:
        m_hooks.openImage(path);
        return;
    case Kind::other:
        m_hooks.refuse(path);
        return;
    }
}

void DocumentController::openURLsOrFiles(CommandCenter& commands, const QStringList& arguments) const
{
    QStringList missing;
    for (const QString& argument : arguments) {
        if (argument.startsWith(u"vorlix:"_s, Qt::CaseInsensitive))
            commands.performURL(argument);
        else if (!QFileInfo::exists(argument))
            missing << argument;
        else
            openDocument(argument);
    }
    // reportMissing may be left empty, and missing files are then dropped without a word. vorlix:
    // URLs are never checked for existence.
    if (!missing.isEmpty() && m_hooks.reportMissing)
        m_hooks.reportMissing(missing);
}

CommandAlert DocumentController::missingFilesAlert(const QStringList& paths)
{
    // A single missing file is named in the message, and its full native path is the informative
    // text, with no details.
    if (paths.size() == 1)
        return {u"Impossibile aprire «%1»: il file non esiste."_s.arg(shownName(paths.front())),
                QDir::toNativeSeparators(paths.front()),
                {u"OK"_s}};
    QStringList names;
    for (const QString& path : paths.first(std::min(paths.size(), namesShown)))
        names << shownName(path);
    // With 11 paths the text lists 8 names and then …e altri 3., while the details still list all
    // 11 native paths.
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

// The hooks keep references to commands and settings, which must outlive them.
DocumentController::Hooks DocumentController::hooksFor(CommandCenter& commands, Settings& settings)
{
    Hooks hooks;
    hooks.openProject = [&commands, &settings](const QString& path) {
        // The result holds either the document or the reason it failed. Only a project that opens
        // goes to the recent projects; a failure shows its reason as the alert's message.
        auto opened = ProjectDocument::open(path, settings);
        if (auto* document = std::get_if<std::unique_ptr<ProjectDocument>>(&opened)) {
            MainMenu::noteRecentProject(path);
            commands.hooks.openDocument(std::move(*document));
        } else {
            commands.hooks.showAlert({std::get<QString>(opened), {}, {u"OK"_s}}, {});
        }
    };
    hooks.openImage = [&commands](const QString& path) { commands.openImage(path); };
    hooks.reportMissing = [&commands](const QStringList& paths) {
        commands.hooks.showAlert(missingFilesAlert(paths), {});
    };
    // The alert shows only the file name, not the path, with a line saying what the program opens.
    hooks.refuse = [&commands](const QString& path) {
        commands.hooks.showAlert({u"Impossibile aprire il documento «%1»."_s.arg(QFileInfo(path).fileName()),
                                  AppConfig::name() + u" apre solo immagini e progetti."_s,
                                  {u"OK"_s}},
                                 {});
    };
    return hooks;
}

} // namespace vorlix
