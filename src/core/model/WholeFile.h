#pragma once
// Writing a file so that it holds every byte it was given or keeps what it held. Every file
// the program writes is written through here, its failure worded as FileErrors::reason
// words it.
//
// Qt alone does not do this: a QFile or QSaveFile opened buffered (Qt's default) takes the
// bytes into its buffer and tells of their failed write (a full disk) only when it flushes;
// QSaveFile::commit() of Qt 6.4 ignores that failure in its own last flush (all of a file
// under Qt's 16 KiB buffer) and puts the empty or cut-short file in the place of the one
// before, reporting success; and a write through Qt cut short by a full disk after its first
// bytes reports no error at all.

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vorlix::WholeFile {

// Writes every byte of `data` through the open descriptor `fd`, going on after a write the
// system cut short: 0 once all are written, else the system's error number (ENOSPC for a
// full disk).
int writeAll(int fd, QByteArrayView data);

// Puts `data` in the file at `path` (the target of a link there) in one step: a new file
// beside it takes every byte and is synced to the disk, and only then takes the name, with
// the old file's permissions. Until then, and whenever it fails, the file at `path` stays as
// it was (or absent) and no new file is left. Nothing on success, else why it failed.
std::optional<QString> replace(const QString& path, QByteArrayView data);

} // namespace vorlix::WholeFile
