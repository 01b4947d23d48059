#pragma once
// One open project: the document editor with its undo history, the project's images,
// where the project lives on disk (nothing until it is first saved) and how its pictures
// are named. A new document starts from a valid empty model; a saved one is a project
// package folder. Nothing is ever written unless the user saves: no autosave.
//
// The edited state is the editor's history standing off its saved state, which a save or
// an open sets. Canvas geometry is in points; image sizes in pixels. Main thread only.

#include "app/editor/document/PastedImage.h"
#include "app/editor/document/ShownImages.h"
#include "app/support/Settings.h"

#include "core/formats/ImageStore.h"
#include "core/formats/PackageFileSystem.h"
#include "core/formats/ProjectPackageReader.h"
#include "core/imaging/ImageCoding.h"
#include "core/model/DocumentEditor.h"
#include "core/model/DocumentModel.h"
#include "core/model/ExportOptions.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QPrinter;
class QWidget;

namespace vorlix {

namespace Pasteboard {
class Clipboard;
}

class Canvas;

class ProjectDocument : public QObject {
    Q_OBJECT
public:
    explicit ProjectDocument(Settings& settings, QObject* parent = nullptr);
    ~ProjectDocument() override;

    // The model of a new document: no panels or annotations, transparent, vertical layout.
    static DocumentModel emptyModel();

    // The package at `path` (its folder, or the "document.json" inside it), opened and
    // clean; or the Italian text of why it cannot be read.
    static std::variant<std::unique_ptr<ProjectDocument>, QString> open(const QString& path, Settings& settings);
    // A package read from its folder but not yet a document (its folder and what it
    // holds), or the Italian text of why it cannot be read. Staging folders that cut-off
    // saves left beside the package are removed as it is read.
    struct Package {
        QString folder;
        ProjectPackage::Project project;
    };
    using ReadPackage = std::variant<Package, QString>;
    static ReadPackage readPackage(const QString& path);
    // `readPackage`, done on the work pool for a package whose files together are larger
    // than PictureFile::readAtOnceBytes, whose reading would hold the interface as long.
    static QFuture<ReadPackage> readSoon(const QString& path);
    // The document of a package read, clean; or why it cannot be opened.
    static std::variant<std::unique_ptr<ProjectDocument>, QString> open(ReadPackage read, Settings& settings);
    // Replaces the model, the images and the file path by the package's, and forgets the
    // undo history; staging folders that cut-off saves left beside the package are removed.
    // On failure nothing changes and the Italian reason is returned.
    std::optional<QString> read(const QString& path);

    // The editor, to read: the canvas that shows the document changes it, and `change`
    // adds to it. It is the same object for the document's life.
    const DocumentEditor& editor() const { return m_editor; }
    const DocumentModel& model() const { return m_editor.model(); }
    ImageStore& images() { return m_images; }
    const ImageStore& images() const { return m_images; }
    // The images as a window shows them, never waiting for a decode.
    ShownImages& shownImages() { return m_shownImages; }
    Settings& settings() const { return m_settings; }

    // When the document was made (or the shot taken) and the application it shows; they
    // fill the name templates' {data}, {ora} and {app}.
    QDateTime createdAt;
    std::optional<QString> sourceAppName;

    // The package folder, once saved or opened.
    const std::optional<QString>& filePath() const { return m_filePath; }

    // Changed since the last save (or since it was made or opened).
    bool isEdited() const { return m_editor.isModified(); }

    // The window title: the file name without its extension, or the project name template.
    QString displayName() const;
    // The base name of exported, copied and printed pictures: the file name without its
    // extension, or the image name template.
    QString imageName() const;

    // Writes the package of the document as it is now (as last recorded, a gesture under
    // way left out) at `path`, replacing one there only once the new one is whole: encoded
    // and written on the work pool, with its own copy of what it writes, so that neither
    // the document going nor the program quitting cuts it off. Once written, the state
    // saved becomes the clean point (changes made meanwhile stay unsaved) and `path` the
    // document's file. `done` hears the Italian error, or nothing, on the interface thread;
    // not once the document has gone. A save asked for while another runs starts once it
    // has ended.
    using SaveDone = std::function<void(std::optional<QString> error)>;
    void saveAs(const QString& path, SaveDone done, PackageFileSystem& fileSystem = PackageFileSystem::system());
    bool isSaving() const { return m_saving; }
    // Runs `then` once no save runs: at once when none does.
    void whenSaved(std::function<void()> then);

