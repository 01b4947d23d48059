/*
 * The user's saves and the question before closing. save and confirmClose each first check
 * waitsForSave, and while a save is running they re-run themselves once it has ended. save writes
 * to the known package or asks choosePath for a path. saveTo reports any error and passes the
 * outcome to `done`. confirmClose maps its three buttons to a save, a close or staying open.
 * QPointer guards drop each callback whose document has gone.
 */
#include "app/editor/document/DocumentSaving.h"
#include "app/support/EditorSettings.h"

#include "app/editor/document/ProjectDocument.h"
#include "app/support/Alerts.h"

#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace vorlix::DocumentSaving {

using namespace Qt::StringLiterals;

namespace {

void showSaveError(const QString& error, QWidget* window)
{
    auto* box = new QMessageBox(QMessageBox::Warning, u"Salvataggio non riuscito"_s, error);
    box->addButton(u"OK"_s, QMessageBox::AcceptRole);
    Alerts::present(box, window, {});
}

void saveTo(ProjectDocument& document, const QString& path, QWidget* window, const Completion& done)
{
    // The window is held weakly: if it has gone, the error alert gets a null window.
    document.saveAs(path, [window = QPointer<QWidget>(window), done](const std::optional<QString>& error) {
        if (error)
            showSaveError(*error, window);
        // True only when the write reported no error.
        done(!error);
    });
}

// Whether a save of the document is under way: `again` then runs with the document once it
// has ended, unless the document has gone.
bool waitsForSave(ProjectDocument& document, std::function<void(ProjectDocument&)> again)
{
    // With no save running, the caller goes on at once.
    if (!document.isSaving())
        return false;
    // If the document is destroyed before the save ends, `again` is skipped and the caller's
    // completion is never called.
    document.whenSaved([guard = QPointer(&document), again = std::move(again)] {
        if (guard)
            again(*guard);
    });
    return true;
}

} // namespace

void save(ProjectDocument& document, QWidget* window, const PathChooser& choosePath, bool asNew, Completion done)
{
    // Once a save under way has ended, a new project has the file it was saved to.
    if (waitsForSave(document, [window = QPointer<QWidget>(window), choosePath, asNew, done](ProjectDocument& again) {
            save(again, window, choosePath, asNew, done);
        }))
        return;
    // A document with a package is written back to it unless `asNew` asks for a new path.
    if (document.filePath() && !asNew) {
        saveTo(document, *document.filePath(), window, done);
        return;
    }
    QPointer<ProjectDocument> guard = &document;
    QPointer<QWidget> windowGuard = window;
    choosePath(document, [guard, windowGuard, done = std::move(done)](std::optional<QString> path) {
        // If the document is gone once the path is chosen, `done` is not called at all.
        if (!guard)
            return;
        if (!path) {
            done(false);
            return;
        }
        saveTo(*guard, *path, windowGuard, done);
    });
}

void confirmClose(ProjectDocument& document, QWidget* window, PathChooser choosePath, Completion done)
{
    // Once a save under way has written the document, nothing is left to ask.
    if (waitsForSave(document, [window = QPointer<QWidget>(window), choosePath, done](ProjectDocument& again) {
            confirmClose(again, window, choosePath, done);
        }))
        return;
    // Nothing to ask, so the document may close, and unsaved changes are dropped.
    if (!document.isEdited() || !document.settings().get(setting::askToSaveOnClose)) {
        done(true);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, u"Salvataggio progetto"_s, u"Salvataggio progetto"_s);
    box->setInformativeText(u"Salvando il progetto, i componenti salvati restano modificabili."_s);
    box->addButton(u"Salva…"_s, QMessageBox::AcceptRole);
    box->addButton(u"Non salvare"_s, QMessageBox::DestructiveRole)->setShortcut(QKeySequence(u"Ctrl+D"_s));
    box->addButton(u"Annulla"_s, QMessageBox::RejectRole);

    QPointer<ProjectDocument> guard = &document;
    QPointer<QWidget> windowGuard = window;
    Alerts::present(box, window,
                    [guard, windowGuard, choosePath = std::move(choosePath), done = std::move(done)](int answer) {
                        if (!guard)
                            return;
                        // The buttons were added as "Salva…", "Non salvare", "Annulla". An answer
                        // of 0 saves, 1 closes, and any other value keeps the document open.
                        switch (answer) {
                        case 0:
                            // The save's result is passed on as the close answer, so a failed or
                            // cancelled save keeps the document open.
                            save(*guard, windowGuard, choosePath, false, done);
                            return;
                        case 1:
                            done(true);
                            return;
                        default:
                            done(false);
                            return;
                        }
                    });
}

} // namespace vorlix::DocumentSaving
