/*
 * Offers a save dialog with a format choice, PDF or a Markdown folder, and exports the document's
 * guide from it. `show` opens the dialog, and on acceptance `exportGuide` takes a copy of the
 * model and an image access. It then starts `makeGuide` on the work pool and a progress dialog
 * here. A shared `GuideJob` carries progress one way and the stop request the other. The `Outcome`
 * comes back on the interface thread, where `tell` reports it.
 */
#include "app/editor/window/GuideExportDialog.h"

#include "app/editor/document/ProjectDocument.h"
#include "app/support/Alerts.h"
#include "app/support/Beeper.h"
#include "app/support/Files.h"

#include "core/imaging/GuideExporter.h"
#include "core/imaging/WorkPool.h"
#include "core/model/WholeFile.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <memory>
#include <variant>

namespace vorlix {

using namespace Qt::StringLiterals;

namespace {

// The box is heap-allocated and handed to Alerts::present with no parent of its own.
void showAlert(const QString& text, const QString& detail, QWidget* window)
{
    auto* box = new QMessageBox(QMessageBox::Warning, u"Esporta come guida"_s, text);
    box->setInformativeText(detail);
    box->addButton(QMessageBox::Ok);
    Alerts::present(box, window, nullptr);
}

// How long an export runs before its progress shows.
constexpr int progressShownAfter = 400; // ms

// A guide being made, shared by the interface and the thread making it.
class GuideJob {
public:
    // 0–1000, written by the worker's progress callback and read by the progress dialog's timer.
    std::atomic<int> permille{0};

