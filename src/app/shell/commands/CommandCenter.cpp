/*
 * Turns app commands, URL requests and document requests into captures and their delivery, and
 * shows the alerts these need. A capture runs as a coroutine in three steps: a grab function
 * yields shots or an error, CaptureDelivery::plan picks where they go, and deliver saves them to
 * the history, copies to the clipboard and hands them to the destination. Window work goes through
 * the CommandHost. Callbacks and resumed coroutines check a QPointer to m_life before touching the
 * centre. Alerts are kept in m_alertsShown until they are answered.
 */
#include "app/shell/commands/CommandCenter.h"

#include "app/shell/commands/CaptureDelivery.h"
#include "app/shell/commands/LaunchAtLogin.h"
#include "app/shell/commands/ShotDocument.h"
#include "app/support/Beeper.h"
#include "app/support/CaptureSettings.h"
#include "app/support/EditorSettings.h"
#include "app/support/HistorySettings.h"
#include "app/support/NotificationCenter.h"
#include "app/support/Pasteboard.h"
#include "app/support/Settings.h"
#include "app/support/TextResultPanel.h"
#include "core/analysis/TextRecognition.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QScopeGuard>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace vorlix {

using Request = CaptureDelivery::Request;

namespace {

// After the fixed-size form: time for it to leave the screen before the screen is frozen.
constexpr std::chrono::milliseconds formClosingPause{300};

// The shots of a capture that takes one at most.
QCoro::Task<CaptureListOutcome> listed(QCoro::Task<CaptureOutcome> capture)
{
    // Normalises a capture that yields one shot or none into the list form that the grab functions
    // return. An error passes through, and an empty optional becomes an empty list.
    CaptureOutcome outcome = co_await std::move(capture);
    if (auto* error = std::get_if<CaptureError>(&outcome))
        co_return *error;
    std::vector<CapturedShot> shots;
    if (auto& shot = std::get<std::optional<CapturedShot>>(outcome))
        shots.push_back(std::move(*shot));
    co_return shots;
}

} // namespace

// m_life is an owned QObject used only as a liveness token. It dies with the centre, which clears
// every QPointer taken to it.
CommandCenter::CommandCenter(Settings& settings, CaptureService& capture, Pasteboard::Clipboard& clipboard,
                             CommandHost& host)
    : m_settings(settings),
      m_capture(capture),
      m_clipboard(clipboard),
      m_host(host),
      m_life(std::make_unique<QObject>())
{
    // The observer is attached to m_life, so it stops when the centre is destroyed.
    settings.notifications().observe(setting::historyFolderDidReset, m_life.get(),
                                     [this] { showHistoryFolderReset(); });
}

CommandCenter::~CommandCenter() = default;

const QStringList& CommandCenter::openableImageTypes()
{
    static const QStringList types{u"image/png"_s,  u"image/jpeg"_s, u"image/heic"_s, u"image/heif"_s,
                                   u"image/tiff"_s, u"image/gif"_s,  u"image/bmp"_s};
    return types;
}

QString CommandCenter::openableImageFilter()
{
    return u"Immagini (*.png *.jpg *.jpeg *.heic *.heif *.tif *.tiff *.gif *.bmp)"_s;
}

