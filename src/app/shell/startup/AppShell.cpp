/*
 * Builds and wires the shell's parts in the constructor, then implements every host interface,
 * mostly by forwarding to one owned part: the command centre, the capture service, the pins, the
 * update checker or the preview. start runs the launch in a fixed order and ends by asking the
 * heap trimmer to return start-up memory. Work that ends is signalled through workEnded, which
 * editor windows and released preview shots reach and which feeds the heap trimmer. The file
 * dialogs for images and projects are modal and return empty results when cancelled; the dialog
 * for adding images to a document reports through a callback instead.
 */
#include "app/shell/startup/AppShell.h"

#include "app/editor/document/ProjectDocument.h"
#include "app/editor/document/ProjectsFolder.h"
#include "app/editor/window/EditorWindow.h"
#include "app/settings/SettingsWindowController.h"
#include "app/shell/menus/MainMenu.h"
#include "app/shell/panels/CaptureSizeCheck.h"
#include "app/shell/panels/CaptureSizePanel.h"
#include "app/shell/startup/StatusMenuController.h"
#include "app/support/Alerts.h"
#include "app/support/AppConfig.h"
#include "app/support/FileManager.h"
#include "app/support/HistorySettings.h"
#include "app/support/Icons.h"
#include "app/support/Settings.h"
#include "app/support/Termination.h"
#include "platform/HotkeyCenter.h"

#include <QApplication>
#include <QFileDialog>
#include <QLoggingCategory>
#include <QMenuBar>

#include <chrono>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// What later starts hand over, for whoever follows the program's work:
// QT_LOGGING_RULES="vorlix.arguments.info=true".
Q_LOGGING_CATEGORY(argumentsLog, "vorlix.arguments", QtWarningMsg)

constexpr qint64 cleanupAfterSeconds = 86'400;

} // namespace

bool isHistoryCleanUpDue(const std::optional<QDateTime>& lastCleanup, const QDateTime& now)
{
    // Due with no recorded clean-up or an invalid one; otherwise only once secsTo reaches 86 400.
    // For example, 23 h 59 min after the last clean-up is not yet due.
    return !lastCleanup || !lastCleanup->isValid() || lastCleanup->secsTo(now) >= cleanupAfterSeconds;
}

// Members are built in the header's declaration order, not this list's. m_clipboard and m_capture
// come before m_commands and m_pins, which take them by reference, so moving those declarations
// later would hand over unbuilt objects. A null clipboard writer leaves Qt's clipboard taking the
// copies.
AppShell::AppShell(Settings& settings, ScreenSource& screens, HotkeyCenter& hotkeys, ClipboardWriter* clipboard,
                   CaptureService::OverlayFactory overlays)
    : m_settings(settings),
      m_hotkeys(hotkeys),
      m_clipboard(clipboard),
      m_colorMenu(settings),
      m_paletteEditor(settings),
      m_capture(screens, settings, hotkeys, std::move(overlays)),
      m_commands(settings, m_capture, m_clipboard, *this),
      m_preview(settings, *this),
      m_updates(settings),
      m_pins(m_clipboard)
{
    // The update checker can ask for the settings window, which is then made on first use.
    connect(&m_updates, &UpdateChecker::settingsWanted, this, &AppShell::showSettings);
}

AppShell::~AppShell() = default;

void AppShell::setApplicationIdentity()
{
    QCoreApplication::setApplicationName(AppConfig::name());
    QCoreApplication::setApplicationVersion(AppConfig::version());
    QCoreApplication::setOrganizationName(AppConfig::organizationName());
    QCoreApplication::setOrganizationDomain(AppConfig::organizationDomain());
    QGuiApplication::setApplicationDisplayName(AppConfig::name());
    QGuiApplication::setDesktopFileName(QString::fromLatin1(AppConfig::applicationId));
    // Every window without an icon of its own shows the application's.
    QGuiApplication::setWindowIcon(Icons::applicationIcon());
}

