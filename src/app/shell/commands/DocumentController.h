#pragma once
// Routes every file the program is asked to open, from the command line, from a later
// start, from the recent projects or from "Apri progetto…": a project package opens as a
// project (and goes to the top of the recent projects), an image file becomes a new
// one-image document, and anything else is refused. A file handed over is only ever read
// as a document: nothing is run, and nothing is passed on to other programs.
// The files of one batch that cannot be opened, whatever the reason, are named together in
// one alert once the others are open. A batch opens one file at a time, each after the
// first on a later turn of the event loop, once the windows the one before it opened have
// shown (a second at most): every file may open a window, and many handed over at once
// would otherwise hold the interface for seconds, as would painting the many windows a
// busy window manager shows together.

#include "app/support/OpenFailures.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorlix {

class CommandCenter;
struct CommandAlert;

class DocumentController {
public:
    enum class Kind { project, image, other };

    using Failure = OpenFailure;

    // Opening through `commands`: projects in an editor window each, images as new
    // documents.
    explicit DocumentController(CommandCenter& commands) : m_commands(commands), m_life(std::make_unique<QObject>()) {}

    // A project: the project extension in any case, a package's "document.json" or a
    // folder holding one; an image: an extension of an image type. Files are told apart
    // by their names only, never by running or sniffing them.
    static Kind kind(const QString& path);

    // Opens the file as its kind says; else why it could not. A large file is read on the
    // work pool meanwhile.
    QCoro::Task<std::optional<QString>> open(QString path) const;
    // Opens the file, or says in an alert why it could not.
    QCoro::Task<void> openDocument(QString path) const;
    // Command URLs ("vorlix:...") go to the command centre; everything else is a file.
    QCoro::Task<void> openURLsOrFiles(QStringList arguments) const;
    // What opens one file: nothing, or why it could not be opened.
    using OpenOne = std::function<QCoro::Task<std::optional<QString>>(const QString&)>;
    // Each of `paths` through `openOne`, the next once the one before has opened.
    QCoro::Task<void> openEach(QStringList paths, OpenOne openOne) const;

    // The alert about files that could not be opened (OpenFailures::alert), with its "OK".
    static CommandAlert failureAlert(const std::vector<Failure>& failures);

private:
    QCoro::Task<std::optional<QString>> openURLOrFile(QString argument) const;

    CommandCenter& m_commands;
    // Gone with the controller: a batch still opening stops.
    std::unique_ptr<QObject> m_life;
};

} // namespace vorlix