void CommandCenter::perform(const AppCommand& command)
{
    using K = AppCommand::Kind;
    switch (command.kind) {
    case K::captureArea:
        capture(Request::shots,
                [](CaptureService& service) { return service.captureWithOverlay(SelectionMode::area()); });
        return;
    case K::captureFullScreen:
        capture(Request::shots, [](CaptureService& service) { return listed(service.captureFullScreen()); });
        return;
    case K::captureRepeatArea:
        capture(Request::shots, [](CaptureService& service) { return listed(service.captureRepeatArea()); });
        return;
    case K::captureDelayed: {
        const std::chrono::seconds delay(m_settings.get(setting::captureDelay));
        capture(Request::shots, [delay](CaptureService& service) { return listed(service.captureDelayed(delay)); });
        return;
    }
    case K::captureActiveWindow:
        capture(Request::shots, [](CaptureService& service) { return listed(service.captureActiveWindow()); });
        return;
    case K::captureScrolling:
        // Asked again while the page is being scrolled (its hot key, the menu), the command
        // ends the capture as "Fatto" does.
        if (m_capture.finishScrolling())
            return;
        capture(Request::shots, [](CaptureService& service) { return listed(service.captureScrolling()); });
        return;
    case K::recognizeText:
        capture(Request::recognizeText, [](CaptureService& service) { return listed(service.captureArea()); });
        return;
    case K::captureAllInOne:
        capture(Request::shots,
                [](CaptureService& service) { return service.captureWithOverlay(SelectionMode::allInOne()); });
        return;
    case K::captureWindow:
        capture(Request::shots,
                [](CaptureService& service) { return service.captureWithOverlay(SelectionMode::window()); });
        return;
    case K::captureFixedArea:
        // For example, a command with no size and no stored last size ends up opening the
        // custom-size form.
        if (command.size)
            captureFixedArea(*command.size, {});
        else if (const std::optional<CaptureSize> last = m_settings.get(setting::lastCaptureSize))
            captureFixedArea(*last, {});
        else
            perform(K::captureCustomFixedArea);
        return;
    case K::captureCustomFixedArea:
        openCustomFixedForm();
        return;
    case K::openHistoryEntry:
        openHistoryEntry(command.entryID);
        return;
    case K::reopenLastShot: {
        // An empty history beeps; otherwise the first entry the history lists is opened.
        const std::vector<HistoryEntry> entries = history().entries();
        if (entries.empty())
            Beeper::beep();
        else
            openHistoryEntry(entries.front().id);
        return;
    }
    case K::showHistoryFolder:
        showHistoryFolder(nullptr);
        return;
    case K::openFromClipboard:
        openImageFromClipboard();
        return;
    case K::openImageFile:
        openImageFile();
        return;
    case K::openProject:
        m_host.showAsRegularApp();
        // A project is a package folder.
        if (const QString path = m_host.chooseProject(); !path.isEmpty())
            m_documents.openDocument(path);
        return;
    case K::openSettings:
        m_host.showSettings();
        return;
    case K::unlockPinnedWindows:
        m_host.unlockPinnedWindows();
        return;
    case K::closePinnedWindows:
        m_host.closePinnedWindows();
        return;
    case K::toggleLaunchAtLogin:
        // LaunchAtLogin::toggle returns a message only on failure, and that message is shown as an
        // error alert.
        if (const std::optional<QString> error = LaunchAtLogin::toggle())
            showError(*error);
        return;
    case K::toggleToolbarLabels:
        m_settings.set(setting::toolbarShowsLabels, !m_settings.get(setting::toolbarShowsLabels));
        return;
    }
}

void CommandCenter::performURL(const QString& text)
{
    const std::optional<AppCommand> command = URLCommands::command(text);
    // Both an unparseable URL and one the rate gate refuses give only a beep, and nothing else is
    // shown.
    if (!command || !m_urlGate.admit(URLCommands::Gate::Clock::now())) {
        Beeper::beep();
        return;
    }
    if (!URLCommands::needsConfirmation(*command)) {
        perform(*command);
        return;
    }
    // A capture the session cannot make is refused with its reason before anything is asked.
    if (const std::optional<ScreenCapability> needed = row(command->kind).needs)
        if (const ScreenCapabilities capabilities = m_capture.capabilities(); !capabilities.has(*needed)) {
            showCaptureError(CaptureError::platform(capabilities.whyNot(*needed)));
            return;
        }
    // The window in front as the command arrives: the question is about to take its place.
    std::optional<WindowInfo> front;
    // The front window is read before the alert appears, because afterwards the alert itself would
    // be in front.
    if (command->kind == AppCommand::Kind::captureActiveWindow)
        front = m_capture.windowInFront();
    QPointer<QObject> life = m_life.get();
    alert({.message = u"Un'altra applicazione chiede di catturare lo schermo"_s,
           .informativeText = u"La cattura parte senza che tu scelga che cosa riprendere. Vuoi catturare adesso?"_s,
           .buttons = {u"Cattura"_s, u"Annulla"_s},
           .answeredOffScreen = true},
          [this, life, command = *command, front](int button) {
              // Button 0 is "Cattura". Cancelling, or the centre being gone, does nothing.
              if (life && button == 0)
                  performConfirmed(command, front);
          });
}

