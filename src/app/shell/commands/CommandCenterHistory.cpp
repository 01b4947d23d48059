// The history half of the command centre: shots kept in the history folder, its store,
// reopening, clean-up and the move of shots kept by earlier versions.

#include "app/shell/commands/CommandCenter.h"

#include "app/editor/document/PictureFile.h"
#include "app/editor/document/ProjectDocument.h"
#include "app/shell/commands/ShotDocument.h"
#include "app/support/AppConfig.h"
#include "app/support/CaptureSettings.h"
#include "app/support/HistorySettings.h"
#include "app/support/OpenFailures.h"
#include "app/support/Pasteboard.h"
#include "app/support/Settings.h"
#include "core/imaging/ImageCoding.h"

#include <QCoro/QCoroFuture>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// An unopenable file gives nullopt; a successful open returns whatever readAll yields.
std::optional<QByteArray> readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

HistoryStore& CommandCenter::history()
{
    // The store is rebuilt whenever the folder in the settings differs from the cached store's
    // directory. For example, with "/a" cached and the setting now "/b", a new store for "/b"
    // replaces it.
    const QString folder = m_settings.historyFolder();
    if (!m_cachedHistory || m_cachedHistory->directory() != folder)
        m_cachedHistory.emplace(folder, AppConfig::name());
    return *m_cachedHistory;
}

void CommandCenter::historyChanged() { m_host.historyChanged(); }

HistoryEntry CommandCenter::entryFor(const CapturedShot& shot, const QDateTime& date) const
{
    HistoryEntry entry;
    // Each call makes a fresh random id, so the same shot saved twice becomes two entries.
    entry.id = QUuid::createUuid();
    entry.date = date;
    entry.captureKind = shot.kind;
    entry.pixelWidth = shot.image.width();
    entry.pixelHeight = shot.image.height();
    entry.pixelsPerPoint = shot.pixelsPerPoint;
    // The source application's name and bundle ID are each kept only when non-empty; otherwise the
    // entry's fields stay as default-constructed.
    if (shot.sourceApp && !shot.sourceApp->name.isEmpty())
        entry.sourceAppName = shot.sourceApp->name;
    if (shot.sourceApp && !shot.sourceApp->bundleID.isEmpty())
        entry.sourceAppBundleID = shot.sourceApp->bundleID;
    return entry;
}

void CommandCenter::saveToHistory(const CapturedShot& shot, const QDateTime& date, bool openedInEditor)
{
    // With the history off, nothing is written and listeners are not told of any change.
    if (!m_settings.get(setting::historyEnabled))
        return;
    // The shot stays in the preview or the editor whatever becomes of its file, so the file
    // is named at once and reaches the disk afterwards.
    const SyncAfterNaming sync{m_life.get(), [this, openedInEditor](const HistoryError& error) {
                                   showHistoryWriteError(error.message(), openedInEditor);
                               }};
    try {
        // Errors can come two ways: thrown here while the file is named, or later through `sync`
        // once it reaches the disk. Both end in the same alert.
        history().add(shot.pngData, entryFor(shot, date), shot.image, sync);
    } catch (const HistoryError& error) {
        showHistoryWriteError(error.message(), openedInEditor);
        return;
    }
    // Listeners are told only after add returned without throwing.
    historyChanged();
}

void CommandCenter::showHistoryWriteError(const QString& reason, bool openedInEditor)
{
    // The closing sentence tells the user where the shot still is, depending on whether it went to
    // the editor or to the quick preview.
    const QString follows = openedInEditor
                                ? u"Lo scatto resta aperto nell'editor: puoi salvarlo o esportarlo."_s
                                : u"Lo scatto resta nell'anteprima rapida e negli appunti: puoi ancora salvarlo."_s;
    showFolderProblem(u"Non riesco a salvare lo scatto nella cartella degli scatti"_s,
                      u"Cartella: "_s + QDir::toNativeSeparators(history().directory()) + u"\n"_s + reason +
                          u"\n\nControlla che la cartella si possa scrivere, oppure scegline un'altra in "
                          u"Impostazioni ▸ Scatti. "_s +
                          follows);
}

