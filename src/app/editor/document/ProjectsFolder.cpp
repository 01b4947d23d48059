/*
 * Picks, makes and remembers the folder where projects are saved, and chooses the save path of a
 * project. savePanel wraps choosePackagePath with the document's display name. choosePackagePath
 * goes straight to the save dialog when the remembered bookmark resolves as usable; otherwise it
 * first runs create, whose folder dialog hands the picked place to adopt, which makes the
 * application-named folder and stores it in the settings bookmark. Each dialog is non-native,
 * opened modally through Alerts, and reports through an onAnswer callback. Windows are held
 * through QPointer across these asynchronous steps.
 */
#include "app/editor/document/ProjectsFolder.h"

#include "app/editor/document/ProjectDocument.h"
#include "app/support/Alerts.h"
#include "app/support/AppConfig.h"
#include "app/support/Settings.h"
#include "core/model/FileErrors.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>

namespace vorlix::ProjectsFolder {

using namespace Qt::StringLiterals;

namespace {

// Where the dialogs that choose the projects folder open: Documents, or the home folder
// where there is none (a dialog opened on a folder that is not there offers its name, which
// cannot be chosen).
QString startingFolder()
{
    const QString documents = AppConfig::userDocumentsDirectory();
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// The text shown under the creation dialog. It names Documents only when the dialog starts there,
// because folderFor puts the folder inside whatever place is picked.
QString creationMessage(const QString& folder)
{
    const QString name = AppConfig::name();
    const QString where =
        folder == AppConfig::userDocumentsDirectory() ? u"dentro Documenti"_s : u"dentro la cartella che scegli qui"_s;
    return name + u" salva i progetti nella cartella «"_s + name + u"» "_s + where +
           u". Clicca «Crea qui» per crearla (serve una volta sola)."_s;
}

// The non-native dialog, so the starting folder and new folders work the same everywhere.
QFileDialog* folderDialog(const QString& title, const QString& directory)
{
    auto* dialog = new QFileDialog(nullptr, title, directory);
    // Non-native on every platform, so that both the layout cast in create and the starting folder
    // behave alike.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    return dialog;
}

// Calls `done` with the chosen path once the dialog is answered; not when it is deleted
// unanswered (its window went first).
void onAnswer(QFileDialog* dialog, std::function<void(std::optional<QString>)> done)
{
    // The dialog is also the connection's context, so the slot goes away with the dialog and
    // `done` is never called after it is deleted.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList chosen = dialog->selectedFiles();
        // An accepted dialog with no selection counts as a cancel.
        done(result == QDialog::Accepted && !chosen.isEmpty() ? std::optional(chosen.first()) : std::nullopt);
    });
}

// Cleans the path and appends the project extension unless it is already there. With extension x,
// "/p/./Demo" becomes "/p/Demo.x" and "/p/Demo.x" stays as it is.
QString withProjectExtension(const QString& path)
{
    const QString suffix = u'.' + AppConfig::projectExtension();
    QString cleaned = QDir::cleanPath(path);
    // setDefaultSuffix adds nothing to a name that has another suffix, so "Demo.png" arrives here
    // unchanged and leaves as "Demo.png.x".
    return cleaned.endsWith(suffix) ? cleaned : cleaned + suffix;
}

void showSavePanel(QWidget* window, Settings& settings, const QString& name, DocumentSaving::PathCompletion done)
{
    const BookmarkedFolder::Resolution projects = settings.projectsBookmark().resolve();
    // The bookmark is resolved again here, because create may have just set it.
    const QString start =
        projects.kind == BookmarkedFolder::Resolution::Kind::usable ? projects.path : startingFolder();
    QFileDialog* dialog = folderDialog(u"Salva progetto"_s, start);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(AppConfig::projectExtension());
    dialog->setNameFilter(u"Progetti (*."_s + AppConfig::projectExtension() + u')');
    // Preselects the display name with the extension, so accepting at once saves under that name.
    dialog->selectFile(name + u'.' + AppConfig::projectExtension());
    onAnswer(dialog, [done = std::move(done)](std::optional<QString> path) {
        done(path ? std::optional(withProjectExtension(*path)) : std::nullopt);
    });
    Alerts::openModal(dialog, window);
}

} // namespace