// Runs a URL command once the user has confirmed it. For an active-window capture it uses the
// window that was in front when the URL arrived.
QCoro::Task<void> CommandCenter::performConfirmed(AppCommand command, std::optional<WindowInfo> front)
{
    QPointer<QObject> life = m_life.get();
    // Confirmed while the person was choosing on a capture's overlay: that choice ends, as
    // Escape ends it, and this capture takes what lay under the overlay.
    co_await m_capture.endSelection();
    if (!life)
        co_return;
    if (command.kind == AppCommand::Kind::captureActiveWindow)
        capture(Request::shots,
                [front](CaptureService& service) { return listed(service.captureFrontWindowOf(front)); });
    else
        perform(command);
}

// ---- Capture tasks ----------------------------------------------------------------------

QCoro::Task<void> CommandCenter::capture(Request request, Grab grab, QPointer<ProjectDocument> document)
{
    // The guard reports workEnded on every way out of this coroutine, including errors and an
    // empty plan, but only while the centre is alive.
    QPointer<QObject> life = m_life.get();
    const auto ended = qScopeGuard([&] {
        if (life)
            m_host.workEnded();
    });
    CaptureListOutcome outcome = co_await grab(m_capture);
    if (!life)
        co_return;
    if (const auto* error = std::get_if<CaptureError>(&outcome)) {
        showCaptureError(*error);
        co_return;
    }
    std::vector<CapturedShot>& shots = std::get<std::vector<CapturedShot>>(outcome);
    // plan returns nothing for zero shots, so a cancelled selection delivers nothing and shows no
    // error.
    const std::optional<CaptureDelivery> delivery = CaptureDelivery::plan(
        request, shots.size(), m_settings.get(setting::afterCapture), m_settings.get(setting::historyEnabled));
    if (delivery)
        co_await deliver(*delivery, std::move(shots), document);
}

QCoro::Task<void> CommandCenter::deliver(CaptureDelivery delivery, std::vector<CapturedShot> shots,
                                         QPointer<ProjectDocument> document)
{
    using Destination = CaptureDelivery::Destination;
    // A document closed while its shots were taken receives nothing, and none is kept.
    if (delivery.destination == Destination::document && !document)
        co_return;
    // One UTC time stamps every shot of the capture, in the history and at the destination alike.
    const QDateTime date = QDateTime::currentDateTimeUtc();
    if (delivery.history)
        for (const CapturedShot& shot : shots)
            saveToHistory(shot, date, delivery.destination != Destination::quickPreview);
    if (delivery.copyPNG)
        m_clipboard.copyPNG(shots.front().pngData, std::nullopt, std::nullopt, nullptr);
    switch (delivery.destination) {
    case Destination::quickPreview:
        m_host.showQuickPreview(shots.front(), date);
        co_return;
    case Destination::newEditor:
        openInEditor(shots, date);
        co_return;
    case Destination::document:
        m_host.showAsRegularApp();
        for (const CapturedShot& shot : shots)
            add(shot, *document);
        co_return;
    case Destination::textPanel: {
        QPointer<QObject> life = m_life.get();
        // Recognition is awaited, so the centre is checked again before the clipboard and panel
        // are used. The panel is shown even when the result is empty, but the clipboard is left
        // untouched then.
        const TextRecognition::Result result = co_await TextRecognition::recognize(shots.front().image);
        if (!life)
            co_return;
        if (!result.isEmpty())
            m_clipboard.copyText(result.combined());
        TextResultPanel::show(result, m_clipboard);
        co_return;
    }
    }
}

void CommandCenter::openInEditor(const std::vector<CapturedShot>& shots, const QDateTime& date)
{
    // The first shot makes the document and the rest are added to it. If no document can be made,
    // nothing opens and the other shots are dropped.
    std::unique_ptr<ProjectDocument> document = makeDocument(shots.front(), date);
    if (!document)
        return;
    for (std::size_t i = 1; i < shots.size(); ++i)
        add(shots[i], *document);
    // The shots are where the document starts: nothing to undo, nothing to save yet.
    document->resetHistory();
    open(std::move(document));
}

