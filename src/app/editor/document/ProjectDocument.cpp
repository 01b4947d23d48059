/*
 * Ties one open project to disk and to the pictures made of it. Reading goes through
 * `readPackage`, which resolves the folder, reads the package and removes leftover staging, and
 * `take` then swaps model, images and path in at once. Saving copies the present model and the
 * image tables onto the work pool and reports back through `saved`, which clears `m_saving` and
 * then replays the closures queued in `m_whenSaved` in order. Adding pictures always goes through
 * `addImage`, so files, pastes and drops all store the bytes and add one panel the same way.
 */
#include "app/editor/document/ProjectDocument.h"
#include "app/support/ExportSettings.h"

#include "app/editor/document/DocumentPrinting.h"
#include "app/editor/document/PageFormatDialog.h"
#include "app/editor/document/PastedImage.h"
#include "app/editor/document/PictureFile.h"
#include "app/support/Alerts.h"
#include "app/support/Beeper.h"
#include "app/support/OpenFailures.h"
#include "app/support/Pasteboard.h"

#include "core/document/PanelComposition.h"
#include "core/formats/PackageStaging.h"
#include "core/formats/PhotoOrientation.h"
#include "core/formats/ProjectPackage.h"
#include "core/formats/ProjectPackageReader.h"
#include "core/formats/ProjectPackageWriter.h"
#include "core/imaging/Exporter.h"
#include "core/imaging/ImageCoding.h"
#include "core/imaging/PngEncoder.h"
#include "core/imaging/WorkPool.h"

#include <QCoro/QCoroFuture>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QUuid>

#include <cmath>
#include <utility>

