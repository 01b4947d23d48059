// The command centre's documents and alerts: shot documents, projects, image files and
// clipboard pictures opened as documents, and the alerts about the shots folder and the
// screen permission.

#include "app/shell/commands/CommandCenter.h"

#include "app/editor/document/PastedImage.h"
#include "app/editor/document/PictureFile.h"
#include "app/editor/document/ProjectDocument.h"
#include "app/shell/commands/RecentProjects.h"
#include "app/shell/commands/ShotDocument.h"
#include "app/support/AppConfig.h"
#include "app/support/Beeper.h"
#include "app/support/CaptureSettings.h"
#include "app/support/OpenFailures.h"
#include "app/support/Settings.h"
#include "core/imaging/ImageCoding.h"

#include <QCoro/QCoroFuture>

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace vorlix {

// ShotDocument::make returns null when the shot's PNG cannot be read; the alert is shown here, so
// callers only need to test for null and show nothing.
std::unique_ptr<ProjectDocument> CommandCenter::makeDocument(const CapturedShot& shot, const QDateTime& date)
{
    std::unique_ptr<ProjectDocument> document = ShotDocument::make(shot, date, m_settings);
    if (!document)
        showError(OpenFailures::unreadablePictureMessage);
    return document;
}

// Whether the panel was added is whatever ShotDocument::add reports; nothing is shown here on
// failure.
bool CommandCenter::add(const CapturedShot& shot, ProjectDocument& document)
{
    return ShotDocument::add(shot, document);
}

// The path is taken by value because the coroutine outlives the caller's argument. A success
// returns nullopt after the editor is shown, and a failure returns the reason for the caller's
// alert.
QCoro::Task<std::optional<QString>> CommandCenter::openProject(QString path)
{
    // The pointer empties when the centre is destroyed during the read, so the code after the
    // await never touches `this` then.
    const QPointer<QObject> life = m_life.get();
    const QFuture<ProjectDocument::ReadPackage> reading = ProjectDocument::readSoon(path);
    ProjectDocument::ReadPackage read = co_await reading;
    // A centre gone mid-read reports no failure: nullopt, as on success.
    if (!life)
        co_return std::nullopt;
    // The read package becomes either a document or a reason string, never both.
    std::variant<std::unique_ptr<ProjectDocument>, QString> opened = ProjectDocument::open(std::move(read), m_settings);
    if (auto* document = std::get_if<std::unique_ptr<ProjectDocument>>(&opened)) {
        // Only a project that actually opened is noted in the recent list, and before the editor
        // takes ownership of the document.
        RecentProjects::note(m_settings, path);
        m_host.showEditor(std::move(*document));
        co_return std::nullopt;
    }
    co_return std::get<QString>(std::move(opened));
}

QCoro::Task<std::optional<QString>> CommandCenter::openImage(QString path)
{
    const QPointer<QObject> life = m_life.get();
    const QFuture<std::variant<ImageCoding::AdmittedPicture, QString>> reading = PictureFile::readSoon(path);
    std::variant<ImageCoding::AdmittedPicture, QString> read = co_await reading;
    if (!life)
        co_return std::nullopt;
    // A read that did not admit a picture carries the reason in the variant's other member,
    // returned as is.
    const auto* picture = std::get_if<ImageCoding::AdmittedPicture>(&read);
    if (!picture)
        co_return std::get<QString>(std::move(read));
    const QFileInfo info(path);
    ShotDocument::Details details;
    // The suffix is lowercased, so "Shot.PNG" gives "png".
    details.fileExtension = info.suffix().toLower();
    details.pixelsPerPoint = ShotDocument::pixelsPerPointOf(picture->data());
    // Where the file system keeps no birth time, the document is dated now, in UTC.
    details.createdAt = info.birthTime().isValid() ? info.birthTime() : QDateTime::currentDateTimeUtc();
    std::unique_ptr<ProjectDocument> document = ShotDocument::make(*picture, details, m_settings);
    // This is returned as a reason for the caller's alert rather than shown here, unlike
    // makeDocument.
    if (!document)
        co_return OpenFailures::notAPictureReason;
    open(std::move(document));
    co_return std::nullopt;
}

void CommandCenter::openImageFile()
{
    // The app is brought forward as a regular application before the file chooser appears.
    m_host.showAsRegularApp();
    openImages(m_host.chooseImageFiles());
}

void CommandCenter::openImages(const QStringList& paths)
{
    // Each path gets its own openImage task; openEach drives them and gathers the reasons into one
    // alert.
    m_documents.openEach(paths, [this](const QString& path) { return openImage(path); });
}

// The task is started and not awaited; openPasted guards itself with the life pointer.
void CommandCenter::openImageFromClipboard() { openPasted(); }

QCoro::Task<void> CommandCenter::openPasted()
{
    QPointer<QObject> life = m_life.get();
    // Two awaits: first for the clipboard's offer, then for its contents read into a Pasted value;
    // either may finish after the centre is gone.
    const std::optional<Pasted> pasted = co_await readPasted(co_await m_clipboard.offer());
    if (!life)
        co_return;
    // Image files copied in a file manager open as the files themselves, as "Apri file…"
    // opens them.
    if (const auto* files = pasted ? std::get_if<PastedFiles>(&*pasted) : nullptr) {
        openImages(files->paths);
        co_return;
    }
    // Neither files nor a picture on the clipboard gives only a beep.
    if (!pasted) {
        Beeper::beep();
        co_return;
    }
    // A refused picture becomes a one-button alert built from the failure texts for its reason.
    const auto refuse = [this](const RefusedPicture& refused) {
        const OpenFailures::Alert texts = OpenFailures::alert(refused.why);
        alert({texts.message, texts.informativeText, {u"OK"_s}, texts.details});
    };
    if (const auto* refused = std::get_if<RefusedPicture>(&*pasted)) {
        refuse(*refused);
        co_return;
    }
    const PastedImage& image = std::get<PastedImage>(*pasted);
    // Even an image the clipboard did yield can still be refused when it is admitted as PNG.
    const std::variant<ImageCoding::AdmittedPicture, RefusedPicture> png = image.admittedPng();
    if (const auto* refused = std::get_if<RefusedPicture>(&png)) {
        refuse(*refused);
        co_return;
    }
    ShotDocument::Details details;
    details.pixelsPerPoint = image.pixelsPerPoint;
    details.createdAt = QDateTime::currentDateTimeUtc();
    std::unique_ptr<ProjectDocument> document =
        ShotDocument::make(std::get<ImageCoding::AdmittedPicture>(png), details, m_settings, image.image);
    // No caller receives a reason here, so the failure is shown directly.
    if (!document) {
        showError(OpenFailures::unreadablePictureMessage);
        co_return;
    }
    open(std::move(document));
}

void CommandCenter::showFolderProblem(const QString& title, const QString& text)
{
    QPointer<QObject> life = m_life.get();
    // The second button, index 1, opens the settings; the life check covers an answer that comes
    // after the centre is destroyed.
    alert({title, text, {u"OK"_s, u"Apri Impostazioni"_s}}, [this, life](int button) {
        if (life && button == 1)
            m_host.showSettings();
    });
}

void CommandCenter::showPermissionAlert()
{
    // Only the desktop portal refuses captures, and it asks the user itself: there is no
    // settings page of its own to open.
    const QString name = AppConfig::name();
    alert({name + u" non ha il permesso di catturare lo schermo"_s,
           u"Il desktop ha rifiutato la richiesta. Riprova e, quando il desktop lo chiede, consenti a "_s + name +
               u" di catturare lo schermo. Se non lo chiede più, concedi il permesso per le schermate nelle "
               u"impostazioni delle applicazioni del desktop."_s});
}

} // namespace vorlix