    // Changes the document as one undo step named `actionName`. A drag or a slider under
    // way is kept as its own step first (the editor's rule); a text being typed goes on.
    void change(const QString& actionName, const DocumentEditor::Mutation& change);
    // The present document becomes where it starts: nothing to undo, nothing to save
    // (a shot, or the shots a document is made of). Before a window shows it.
    void resetHistory();

    // The look of a window shot: transparent, 40 points of padding, shadowed panels with
    // corners of 12. Where the document starts, so it records no undo step (and drops
    // any earlier ones).
    void applyWindowFrame();

    // Adds the admitted picture, stored byte for byte, as a new panel in one undo step
    // named `actionName`, at `pixelsPerPoint` or else the density the data records.
    // `decoded`, when given, is the picture the data was encoded from (a shot's image): it
    // is kept as the decode, so the first paint does not decode the data again.
    void addImage(const ImageCoding::AdmittedPicture& picture, const QString& fileExtension,
                  std::optional<double> pixelsPerPoint, const QString& actionName, const QImage& decoded = {});
    // Adds the picture files at `paths` as they are, each a panel of its own ("Aggiungi
    // immagine"), a large one read on the work pool meanwhile. Those that cannot be read or
    // hold no picture that may come in add nothing and are named in one alert over
    // `window`, as opening them names them. Whether any was added.
    QCoro::Task<bool> addImageFiles(QStringList paths, QPointer<QWidget> window);
    // Adds what a paste or a drop took (`readPasted`): its image files as `addImageFiles`
    // does, else its picture as a PNG panel ("Aggiungi immagine"). Refused image data adds
    // nothing and is told in an alert over `window`. Whether anything was added.
    QCoro::Task<bool> addPasted(Pasted pasted, QPointer<QWidget> window);

    // Puts the document's picture on the clipboard, drawn and encoded while the interface
    // goes on, and shows the notice "Immagine copiata" over `window` once it is made; beeps
    // when there is nothing to copy, or it cannot be made.
    void copyImageToPasteboard(Pasteboard::Clipboard& clipboard, QWidget* window);
    // The document rendered and encoded with the options; nothing on failure.
    std::optional<QByteArray> exportData(const ExportOptions& options) const;
    // The document's picture (`pictureOptions`) as PNG, drawn and encoded band by band on
    // the work pool; nothing on failure.
    QFuture<std::optional<QByteArray>> pictureSoon() const;
    // The whole document at its native density in sRGB over its own background.
    static ExportOptions pictureOptions();

    // Prints the rendered document on `printer`: landscape when the canvas is wider than
    // high, at its size in points or shrunk to fit the page, centred; the job is named
    // `imageName()`. The Italian error when nothing could be printed.
    std::optional<QString> print(QPrinter& printer) const;
    // `print`, drawn on the work pool: the interface goes on meanwhile.
    QFuture<std::optional<QString>> printInBackground(std::shared_ptr<QPrinter> printer) const;
    // Asks for a printer with the print dialog (window-modal on `window`) and prints in the
    // background; a failure is shown in an alert.
    void showPrintDialog(QWidget* window);
    // The page format for printing, asked with PageFormatDialog (window-modal on
    // `window`) and kept for this document's later prints.
    void showPageLayoutDialog(QWidget* window);

signals:
    // The edited state changed.
    void editedChanged(bool edited);
    // The file path, and so the names, changed.
    void filePathChanged();
    // An image was added as a panel: the window fits its zoom to the canvas.
    void imageAdded();

private:
    // The canvas that shows the document takes its editor, writable, to change it.
    friend class Canvas;
    DocumentEditor& writableEditor() { return m_editor; }

    // Takes the package's model, images and folder in place of its own, with no history.
    void take(Package package);
    QString fileBaseName() const;

    void saved(const QString& folder, DocumentEditor::SavePoint point, const std::optional<QString>& error,
               const SaveDone& done);

    Settings& m_settings;
    DocumentEditor m_editor;
    bool m_saving = false;
    std::vector<std::function<void()>> m_whenSaved;
    ImageStore m_images;
    ShownImages m_shownImages{m_images};
    std::optional<QString> m_filePath;
    std::optional<QPageLayout> m_pageLayout;
};

} // namespace vorlix
