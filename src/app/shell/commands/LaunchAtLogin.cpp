/*
 * Turns starting the program at login on and off through a desktop entry in the user's autostart
 * folder. entryText writes the entry's contents, and isEnabled reads them back: the entry counts
 * as on only when its Exec line matches this executable, quoted exactly as entryText would quote
 * it, and no line says Hidden=true. toggle removes the file when the entry is on; otherwise it
 * creates the folder and writes the entry whole.
 */
#include "app/shell/commands/LaunchAtLogin.h"

#include "app/support/AppConfig.h"
#include "app/support/Files.h"
#include "core/model/FileErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace vorlix::LaunchAtLogin {

namespace {

// An argument of a desktop entry's Exec key, quoted with its reserved characters escaped and
// "%" doubled, as a field code would otherwise take it.
QString quotedArgument(const QString& text)
{
    // There are two layers of escaping. First each of the four reserved characters gets a
    // backslash, then every backslash is doubled, including the ones just added. For a"b this
    // gives a\"b, then a\\"b, and the result is "a\\"b".
    QString escaped;
    for (const QChar c : text) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    // Within a desktop entry's string value a backslash is itself escaped.
    escaped.replace(u"\\"_s, u"\\\\"_s);
    escaped.replace(u"%"_s, u"%%"_s);
    return u"\""_s + escaped + u"\""_s;
}

QString executable() { return QCoreApplication::applicationFilePath(); }

// Line breaks become spaces, so a name or program path cannot end the Name or Exec line and start
// a key of its own.
QString cleanLine(const QString& text)
{
    QString line = text;
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    return line;
}

} // namespace

QString entryPath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset or relative value falls back to .config in the home folder.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + u"/.config"_s;
    return config + u"/autostart/org.vorlix.Vorlix.desktop"_s;
}

QString entryText(const QString& name, const QString& program)
{
    return u"[Desktop Entry]\nType=Application\nName="_s + cleanLine(name) + u"\nExec="_s +
           cleanLine(quotedArgument(program)) + u"\nX-GNOME-Autostart-enabled=true\n"_s;
}

bool isEnabled()
{
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // This is built exactly as entryText writes it. An entry written for this program at another
    // path therefore reads as off, and toggle then rewrites it instead of removing it.
    const QString expectedExec = u"Exec="_s + cleanLine(quotedArgument(executable()));
    bool startsUs = false;
    bool hidden = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed == expectedExec)
            startsUs = true;
        else if (trimmed.compare(u"Hidden=true"_s, Qt::CaseInsensitive) == 0)
            hidden = true;
    }
    return startsUs && !hidden;
}

std::optional<QString> toggle()
{
    const QString path = entryPath();
    if (isEnabled()) {
        QFile file(path);
        if (!file.remove())
            return u"Impossibile togliere l'avvio al login: %1."_s.arg(FileErrors::reason(file.errorString()));
        return std::nullopt;
    }
    if (const std::optional<QString> why = FileErrors::makeFolder(QFileInfo(path).path()))
        return u"Impossibile creare la cartella %1: %2."_s.arg(QFileInfo(path).path(), *why);
    if (const std::optional<QString> error =
            Files::writeAtomically(path, entryText(AppConfig::name(), executable()).toUtf8()))
        return u"Impossibile attivare l'avvio al login: %1."_s.arg(*error);
    return std::nullopt;
}

} // namespace vorlix::LaunchAtLogin
