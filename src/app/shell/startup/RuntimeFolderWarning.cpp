/*
 * Swaps Qt's repeated English warning about a missing XDG_RUNTIME_DIR for one line of its own,
 * through a message handler installed over Qt's. The handler matches the warning's exact wording
 * and pulls the folder out of it. Every other message goes on to the handler it replaced.
 */
#include "app/shell/startup/RuntimeFolderWarning.h"

#include <QRegularExpression>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <utility>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

QtMessageHandler qtHandler = nullptr;
bool said = false;

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static const QRegularExpression fallback(u"^QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '(.*)'$"_s);
    if (type == QtWarningMsg)
        if (const QRegularExpressionMatch match = fallback.match(message); match.hasMatch()) {
            // `said` turns true at the first match, so later matches are dropped silently.
            if (!std::exchange(said, true))
                std::fprintf(stderr, "vorlix: XDG_RUNTIME_DIR non è impostata: i file di questa sessione vanno in %s\n",
                             qPrintable(match.captured(1)));
            return;
        }
    if (qtHandler)
        qtHandler(type, context, message);
}

} // namespace

void sayRuntimeFolderFallbackOnce()
{
    // Without this guard, a second call would install `handle` over itself, and it would then
    // forward every message to itself without end.
    if (!qtHandler)
        qtHandler = qInstallMessageHandler(handle);
}

} // namespace vorlix