void CommandCenter::captureFixedArea(const CaptureSize& size, std::chrono::milliseconds delay)
{
    // A size that fits no screen is refused with an alert and is not remembered. A size that fits
    // becomes lastCaptureSize before the capture starts.
    if (!m_host.fitsSomeScreen(size)) {
        alert({size.title() + u" è più grande dello schermo"_s,
               u"Scegli una misura più piccola, oppure toglila dalle preferite nelle Impostazioni."_s});
        return;
    }
    m_settings.set(setting::lastCaptureSize, size);
    captureFixedTask(size, delay);
}

QCoro::Task<void> CommandCenter::captureFixedTask(CaptureSize size, std::chrono::milliseconds delay)
{
    QPointer<QObject> life = m_life.get();
    co_await CaptureService::waitBeforeCapture(delay);
    if (!life)
        co_return;
    // Named: GCC 12 destroys a closure written inside a co_await expression twice.
    const auto fixedArea = [size](CaptureService& service) {
        return service.captureWithOverlay(SelectionMode::fixed(size));
    };
    co_await capture(Request::shots, fixedArea);
}

void CommandCenter::openCustomFixedForm()
{
    // The form starts from the last size used, or from the default fixed size when there is none.
    const CaptureSize initial =
        m_settings.get(setting::lastCaptureSize).value_or(CaptureSize{defaultFixedWidth, defaultFixedHeight, false});
    QPointer<QObject> life = m_life.get();
    m_host.askFixedSize(initial, [this, life](const CaptureSize& size, bool favorite) {
        if (!life)
            return;
        // A size marked as favourite is saved before the capture, and the capture waits
        // formClosingPause so the form is gone from the screen first.
        if (favorite)
            m_settings.addCaptureSize(size);
        captureFixedArea(size, formClosingPause);
    });
}

void CommandCenter::captureArea(ProjectDocument& document)
{
    // The document is passed as a QPointer, so deliver can tell whether it was closed during the
    // capture.
    capture(
        Request::addToDocument, [](CaptureService& service) { return listed(service.captureArea()); }, &document);
}

void CommandCenter::captureWindows(ProjectDocument& document)
{
    capture(
        Request::addToDocument,
        [](CaptureService& service) { return service.captureWithOverlay(SelectionMode::window()); }, &document);
}

void CommandCenter::showCaptureError(const CaptureError& error)
{
    qCInfo(captureLog, "The capture failed: %s", qPrintable(error.message));
    // A denied permission gets its own alert. Every other error shows its message in a plain
    // alert.
    if (error.kind == CaptureError::Kind::permissionDenied)
        showPermissionAlert();
    else
        showError(error.message);
}

// With no completion, this alert counts as informing only, so an identical one already on screen
// suppresses it.
void CommandCenter::showError(const QString& message) { alert({message, QString()}); }

void CommandCenter::alert(const CommandAlert& alert, std::function<void(int)> completion)
{
    // An alert that only informs is not shown again while the same one is on screen (the
    // same file asked for twice): the two would lie exactly on top of each other.
    if (!completion && std::find(m_alertsShown.begin(), m_alertsShown.end(), alert) != m_alertsShown.end())
        return;
    m_alertsShown.push_back(alert);
    QPointer<QObject> life = m_life.get();
    // The alert is taken out of m_alertsShown when it is answered, allowing it again. The
    // completion runs even after the centre is gone.
    m_host.showAlert(alert, [this, life, alert, completion = std::move(completion)](int button) {
        if (life)
            if (const auto shown = std::find(m_alertsShown.begin(), m_alertsShown.end(), alert);
                shown != m_alertsShown.end())
                m_alertsShown.erase(shown);
        if (completion)
            completion(button);
    });
}

void CommandCenter::open(std::unique_ptr<ProjectDocument> document)
{
    // The app is shown as a regular app before the editor opens.
    m_host.showAsRegularApp();
    m_host.showEditor(std::move(document));
}

} // namespace vorlix