void AppShell::start()
{
    // The process lives on in the tray after its windows close.
    QApplication::setQuitOnLastWindowClosed(false);
    // The tray menu is made here and not in the constructor, so statusMenu stays null until start.
    m_statusMenu = std::make_unique<StatusMenuController>(m_settings, m_updates, *this);
    m_activationPolicy.observe();
    m_commands.applyHotkeys(m_hotkeys);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppShell::willTerminate);
    m_commands.migrateLegacyHistory();
    m_commands.cleanUpHistory();
    m_cleanupTimer.setInterval(cleanupInterval);
    m_cleanupTimer.setTimerType(Qt::CoarseTimer);
    // A lambda because timeout carries no date; cleanupTimerFired then takes its default, the
    // current UTC time.
    connect(&m_cleanupTimer, &QTimer::timeout, this, [this] { cleanupTimerFired(); });
    m_cleanupTimer.start();
    m_updates.start();
    // Setting up fonts, styles and the tray is work too, which nothing like it follows:
    // the program idles in the tray with what it holds after this trim.
    m_heapTrimmer.trimAfter(std::chrono::seconds(2));
}

void AppShell::handleArguments(const QStringList& arguments)
{
    // The category's threshold is QtWarningMsg, so these info lines appear only when logging rules
    // enable them.
    for (const QString& argument : arguments)
        qCInfo(argumentsLog, "Received %s", qPrintable(argument));
    // Unlike the log above, the routing is called even for an empty list.
    m_commands.documents().openURLsOrFiles(arguments);
}

void AppShell::cleanupTimerFired(const QDateTime& now)
{
    // The same now is passed on, so the clean-up and the check agree on the time.
    if (isHistoryCleanUpDue(m_settings.get(setting::lastHistoryCleanup), now))
        m_commands.cleanUpHistory(now);
}

void AppShell::willTerminate() { m_commands.cleanUpHistory(); }

// ---- The settings window ----------------------------------------------------------------

SettingsWindowController& AppShell::settingsWindow()
{
    // Made lazily and kept afterwards, so later calls reuse one controller.
    if (!m_settingsWindow)
        m_settingsWindow = std::make_unique<SettingsWindowController>(m_settings, *this);
    return *m_settingsWindow;
}

// ---- CommandHost ------------------------------------------------------------------------

void AppShell::showAlert(const CommandAlert& alert, std::function<void(int)> answered)
{
    presentAlert(alert, std::move(answered), m_capture);
}

void AppShell::showAsRegularApp() { m_activationPolicy.showAsRegularApp(); }

void AppShell::showEditor(std::unique_ptr<ProjectDocument> document)
{
    auto* window = new EditorWindow(std::move(document), m_settings, *this);
    // Qt deletes the window when it closes, which emits destroyed and so reports the end of the
    // work to the heap trimmer.
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &QObject::destroyed, this, &AppShell::workEnded);
    window->show();
    // raise and activateWindow bring the new editor to the front even when the application was in
    // the background.
    window->raise();
    window->activateWindow();
}

void AppShell::showQuickPreview(const CapturedShot& shot, const QDateTime& date) { m_preview.show(shot, date); }

void AppShell::showSettings() { settingsWindow().show(); }

void AppShell::historyChanged()
{
    // The history can change before start has made the tray menu.
    if (m_statusMenu)
        m_statusMenu->rebuild();
}

void AppShell::workEnded() { m_heapTrimmer.workEnded(); }

void AppShell::askFixedSize(const CaptureSize& first,
                            std::function<void(const CaptureSize& size, bool favourite)> chosen)
{
    CaptureSizePanel::askForCapture(first, std::move(chosen));
}

// Qualified with the namespace so the call reaches the free function and does not recurse into
// this member of the same name.
bool AppShell::fitsSomeScreen(const CaptureSize& size) { return vorlix::fitsSomeScreen(size); }

