/*
 * Maps vorlix: URLs to command rows after a strict check of the raw text, and Gate limits how
 * often commands are admitted.
 */
#include "app/shell/commands/URLCommands.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace vorlix::URLCommands {

std::optional<AppCommand> command(const QUrl& url)
{
    if (!url.isValid() || url.scheme().compare(QLatin1String(scheme), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QStringList parts{url.host()};
    for (const QString& part : url.path().split(u'/'))
        if (!part.isEmpty())
            parts.append(part);
    const QString joined = parts.join(u'/').toLower();
    for (const CommandRow& row : commandRows::table)
        for (const std::string_view word : row.urlWords) {
            if (word.empty())
                continue;
            const QString text = QString::fromLatin1(word.data(), qsizetype(word.size()));
            // Rows of capture words also match under a capture/ prefix. The first match in table
            // order wins.
            if (joined == text || (row.isCaptureWord && joined == u"capture/"_s + text))
                return AppCommand(row.kind);
        }
    return std::nullopt;
}

std::optional<AppCommand> command(const QString& text)
{
    if (text.isEmpty() || text.size() > maximumLength)
        return std::nullopt;
    for (const QChar c : text)
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return std::nullopt;
    return command(QUrl(text, QUrl::StrictMode));
}

bool needsConfirmation(const AppCommand& command) { return row(command.kind).confirmedFromURL; }

bool Gate::admit(Clock::time_point now)
{
    // Refused times do not move the window. Admitted at 0 ms, refused at 500, admitted at 1000. A
    // time earlier than the last admitted one is let through and becomes the new last.
    if (m_last && now >= *m_last && now - *m_last < interval)
        return false;
    m_last = now;
    return true;
}

} // namespace vorlix::URLCommands