    // From the interface: stops the making, unless the writing has begun.
    void stop()
    {
        // Only a making → stopped transition: once startWriting has moved the stage to writing,
        // this compare-exchange fails and the writing goes on.
        Stage making = Stage::making;
        m_stage.compare_exchange_strong(making, Stage::stopped);
    }
    // From the thread making it, before anything is written: false once stopped.
    bool startWriting()
    {
        // With stop, exactly one of the two leaves the making stage, so a stop and the start of
        // writing never both succeed.
        Stage making = Stage::making;
        return m_stage.compare_exchange_strong(making, Stage::writing);
    }
    // Its result is what the progress callback hands back to the exporter.
    bool isMaking() const { return m_stage == Stage::making; }

private:
    enum class Stage { making, writing, stopped };
    std::atomic<Stage> m_stage{Stage::making};
};

// makeGuide's outcomes as told by tell: Stopped is silent, NothingMade beeps, the two errors show
// alerts, and Written may carry a message about missing pictures.
struct Stopped {};
struct NothingMade {};
struct FileNotWritten {
    QString error;
};
struct FolderNotWritten {
    QString message;
};
struct Written {
    QString missingPictures; // the folder report's message
};
using Outcome = std::variant<Stopped, NothingMade, FileNotWritten, FolderNotWritten, Written>;

// On the work pool: the pictures made, then the guide written, unless stopped first.
Outcome makeGuide(const DocumentModel& model, const ImageProviding& images,
                  const std::vector<GuideExporter::Step>& steps, const QString& title, const QString& path,
                  GuideExportDialog::Format format, GuideJob& job)
{
    // The rows are rendered once, from the model copy and the image access captured when the
    // export started, before the format is chosen.
    const GuideExporter::StepRows rows = GuideExporter::renderedRows(model, images);
    // Captures the job by reference; the worker's lambda holds the shared job for the whole call.
    // For example, done = 0.4273 stores 427.
    const GuideExporter::Progress progress = [&job](double done) {
        job.permille = int(done * 1000);
        return job.isMaking();
    };
    switch (format) {
    case GuideExportDialog::Format::pdf: {
        const std::unique_ptr<ByteSpool> pdf = GuideExporter::pdf(title, steps, rows, progress);
        // Checked after the PDF is built but before anything is written, so a stop during
        // rendering wins even when a PDF came out.
        if (!job.startWriting())
            return Stopped{};
        if (!pdf)
            return NothingMade{};
        // An error string means the file was not written; no value means it was.
        if (std::optional<QString> error = WholeFile::replace(path, [&pdf](int fd) { return pdf->writeTo(fd); }))
            return FileNotWritten{std::move(*error)};
        return Written{};
    }
    case GuideExportDialog::Format::markdown: {
        const auto pictures = GuideExporter::stepPictures(steps, rows, progress);
        // Pictures that could not be made return Stopped without calling startWriting, so nothing
        // is told.
        if (!pictures || !job.startWriting())
            return Stopped{};
        const auto written = GuideExporter::writeFolder(path, title, steps, *pictures);
        // writeFolder yields either a FolderError or a FolderReport; the report's message may be
        // empty.
        if (const auto* error = std::get_if<GuideExporter::FolderError>(&written))
            return FolderNotWritten{error->message};
        return Written{std::get<GuideExporter::FolderReport>(written).message()};
    }
    }
    // Reached only for a format value outside the enum.
    return NothingMade{};
}

// Tells the outcome on `window`; whether the guide was written.
bool tell(const Outcome& outcome, const QString& path, QWidget* window)
{
    // Each case is checked on its own; the variant holds one alternative, so at most one of them
    // acts.
    if (std::holds_alternative<NothingMade>(outcome))
        Beeper::beep();
    if (const auto* failed = std::get_if<FileNotWritten>(&outcome))
        Files::showWriteError(path, failed->error, window);
    if (const auto* failed = std::get_if<FolderNotWritten>(&outcome))
        showAlert(failed->message, {}, window);
    const auto* written = std::get_if<Written>(&outcome);
    // An empty message means every picture was written, so nothing is shown.
    if (written && !written->missingPictures.isEmpty())
        showAlert(written->missingPictures, {}, window);
    return written != nullptr;
}

// The dialog that shows how far the job has come, after a moment, and stops it.
QProgressDialog* progressDialog(const std::shared_ptr<GuideJob>& job, QWidget* window)
{
    // Parented to the window, so closing the window deletes the dialog too.
    auto* dialog = new QProgressDialog(window);
    dialog->setWindowTitle(u"Esporta come guida"_s);
    dialog->setLabelText(u"Esportazione della guida…"_s);
    dialog->setCancelButtonText(u"Annulla"_s);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumWidth(360); // room for its title
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    // Its own bar, set directly: the dialog's setValue runs the event loop while modal.
    auto* bar = new QProgressBar;
    bar->setRange(0, 1000);
    bar->setValue(0); // at its start, which the dialog's time before showing is counted from
    dialog->setBar(bar);
    dialog->setMinimumDuration(progressShownAfter);
    Alerts::placeWhenShown(dialog);
    // The bar is polled every 100 ms on the interface thread, so the worker only ever touches the
    // atomic, never the widget.
    auto* ticks = new QTimer(dialog);
    QObject::connect(ticks, &QTimer::timeout, bar, [bar, job] { bar->setValue(job->permille); });
    ticks->start(100);
    // Cancel stops the job, and so does the dialog's destruction, which also comes from the window
    // closing or from deleteLater once the export ends (then a no-op).
    QObject::connect(dialog, &QProgressDialog::canceled, dialog, [job] { job->stop(); });
    QObject::connect(dialog, &QObject::destroyed, [job] { job->stop(); });
    return dialog;
}

} // namespace

GuideExportDialog::GuideExportDialog(const ProjectDocument& document, QWidget* parent) : QFileDialog(parent)
{
    // Only Qt's own dialog has the grid layout into which the format row is added.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setWindowTitle(u"Esporta come guida"_s);

    m_format = new QComboBox;
    m_format->addItems({u"PDF"_s, u"Markdown (cartella con le immagini)"_s});
    auto* accessory = new QWidget;
    auto* row = new QHBoxLayout(accessory);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    auto* label = new QLabel(u"Formato:"_s);
    label->setBuddy(m_format);
    row->addWidget(label);
    row->addWidget(m_format);
    row->addStretch();
    if (auto* dialogLayout = qobject_cast<QGridLayout*>(layout()))
        dialogLayout->addWidget(accessory, dialogLayout->rowCount(), 0, 1, -1);

    setDirectory(Files::startFolder());
    // A name without a suffix; formatChanged, called below, adds ".pdf" for the initial PDF
    // choice.
    selectFile(document.imageName() + u" - guida"_s);
    connect(m_format, &QComboBox::currentIndexChanged, this, [this] { formatChanged(); });
    formatChanged();
}

void GuideExportDialog::accept()
{
    // The file dialog enters a folder whose name is typed; a guide's folder is what the
    // name chooses, and one that exists is written into again.
    const auto* nameField = findChild<QLineEdit*>(u"fileNameEdit"_s);
    const QString typed = nameField ? nameField->text().trimmed() : QString();
    const QFileInfo folder(directory(), typed);
    // Only a Markdown export to a typed name that is an existing folder asks first; otherwise
    // QFileDialog::accept runs, which enters a typed folder.
    if (chosenFormat() != Format::markdown || typed.isEmpty() || !folder.isDir()) {
        QFileDialog::accept();
        return;
    }
    auto* question =
        new QMessageBox(QMessageBox::Warning, u"Esporta come guida"_s,
                        u"La cartella «%1» esiste già."_s.arg(folder.fileName()), QMessageBox::NoButton, this);
    question->setInformativeText(
        u"Le immagini dei passaggi e guida.md che contiene vengono sostituiti; gli altri file restano."_s);
    QPushButton* replace = question->addButton(u"Sostituisci"_s, QMessageBox::AcceptRole);
    question->addButton(u"Annulla"_s, QMessageBox::RejectRole);
    question->setDefaultButton(replace);
    // Calls QDialog::accept, skipping QFileDialog::accept, which would navigate into the folder;
    // Annulla leaves the file dialog open.
    connect(question, &QMessageBox::finished, this, [this, question, replace] {
        if (question->clickedButton() == replace)
            QDialog::accept();
    });
    Alerts::openModal(question, this);
}

GuideExportDialog::Format GuideExportDialog::chosenFormat() const
{
    // Index 0 is PDF, matching the order of addItems in the constructor.
    return m_format->currentIndex() == 0 ? Format::pdf : Format::markdown;
}

void GuideExportDialog::formatChanged()
{
    // Only the name is kept. Switching to PDF turns "x - guida" into "x - guida.pdf", and
    // switching to Markdown chops the four characters of ".pdf" back off.
    const QString name = QFileInfo(selectedFiles().value(0)).fileName();
    if (chosenFormat() == Format::pdf) {
        setNameFilter(u"Documento PDF (*.pdf)"_s);
        setDefaultSuffix(u"pdf"_s);
        if (!name.isEmpty() && !name.endsWith(u".pdf"_s, Qt::CaseInsensitive))
            selectFile(name + u".pdf"_s);
    } else {
        setNameFilter(u"Cartella (*)"_s);
        // No default suffix, so a typed folder name is kept exactly as typed.
        setDefaultSuffix({});
        if (name.endsWith(u".pdf"_s, Qt::CaseInsensitive))
            selectFile(name.chopped(4));
    }
}

QProgressDialog* GuideExportDialog::exportGuide(const ProjectDocument& document, const QString& path, Format format,
                                                QWidget* window, std::function<void(bool written)> done)
{
    // The model is held by value, so edits made after this call do not reach the export.
    DocumentModel model = document.model();
    std::vector<GuideExporter::Step> steps = GuideExporter::steps(model);
    // With no steps, no job or dialog is made and done is never called.
    if (steps.empty()) {
        Beeper::beep();
        return nullptr;
    }
    // A folder's whole name is the title; a file's less its extension.
    const QFileInfo chosen(path);
    // For example, a folder "Cattura 12.30.05" keeps its dots in the title, while "Cattura
    // 12.30.05 - guida.pdf" gives "Cattura 12.30.05 - guida".
    QString title = format == Format::markdown ? chosen.fileName() : chosen.completeBaseName();
    // Shared between the worker's lambda and the progress dialog's connections, so it lives as
    // long as either needs it.
    auto job = std::make_shared<GuideJob>();
    // Held weakly, so the finishing lambda can see whether the window took the dialog with it.
    QPointer<QProgressDialog> dialog = progressDialog(job, window);
    // The images through an access that shares the document's decodes and outlives it.
    auto images = std::make_shared<const ImageStore::Access>(document.images().access());
    // The first lambda runs on the work pool; the second receives its Outcome on the interface
    // thread.
    onWorkPoolThenHere(
        [model = std::move(model), images, steps = std::move(steps), title = std::move(title), path, format, job] {
            return makeGuide(model, *images, steps, title, path, format, *job);
        },
        [dialog, path, window = QPointer<QWidget>(window), done = std::move(done)](const Outcome& outcome) {
            // A dialog that is gone means its window went too; nothing is told and done is not
            // called.
            if (!dialog)
                return;
            dialog->deleteLater();
            // The window is still alive here, since the dialog it owns is.
            const bool written = tell(outcome, path, window);
            if (done)
                done(written);
        });
    return dialog;
}

GuideExportDialog* GuideExportDialog::show(const ProjectDocument& document, QWidget* window)
{
    auto* dialog = new GuideExportDialog(document, window);
    QPointer<QWidget> owner(window);
    // The document is captured by reference, so it has to outlive the dialog.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, &document, owner](int result) {
        const QString path = dialog->selectedFiles().value(0);
        // Cancel, an empty path, or a window that has gone: nothing is exported.
        if (result != QDialog::Accepted || path.isEmpty() || !owner)
            return;
        // Called with no done callback, and the progress dialog it returns is not kept.
        exportGuide(document, path, dialog->chosenFormat(), owner);
    });
    Alerts::openModal(dialog, window);
    return dialog;
}

} // namespace vorlix
