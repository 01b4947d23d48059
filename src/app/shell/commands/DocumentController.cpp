#include "app/shell/commands/DocumentController.h"

#include "app/shell/commands/CommandCenter.h"
#include "app/support/AppConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// Names in the text of the missing-files alert; the rest are counted.
constexpr qsizetype namesShown = 8;
// A name longer than this loses its middle, where it says least.
constexpr qsizetype longestNameShown = 60;

QString shownName(const QString& path)
{
    // A folder chosen by typing its path often ends in a separator, after which a file name
    // is empty; the root has no name but its path.
    const QString clean = QDir::cleanPath(path);
    QString name = QFileInfo(clean).fileName();
    if (name.isEmpty())
        name = QDir::toNativeSeparators(clean);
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

std::optional<QString> DocumentController::open(const QString& path) const
{
    if (!QFileInfo::exists(path))
        return missingReason;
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
    const Failure& first = failures.front();
    if (failures.size() == 1)
        return {u"Impossibile aprire «%1»."_s.arg(shownName(first.path)),
                first.reason + u'\n' + QDir::toNativeSeparators(first.path),
                {u"OK"_s}};
    // One reason for all is said once, above their names.
    const bool oneReason =
        std::all_of(failures.begin(), failures.end(), [&](const Failure& f) { return f.reason == first.reason; });
    const auto line = [oneReason](const QString& name, const Failure& failure) {
        return oneReason ? name : name + u": "_s + failure.reason;
    };
    QStringList lines;
    if (oneReason)
        lines << first.reason;
    for (std::size_t i = 0; i < std::min(failures.size(), std::size_t(namesShown)); ++i)
        lines << line(shownName(failures[i].path), failures[i]);
    if (failures.size() > std::size_t(namesShown))
        lines << u"…e altri %1."_s.arg(failures.size() - std::size_t(namesShown));
    QStringList all;
    for (const Failure& failure : failures)
        all << line(QDir::toNativeSeparators(failure.path), failure);
    return {u"Impossibile aprire %1 file."_s.arg(failures.size()), lines.join(u'\n'), {u"OK"_s}, all.join(u'\n')};
}

} // namespace vorlix
