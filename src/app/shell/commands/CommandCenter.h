#pragma once
// The one place that gives every AppCommand its effect, whether it came from a menu, a
// hot key or a URL. Every capture is one coroutine on the main thread, `capture`: it awaits
// the capture service, reports a failure in an alert, plans where the shots go
// (CaptureDelivery) and `deliver`s them: into the history, onto the clipboard, then to the
// quick preview, a new editor window, an open document or the text panel. The capture
// service alone guards against overlapping captures.
//
// What lies outside the commands (windows, forms, the preview, pinned images, folders
// and file choosers, alerts) is asked of its CommandHost. Main thread only; the
// application shell makes one for the whole run.
//
// Its parts are in files named after it: CommandCenter.cpp (perform, the captures and
// their delivery, alerts), CommandCenterDocuments.cpp (documents opened, the folder and
// permission alerts), CommandCenterHistory.cpp (the shots' history) and
// CommandCenterHotkeys.cpp (the stored hot keys bound to their commands).

#include "app/capture/CaptureService.h"
#include "app/shell/commands/CaptureDelivery.h"
#include "app/shell/commands/CommandHost.h"
#include "app/shell/commands/DocumentController.h"
#include "app/shell/commands/URLCommands.h"
#include "app/support/AppCommand.h"
#include "core/formats/HistoryStore.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace vorlix {

class HotkeyCenter;
class ProjectDocument;
class Settings;

namespace Pasteboard {
class Clipboard;
}

class CommandCenter {
public:
    static constexpr int defaultFixedWidth = 1280;
    static constexpr int defaultFixedHeight = 720;

    // The shots and texts the commands copy go to `clipboard`, the program's, which outlives
    // the centre as the others do.
    CommandCenter(Settings& settings, CaptureService& capture, Pasteboard::Clipboard& clipboard, CommandHost& host);
    ~CommandCenter();
    CommandCenter(const CommandCenter&) = delete;
    CommandCenter& operator=(const CommandCenter&) = delete;

    Settings& settings() { return m_settings; }
    CaptureService& captureService() { return m_capture; }
    // Where every file the program is asked to open goes.
    const DocumentController& documents() const { return m_documents; }

    // The MIME types image-opening panels accept, in order.
    static const QStringList& openableImageTypes();
    // A name filter for file dialogs made of the openable types' patterns.
    static QString openableImageFilter();

    // Carries the command out, or starts its task, and returns.
    void perform(const AppCommand& command);
    // A command asked for by a URL from another program: refused with a beep when it
    // names no command or comes too soon after the previous one; a capture that takes
    // a picture without the user choosing it is confirmed first.
    void performURL(const QString& text);

    // Captures an area, or windows, and adds the shots as panels of an open document.
    void captureArea(ProjectDocument& document);
    void captureWindows(ProjectDocument& document);

    // ---- Shots and history
    // The store of the current history folder.
    HistoryStore& history();
    // Adds one shot to the history when it is on; a write error is shown with the
    // sentence of what follows (the editor or the quick preview).
    void saveToHistory(const CapturedShot& shot, const QDateTime& date, bool openedInEditor = true);
    // The shot in a new editor window, its file read on the work pool when large.
    QCoro::Task<void> openHistoryEntry(QUuid id);
    // Creates and opens the history folder; when no file manager answers, an alert on
    // `window` (or on none) says so.
    void showHistoryFolder(QWidget* window);
    // A new history folder, or back to the default one; false when it cannot be kept.
    bool setHistoryFolder(const std::optional<QString>& folder);
    void cleanUpHistory(const QDateTime& now = QDateTime::currentDateTimeUtc());
    // Moves the shots kept by earlier versions in `legacyFolder` (by default theirs) into
    // the history, each once; shots that cannot be read stay where they are.
    void migrateLegacyHistory(const QString& legacyFolder);
    void migrateLegacyHistory();
    void showHistoryFolderReset();
    void showShotMissing();

    // ---- Documents, hot keys and alerts
    // The document of a shot taken at `date`; nothing, after an alert, when its PNG is
    // unreadable. The caller shows it.
    std::unique_ptr<ProjectDocument> makeDocument(const CapturedShot& shot, const QDateTime& date);
    // Shots taken at `date` as one new document, clean, in an editor window of its own.
    void openInEditor(const std::vector<CapturedShot>& shots, const QDateTime& date);
    // Adds the shot to an open document as a new panel ("Aggiungi scatto").
    bool add(const CapturedShot& shot, ProjectDocument& document);
    // Opens a project package in an editor window and puts it at the top of the recent
    // projects; else why it cannot be opened, a sentence for the caller's alert. A large
    // package is read on the work pool, a small one at once.
    QCoro::Task<std::optional<QString>> openProject(QString path);
    // Opens an image file as a new document in a new editor window; else why not. A large
    // file is read on the work pool (PictureFile::readSoon), a small one at once.
    QCoro::Task<std::optional<QString>> openImage(QString path);
    // The chosen image files, each in an editor window; one alert names those that fail.
    void openImageFile();
    // Each image file in an editor window, one at a time (DocumentController::openEach);
    // one alert names those that fail.
    void openImages(const QStringList& paths);
    // Opens the clipboard's picture as a new document, or the image files copied in a file
    // manager as `openImages` does; a beep when it holds neither. Another program's data
    // arrives later, while the interface goes on answering.
    void openImageFromClipboard();
    // Registers every stored hot key again; the actions that could not be registered.
    std::set<HotkeyAction> applyHotkeys(HotkeyCenter& hotkeys);
    void showFolderProblem(const QString& title, const QString& text);
    void showPermissionAlert();
    void alert(const CommandAlert& alert, std::function<void(int)> completion = {});

private:
    // What a capture asks the service for.
    using Grab = std::function<QCoro::Task<CaptureListOutcome>(CaptureService&)>;

    // The shots of `grab`, delivered as asked for by `request`; `document` is the one they
    // are for when they are added to a document.
    QCoro::Task<void> capture(CaptureDelivery::Request request, Grab grab, QPointer<ProjectDocument> document = {});
    // A command from a URL that the person confirmed; `front` is the window that was in
    // front as it came, which an active-window capture takes.
    QCoro::Task<void> performConfirmed(AppCommand command, std::optional<WindowInfo> front);
    QCoro::Task<void> deliver(CaptureDelivery delivery, std::vector<CapturedShot> shots,
                              QPointer<ProjectDocument> document);
    QCoro::Task<void> captureFixedTask(CaptureSize size, std::chrono::milliseconds delay);
    QCoro::Task<void> openPasted();
    void captureFixedArea(const CaptureSize& size, std::chrono::milliseconds delay);
    void openCustomFixedForm();
    void showCaptureError(const CaptureError& error);
    void showHistoryWriteError(const QString& reason, bool openedInEditor);
    void showError(const QString& message);
    void open(std::unique_ptr<ProjectDocument> document);
    void historyChanged();
    HistoryEntry entryFor(const CapturedShot& shot, const QDateTime& date) const;

    Settings& m_settings;
    CaptureService& m_capture;
    Pasteboard::Clipboard& m_clipboard;
    CommandHost& m_host;
    DocumentController m_documents{*this};
    std::optional<HistoryStore> m_cachedHistory;
    URLCommands::Gate m_urlGate;
    std::vector<CommandAlert> m_alertsShown; // until answered
    // Gone with the centre: tasks and callbacks that outlive it stop.
    std::unique_ptr<QObject> m_life;
};

} // namespace vorlix