namespace vorlix {

using namespace Qt::StringLiterals;

namespace {

// A damaged "document.json" (or any other failure of the reader) in words for the user.
const QString unreadableDocument = u"Il progetto è danneggiato: il documento non è leggibile."_s;
const QString noPath = u"Impossibile salvare il progetto: manca il percorso del file."_s;

// The package folder named by `path`: the folder itself, or the folder of its document.
QString packageFolder(const QString& path)
{
    // Only an existing file named as the package's document stands for its folder; anything else,
    // including a folder of that name, is taken as the package folder itself.
    const QFileInfo info(path);
    if (info.fileName() == QLatin1StringView(ProjectPackage::documentFileName.data()) && info.isFile())
        return info.absolutePath();
    return QDir::cleanPath(info.absoluteFilePath());
}

} // namespace

// The editor's modified flag is forwarded as `editedChanged`, so the signal follows both edits and
// saves that move the clean point.
ProjectDocument::ProjectDocument(Settings& settings, QObject* parent)
    : QObject(parent), createdAt(QDateTime::currentDateTime()), m_settings(settings), m_editor(emptyModel())
{
    m_editor.onModifiedChange = [this](bool modified) { emit editedChanged(modified); };
}

ProjectDocument::~ProjectDocument() = default;

DocumentModel ProjectDocument::emptyModel()
{
    // Every field is set explicitly, so the empty model does not depend on what DocumentModel
    // defaults to.
    DocumentModel model;
    model.formatVersion = DocumentModel::currentFormatVersion;
    model.background = TransparentBackground{};
    model.padding = 0;
    model.layout = PanelLayout{PanelLayout::Mode::vertical, 24};
    model.numberingStart = 1;
    model.showsStepNumbers = false;
    model.panelShadow = false;
    model.panelCornerRadius = 0;
    model.cutMark = CutMark::lightning;
    return model;
}

// ---- Reading and saving ------------------------------------------------------------------

std::variant<std::unique_ptr<ProjectDocument>, QString> ProjectDocument::open(const QString& path, Settings& settings)
{
    return open(readPackage(path), settings);
}

std::variant<std::unique_ptr<ProjectDocument>, QString> ProjectDocument::open(ReadPackage read, Settings& settings)
{
    // A read error passes through unchanged, and no document is made for it.
    if (auto* error = std::get_if<QString>(&read))
        return std::move(*error);
    auto document = std::make_unique<ProjectDocument>(settings);
    document->take(std::get<Package>(std::move(read)));
    return document;
}

ProjectDocument::ReadPackage ProjectDocument::readPackage(const QString& path)
{
    const QString folder = packageFolder(path);
    ProjectPackage::Project project;
    // The reader's own errors keep their wording; any other exception becomes the single
    // damaged-document text.
    try {
        project = ProjectPackage::read(folder);
    } catch (const ProjectPackage::ReadError& error) {
        return error.errorDescription();
    } catch (const std::exception&) {
        return unreadableDocument;
    }
    // What saves of this package left when they were cut off goes now.
    ProjectPackage::removeStaleStaging(folder);
    // The folder returned is the resolved package folder, not `path`, so a path naming the
    // document file becomes its folder.
    return Package{folder, std::move(project)};
}

QFuture<ProjectDocument::ReadPackage> ProjectDocument::readSoon(const QString& path)
{
    qint64 bytes = 0;
    // The walk stops as soon as the total passes the limit, so a large package is not walked to
    // its end just to choose the work pool.
    for (QDirIterator files(packageFolder(path), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         files.hasNext() && bytes <= PictureFile::readAtOnceBytes;)
        bytes += files.nextFileInfo().size();
    // For example, three files of 1, 1 and 3 MiB make 5 MiB, which is over 4 MiB, so the read goes
    // to the work pool; a package of 3 MiB in all is read at once.
    if (bytes <= PictureFile::readAtOnceBytes)
        return QtFuture::makeReadyFuture(readPackage(path));
    return onWorkPool([path] { return readPackage(path); });
}

std::optional<QString> ProjectDocument::read(const QString& path)
{
    // Unlike `open`, this keeps the same document object, so its signals and connections stay as
    // they are.
    ReadPackage read = readPackage(path);
    if (auto* error = std::get_if<QString>(&read))
        return std::move(*error);
    take(std::get<Package>(std::move(read)));
    return std::nullopt;
}

void ProjectDocument::take(Package package)
{
    // The images come in before the model, and the path changes only after both, just before
    // `filePathChanged` tells listeners.
    m_images = std::move(package.project.images);
    m_editor.replaceModel([&](DocumentModel& model) { model = std::move(package.project.document); });
    m_filePath = std::move(package.folder);
    emit filePathChanged();
}

void ProjectDocument::saveAs(const QString& path, SaveDone done, PackageFileSystem& fileSystem)
{
    // An empty path would name the working folder, which the save would swap away.
    if (path.trimmed().isEmpty()) {
        done(noPath);
        return;
    }
    // The queued closure calls `saveAs` again, so the same path check and queuing apply once the
    // running save ends.
    if (m_saving) {
        m_whenSaved.push_back([this, path, done = std::move(done), &fileSystem] { saveAs(path, done, fileSystem); });
        return;
    }
    m_saving = true;
    // The folder is normalised here so that `saved` can compare it with `m_filePath` as plain
    // text.
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The save point is taken before the work starts, so edits made while writing do not count as
    // saved.
    const DocumentEditor::SavePoint point = m_editor.savePoint();
    // A copy of the store's tables: its assets' bytes are shared, not copied.
    auto images = std::make_shared<const ImageStore>(m_images);
    // `fileSystem` is held by pointer on the worker, so the object passed must outlive the write.
    onWorkPoolThenHere(
        [model = m_editor.history().present().model(), images, folder, fileSystem = &fileSystem] {
            try {
                ProjectPackage::write(model, *images, folder, *fileSystem);
            } catch (const ProjectPackage::WriteError& error) {
                return std::optional(error.errorDescription());
            } catch (const ProjectPackage::ReadError& error) {
                return std::optional(error.errorDescription());
            }
            return std::optional<QString>();
        },
        [self = QPointer(this), folder, point, done = std::move(done)](const std::optional<QString>& error) {
            if (self)
                self->saved(folder, point, error, done);
        });
}

void ProjectDocument::saved(const QString& folder, DocumentEditor::SavePoint point, const std::optional<QString>& error,
                            const SaveDone& done)
{
    // `m_saving` is cleared before `done`, so `done` itself may start another save at once.
    m_saving = false;
    // The path is adopted only when the write succeeded and the editor accepted the save point.
    if (!error && m_editor.markSaved(point)) {
        if (m_filePath != folder) {
            m_filePath = folder;
            emit filePathChanged();
        }
    }
    done(error);
    // In the order asked; a save among them runs, and those after it wait for it again.
    for (std::function<void()>& then : std::exchange(m_whenSaved, {}))
        whenSaved(std::move(then));
}

void ProjectDocument::whenSaved(std::function<void()> then)
{
    // While a save runs the closure waits in order behind the others.
    if (m_saving)
        m_whenSaved.push_back(std::move(then));
    else
        then();
}

// ---- Names -------------------------------------------------------------------------------

QString ProjectDocument::fileBaseName() const { return QFileInfo(*m_filePath).completeBaseName(); }

QString ProjectDocument::displayName() const
{
    // Once the document has a folder, its name wins over the template.
    if (m_filePath)
        return fileBaseName();
    // The template is rendered from `createdAt` and `sourceAppName`, so a new document keeps the
    // same name until it is saved.
    return m_settings.get(setting::filenameTemplate).render(createdAt, sourceAppName);
}

QString ProjectDocument::imageName() const
{
    if (m_filePath)
        return fileBaseName();
    return m_settings.get(setting::imageFilenameTemplate).render(createdAt, sourceAppName);
}

// ---- Changes -----------------------------------------------------------------------------

void ProjectDocument::applyWindowFrame()
{
    // This changes the model through `replaceModel` rather than `change`, so it is not recorded as
    // a named undo step.
    m_editor.replaceModel([](DocumentModel& model) {
        model.background = TransparentBackground{};
        model.padding = 40;
        model.panelShadow = true;
        model.panelCornerRadius = 12;
    });
}

void ProjectDocument::addImage(const ImageCoding::AdmittedPicture& picture, const QString& fileExtension,
                               std::optional<double> pixelsPerPoint, const QString& actionName, const QImage& decoded)
{
    // The panel's pixel size and orientation always come from the data; only the density may come
    // from the caller.
    const PhotoOrientation::Properties properties = PhotoOrientation::properties(picture);
    // A density that is no positive number would give a panel of no size or of NaN.
    const double density = pixelsPerPoint && std::isfinite(*pixelsPerPoint) && *pixelsPerPoint > 0
                               ? *pixelsPerPoint
                               : properties.pixelsPerPoint;
    // Each picture gets a fresh id, so the same file added twice gives two separate assets.
    const QUuid imageID = QUuid::createUuid();
    // `decoded` is handed to the store with the bytes, so a picture just decoded is not decoded
    // again.
    m_images.add(ImageAsset{picture.data(), fileExtension}, imageID, decoded);
    // A given density of 2 is used as is; 0, a negative value or NaN falls back to the density the
    // data records.
    change(actionName,
           [&](DocumentModel& doc) { addPanel(doc, imageID, properties.pixelSize, density, properties.orientation); });
    emit imageAdded();
}

void ProjectDocument::change(const QString& actionName, const DocumentEditor::Mutation& change)
{
    m_editor.perform(actionName, change);
}

void ProjectDocument::resetHistory() { m_editor.resetHistory(); }

QCoro::Task<bool> ProjectDocument::addImageFiles(QStringList paths, QPointer<QWidget> window)
{
    // The document may go while a file is read, so it is checked after every await.
    const QPointer<ProjectDocument> self(this);
    bool added = false;
    std::vector<OpenFailure> failures;
    // Files are read one after another, so panels are added in the order of `paths`.
    for (const QString& path : paths) {
        const QFuture<std::variant<ImageCoding::AdmittedPicture, QString>> reading = PictureFile::readSoon(path);
        std::variant<ImageCoding::AdmittedPicture, QString> read = co_await reading;
        // Ends without an alert, and reports false even when earlier files were added.
        if (!self)
            co_return false;
        if (const auto* picture = std::get_if<ImageCoding::AdmittedPicture>(&read)) {
            // The extension is lowercased, so "PNG" and "png" are stored alike.
            addImage(*picture, QFileInfo(path).suffix().toLower(), std::nullopt, u"Aggiungi immagine"_s);
            added = true;
        } else {
            failures.push_back({path, std::get<QString>(std::move(read))});
        }
    }
    // All failures are gathered into one alert after the loop, rather than one alert per file.
    if (!failures.empty())
        OpenFailures::show(failures, window);
    co_return added;
}

QCoro::Task<bool> ProjectDocument::addPasted(Pasted pasted, QPointer<QWidget> window)
{
    if (const auto* files = std::get_if<PastedFiles>(&pasted))
        co_return co_await addImageFiles(files->paths, window);
    if (const auto* refused = std::get_if<RefusedPicture>(&pasted)) {
        OpenFailures::show(refused->why, window);
        co_return false;
    }
    const auto& image = std::get<PastedImage>(pasted);
    // A paste can still be refused here, when its picture cannot be encoded or is too large.
    const std::variant<ImageCoding::AdmittedPicture, RefusedPicture> png = image.admittedPng();
    if (const auto* refused = std::get_if<RefusedPicture>(&png)) {
        OpenFailures::show(refused->why, window);
        co_return false;
    }
    // The pasted picture is always stored as PNG, with the density chosen when it was read and its
    // image kept as the decode.
    addImage(std::get<ImageCoding::AdmittedPicture>(png), u"png"_s, image.pixelsPerPoint, u"Aggiungi immagine"_s,
             image.image);
    co_return true;
}

// ---- Pictures ----------------------------------------------------------------------------

ExportOptions ProjectDocument::pictureOptions()
{
    ExportOptions options;
    // Native resolution and no background override give the document at its own size over its own
    // background.
    options.resolution = ExportOptions::Native{};
    options.color = ExportOptions::ColorHandling::sRGB;
    options.format = {ImageType::png};
    options.background = std::nullopt;
    return options;
}

void ProjectDocument::copyImageToPasteboard(Pasteboard::Clipboard& clipboard, QWidget* window)
{
    // Drawn and encoded on a worker thread, reading the images through an access that
    // outlives the document and shares its decodes (a picture the canvas is decoding is
    // not decoded twice); receivers wanting another type get it made of the PNG (see
    // Pasteboard).
    std::optional<Pasteboard::Picture> picture = Pasteboard::drawnPicture(
        model(), std::make_shared<const ImageStore::Access>(m_images.access()), pictureOptions());
    // Beeps when nothing could be drawn, and then the clipboard is left as it was.
    if (!picture) {
        Beeper::beep();
        return;
    }
    clipboard.copy({std::move(picture), {}}, u"Immagine copiata"_s, window);
}

std::optional<QByteArray> ProjectDocument::exportData(const ExportOptions& options) const
{
    return Exporter::exportImage(model(), m_images, options);
}

QFuture<std::optional<QByteArray>> ProjectDocument::pictureSoon() const
{
    // The closure holds a copy of the model and an access to the images, so it does not touch the
    // document while it runs.
    return onWorkPool([model = model(), images = m_images.access()]() -> std::optional<QByteArray> {
        PngBytes sink;
        if (!Exporter::writePng(model, images, pictureOptions(), sink))
            return std::nullopt;
        return std::move(sink.bytes);
    });
}

std::optional<QString> ProjectDocument::print(QPrinter& printer) const
{
    return DocumentPrinting::print(model(), m_images, pictureOptions(), imageName(), printer);
}

QFuture<std::optional<QString>> ProjectDocument::printInBackground(std::shared_ptr<QPrinter> printer) const
{
    return onWorkPool(
        [model = model(), images = m_images.access(), options = pictureOptions(), job = imageName(),
         printer = std::move(printer)] { return DocumentPrinting::print(model, images, options, job, *printer); });
}

void ProjectDocument::showPrintDialog(QWidget* window)
{
    // The printer is shared, so the dialog's connection and the background print can both keep it
    // alive.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    // A page layout kept from the page setup dialog applies; otherwise the printer's own layout
    // stays.
    if (m_pageLayout)
        printer->setPageLayout(*m_pageLayout);
    // The dialog has no parent; `Alerts::openModal` handles showing it over `window`.
    auto* dialog = new QPrintDialog(printer.get());
    // The dialog works on the printer until it goes: its own connection keeps the printer,
    // and the print, drawn on the work pool, keeps it until it is done.
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [document = QPointer<ProjectDocument>(this), printer, window = QPointer<QWidget>(window)] {
                         // The document may go while the dialog is open; then nothing is printed.
                         if (!document)
                             return;
                         // The application object is the context here, so the result is handled on
                         // the interface thread even after the document has gone.
                         document->printInBackground(printer).then(
                             QCoreApplication::instance(), [window](const std::optional<QString>& error) {
                                 if (!error)
                                     return;
                                 // Only a failure is shown; a successful print reports nothing.
                                 auto* box = new QMessageBox(QMessageBox::Warning, u"Stampa non riuscita"_s, *error);
                                 box->addButton(u"OK"_s, QMessageBox::AcceptRole);
                                 Alerts::present(box, window, {});
                             });
                     });
    Alerts::openModal(dialog, window);
}

void ProjectDocument::showPageLayoutDialog(QWidget* window)
{
    // Without a format of its own the document starts from the system's default printer's.
    auto* dialog = new PageFormatDialog(m_pageLayout ? *m_pageLayout : QPrinter(QPrinter::HighResolution).pageLayout());
    // The layout is kept only when the dialog is accepted and the document still exists, and only
    // later prints of this document use it.
    QObject::connect(dialog, &QDialog::accepted, dialog, [document = QPointer<ProjectDocument>(this), dialog] {
        if (document)
            document->m_pageLayout = dialog->pageLayout();
    });
    Alerts::openModal(dialog, window);
}

} // namespace vorlix
