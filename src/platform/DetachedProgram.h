#pragma once
// Starting a program of the desktop's that is handed something (a file to open, a mail to
// write) and then runs on its own, in a session of its own, its input from /dev/null.
//
// Qt's QProcess::startDetached copies the whole program to start another (fork): with the
// gigabytes of a large picture in memory that holds the calling thread for a fifth of a
// second and more. Here the program is started without the copy, and its end is waited for
// by a thread of its own, so that it never lingers as a zombie. Any thread.

#include <QString>
#include <QStringList>

namespace vorlix {

// Whether `program` (a path, or a name looked for in PATH) started with `arguments`.
bool startDetachedProgram(const QString& program, const QStringList& arguments);

} // namespace vorlix