QCoro::Task<void> CommandCenter::openHistoryEntry(QUuid id)
{
    // A copy of the entries is searched, so `found` stays valid across the await below.
    const std::vector<HistoryEntry> entries = history().entries();
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&](const HistoryEntry& entry) { return entry.id == id; });
    // An entry without a file is treated like a vanished one. showShotMissing also refreshes the
    // history menu.
    if (found == entries.end() || !found->fileURL) {
        showShotMissing();
        co_return;
    }
    const QString path = *found->fileURL;
    const QPointer<QObject> life = m_life.get();
    const QFuture<std::variant<ImageCoding::AdmittedPicture, QString>> reading = PictureFile::readSoon(path);
    const std::variant<ImageCoding::AdmittedPicture, QString> read = co_await reading;
    if (!life)
        co_return;
    if (const auto* reason = std::get_if<QString>(&read)) {
        // A file that has disappeared gets the shot-missing alert; any other reason gets the
        // failure alert naming the path.
        if (*reason == OpenFailures::missingReason)
            showShotMissing();
        else
            alert(DocumentController::failureAlert({{path, *reason}}));
        co_return;
    }
    ShotDocument::Details details;
    details.pixelsPerPoint = found->pixelsPerPoint;
    details.createdAt = found->date;
    details.sourceAppName = found->sourceAppName;
    // The timestamp text is made from the entry's own capture date, not from the current time.
    details.timestamp = m_settings.timestamp(found->date);
    std::unique_ptr<ProjectDocument> document =
        ShotDocument::make(std::get<ImageCoding::AdmittedPicture>(read), details, m_settings);
    if (!document) {
        alert(DocumentController::failureAlert({{path, OpenFailures::notAPictureReason}}));
        co_return;
    }
    open(std::move(document));
}

void CommandCenter::showHistoryFolder(QWidget* window)
{
    const QString folder = history().directory();
    // The folder is created first, so it can be opened before any shot exists; a failed mkpath is
    // not checked.
    QDir().mkpath(folder);
    m_host.openFolder(folder, window);
}

bool CommandCenter::setHistoryFolder(const std::optional<QString>& folder)
{
    // When the bookmark refuses the folder, nothing else changes and the cached store stays.
    if (!m_settings.historyBookmark().set(folder))
        return false;
    // Dropping the cache makes the next history() call build the store for the new folder.
    m_cachedHistory.reset();
    historyChanged();
    return true;
}

void CommandCenter::cleanUpHistory(const QDateTime& now)
{
    // The setting reads a retention below one day as the standard, and the store
    // removes nothing for one: a damaged value never empties the history.
    const auto days = int(m_settings.get(setting::historyRetentionDays));
    // The store returns the ids it removed.
    const std::vector<QUuid> removed = history().removeEntries(days, now);
    // The clean-up time is recorded even when nothing was removed; listeners hear only of actual
    // removals.
    m_settings.set(setting::lastHistoryCleanup, now);
    if (!removed.empty())
        historyChanged();
}

void CommandCenter::migrateLegacyHistory(const QString& legacyFolder)
{
    QDir legacy(legacyFolder);
    if (!legacy.exists())
        return;
    // Only subfolders are visited, hidden ones included, in name order; loose files in the legacy
    // folder are ignored.
    const QStringList items = legacy.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    // A shot whose folder could not be removed after it moved is in the history already.
    std::set<QUuid> present;
    for (const HistoryEntry& entry : history().entries())
        present.insert(entry.id);
    for (const QString& item : items) {
        const QString folder = legacy.filePath(item);
        const std::optional<QByteArray> json = readAll(folder + u"/entry.json"_s);
        // A folder whose entry cannot be read or decoded, or whose PNG cannot be read, stays where
        // it is for a later run.
        if (!json)
            continue;
        HistoryEntry entry;
        try {
            entry = decodeHistoryEntry(std::string_view(json->constData(), std::size_t(json->size())));
        } catch (const std::exception&) {
            continue;
        }
        const std::optional<QByteArray> png = readAll(folder + u"/original.png"_s);
        if (!png)
            continue;
        // Ids already present are not added again but still have their folder removed. A failed
        // add keeps the folder and leaves the id out of `present`.
        if (!present.contains(entry.id)) {
            try {
                history().add(*png, entry);
            } catch (const HistoryError&) {
                continue;
            }
            present.insert(entry.id);
        }
        QDir(folder).removeRecursively();
    }
    // The legacy folder itself goes only when nothing at all is left in it, hidden and system
    // entries included.
    if (legacy.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        legacy.removeRecursively();
    // Listeners are told whenever the legacy folder existed, even if nothing moved.
    historyChanged();
}

void CommandCenter::migrateLegacyHistory() { migrateLegacyHistory(AppConfig::legacyHistoryDirectory()); }

void CommandCenter::showHistoryFolderReset()
{
    // The menu is refreshed before the alert, so it already reflects the default folder while the
    // alert is open.
    historyChanged();
    showFolderProblem(u"La cartella degli scatti non c'è più"_s,
                      u"È stata cancellata, spostata nel cestino o non è raggiungibile. Gli scatti ora vanno in "_s +
                          QDir::toNativeSeparators(AppConfig::defaultHistoryFolder()) +
                          u"; puoi sceglierne un'altra in Impostazioni ▸ Scatti."_s);
}

void CommandCenter::showShotMissing()
{
    // The refresh comes first, which the alert's text relies on when it says the menu was updated.
    historyChanged();
    alert({u"Lo scatto non c'è più"_s,
           u"È stato cancellato o spostato dalla cartella degli scatti. Il menu è stato aggiornato."_s});
}

} // namespace vorlix
