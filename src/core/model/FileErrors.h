#pragma once
// Why a file or folder could not be written, created or removed, in the words the program
// shows a person: the causes they can act on (a folder that is not there, no permission, a
// full or read-only disk) in Italian, any other in the system's own text. Every alert that
// tells of a failed file operation takes its reason from here.

#include <QString>

#include <optional>

namespace vorlix::FileErrors {

// The reason for a system error number (an errno value), as words that follow a colon:
// "la cartella non esiste".
QString reason(int systemError);

// The same for what Qt said of a failed file operation (QFileDevice::errorString(),
// qt_error_string()). Qt words a system error always the same way, which is how its cause is
// known here; a text of Qt's own is kept.
QString reason(const QString& qtErrorText);

// Makes the folder at `path` with the folders above it, as QDir::mkpath does; an existing
// folder is fine. The reason when it cannot.
std::optional<QString> makeFolder(const QString& path);

// The reason as a sentence of its own: its first letter raised, ending with a full stop.
QString sentence(const QString& reason);

} // namespace vorlix::FileErrors