// Example with appName "App": "/home/u/Documents/" is cleaned to "/home/u/Documents", whose name
// is not "App", so the result is "/home/u/Documents/App". A pick of "/home/u/App" comes back
// unchanged, which avoids "App/App".
QString folderFor(const QString& chosen, const QString& appName)
{
    const QString cleaned = QDir::cleanPath(chosen);
    if (QFileInfo(cleaned).fileName() == appName)
        return cleaned;
    return QDir(cleaned).filePath(appName);
}

Outcome adopt(const QString& chosen, Settings& settings)
{
    // A relative pick is made absolute before folderFor cleans it.
    const QString folder = folderFor(QFileInfo(chosen).absoluteFilePath(), AppConfig::name());
    // makeFolder yields a reason only on failure. The bookmark is set only after the folder
    // exists, so a failure leaves the remembered folder as it was.
    if (const std::optional<QString> why = FileErrors::makeFolder(folder))
        return {{}, u"Impossibile creare la cartella «%1»: %2."_s.arg(folder, *why)};
    if (!settings.projectsBookmark().set(folder))
        return {{}, u"Impossibile ricordare la cartella «%1»."_s.arg(folder)};
    return {folder, {}};
}

void create(QWidget* window, Settings& settings, std::function<void(std::optional<QString>)> done)
{
    // The same start is given to creationMessage, so the wording matches where the dialog opens.
    const QString start = startingFolder();
    QFileDialog* dialog = folderDialog(AppConfig::name(), start);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, u"Crea qui"_s);
    // Without a grid layout the dialog simply has no explanatory text.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
        auto* message = new QLabel(creationMessage(start));
        message->setWordWrap(true);
        // Adds a new bottom row spanning every column.
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
    QPointer<QWidget> windowGuard = window;
    // settings is captured by reference, so it must outlive the dialog.
    onAnswer(dialog, [&settings, windowGuard, done = std::move(done)](std::optional<QString> chosen) {
        if (!chosen) {
            done(std::nullopt);
            return;
        }
        const Outcome outcome = adopt(*chosen, settings);
        // An empty error means both steps succeeded.
        if (outcome.error.isEmpty()) {
            done(outcome.folder);
            return;
        }
        auto* box = new QMessageBox(QMessageBox::Warning, AppConfig::name(), outcome.error);
        box->addButton(u"OK"_s, QMessageBox::AcceptRole);
        // The caller hears of the failure only after the alert is dismissed, and then as a cancel.
        Alerts::present(box, windowGuard, [done](int) { done(std::nullopt); });
    });
    Alerts::openModal(dialog, window);
}

void choosePackagePath(QWidget* window, Settings& settings, const QString& name, DocumentSaving::PathCompletion done)
{
    // A usable bookmark skips the creation step.
    if (settings.projectsBookmark().resolve().kind == BookmarkedFolder::Resolution::Kind::usable) {
        showSavePanel(window, settings, name, std::move(done));
        return;
    }
    QPointer<QWidget> windowGuard = window;
    // The save dialog follows whatever create reports, a cancel or failure included. It then
    // starts in Documents or the home folder.
    create(window, settings, [windowGuard, &settings, name, done = std::move(done)](std::optional<QString>) {
        showSavePanel(windowGuard, settings, name, done);
    });
}

DocumentSaving::PathChooser savePanel(QWidget* window, Settings& settings)
{
    // Guarded because the chooser may run after the window is gone.
    QPointer<QWidget> windowGuard = window;
    return [windowGuard, &settings](ProjectDocument& document, DocumentSaving::PathCompletion done) {
        choosePackagePath(windowGuard, settings, document.displayName(), std::move(done));
    };
}

} // namespace vorlix::ProjectsFolder