QStringList AppShell::chooseImageFiles()
{
    QFileDialog dialog(nullptr, u"Apri file"_s, QString(), CommandCenter::openableImageFilter());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    Alerts::placeWhenShown(&dialog);
    // exec blocks in a local event loop; cancelling gives an empty list.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QString AppShell::chooseProject()
{
    QFileDialog dialog(nullptr, u"Apri progetto"_s);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    Alerts::placeWhenShown(&dialog);
    // value(0) yields an empty string when nothing is selected.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

void AppShell::openFolder(const QString& folder, QWidget* window) { FileManager::showFolder(folder, window); }

void AppShell::unlockPinnedWindows() { m_pins.unlockAll(); }

void AppShell::closePinnedWindows() { m_pins.closeAll(); }

// ---- EditorHost -------------------------------------------------------------------------

QMenuBar* AppShell::menuBar(EditorWindow& editor) { return MainMenu::build(editor, &editor, *this, m_settings); }

void AppShell::captureArea(ProjectDocument& document) { m_commands.captureArea(document); }

void AppShell::captureWindows(ProjectDocument& document) { m_commands.captureWindows(document); }

std::optional<double> AppShell::shotPixelsPerPoint(const QString& path)
{
    // nullopt when the history has no entry for the path.
    if (const std::optional<HistoryEntry> entry = m_commands.history().entry(path))
        return entry->pixelsPerPoint;
    return std::nullopt;
}

void AppShell::showShotMissing() { m_commands.showShotMissing(); }

void AppShell::fillRecentShots(QMenu& menu, std::function<void(const QString& path)> addShot)
{
    MainMenu::fillRecentShots(menu, *this, std::move(addShot));
}

void AppShell::pin(QSize pixelSize, double pixelsPerPoint, const QString& title,
                   QFuture<std::optional<PinnedPicture>> picture)
{
    m_pins.pin(pixelSize, pixelsPerPoint, title).showWhenMade(std::move(picture));
}

void AppShell::chooseImagesToAdd(QWidget* window, std::function<void(const QStringList& paths)> done)
{
    // Made on the heap and opened without blocking, with the editor window as parent.
    auto* dialog = new QFileDialog(window);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setMimeTypeFilters(CommandCenter::openableImageTypes());
    dialog->setLabelText(QFileDialog::LookIn, u"Scegli le immagini da aggiungere al documento"_s);
    dialog->setWindowTitle(u"Scegli le immagini da aggiungere al documento"_s);
    // The window is the connection's context, so done is not called once the window is gone;
    // filesSelected fires only when the selection is accepted.
    QObject::connect(dialog, &QFileDialog::filesSelected, window, std::move(done));
    Alerts::openModal(dialog, window);
}

// ---- MenuHost ---------------------------------------------------------------------------

void AppShell::perform(const AppCommand& command) { m_commands.perform(command); }

std::vector<HistoryEntry> AppShell::recentShots(int limit) { return m_commands.history().recentEntries(limit); }

void AppShell::thumbnail(const HistoryEntry& entry, int maxPixelSize, QObject* receiver, ThumbnailCompletion done)
{
    m_commands.history().thumbnailLater(entry, maxPixelSize, receiver, std::move(done));
}

void AppShell::addUpdateItem(QMenu& menu) { m_updates.menuItem(menu); }

bool AppShell::hasLastArea() { return m_capture.lastArea().has_value(); }

// True while at least one pin window is open.
bool AppShell::hasPinnedImages() { return !m_pins.open().empty(); }

void AppShell::openRecentProject(const QString& path) { m_commands.documents().openDocument(path); }

void AppShell::quit() { Termination::request(); }

// ---- PreviewHost ------------------------------------------------------------------------

void AppShell::editShot(const CapturedShot& shot, const QDateTime& date) { m_commands.openInEditor({shot}, date); }

// A released preview shot counts as ended work, so its memory can be trimmed.
void AppShell::shotReleased() { workEnded(); }

// ---- SettingsHost -----------------------------------------------------------------------

QString AppShell::historyFolder() { return m_commands.history().directory(); }

bool AppShell::setHistoryFolder(const std::optional<QString>& folder) { return m_commands.setHistoryFolder(folder); }

void AppShell::showHistoryFolder(QWidget* window) { m_commands.showHistoryFolder(window); }

void AppShell::clearHistory()
{
    m_commands.history().deleteAll();
    // Rebuilds the tray menu so its list of recent shots no longer shows deleted entries.
    historyChanged();
}

void AppShell::createProjectsFolder(QWidget* window, std::function<void(std::optional<QString>)> done)
{
    ProjectsFolder::create(window, m_settings, std::move(done));
}

void AppShell::checkForUpdates() { m_updates.checkNow(); }

UpdateStatus AppShell::updateStatus() const { return m_updates.status(); }

void AppShell::askNewCaptureSize(const CaptureSize& size, QWidget* window, std::function<void(const CaptureSize&)> done)
{
    // The lambda drops the favourite flag, since only the chosen size is reported.
    CaptureSizePanel::present(std::make_unique<CaptureSizeForm>(size, false, false), std::nullopt, window,
                              [done = std::move(done)](const CaptureSize& chosen, bool) { done(chosen); });
}

HotkeyCenter& AppShell::hotkeys() { return m_hotkeys; }

// Returns the set that the command centre reports after registering the hot keys again.
std::set<HotkeyAction> AppShell::applyHotkeys() { return m_commands.applyHotkeys(m_hotkeys); }

} // namespace vorlix
