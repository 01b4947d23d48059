// The executable: a tray application, one running instance per user. A start while
// another instance runs hands its arguments (command URLs such as
// "vorlix://capture/area", image or project files) to that one and ends at once.

#include "app/capture/CaptureService.h"
#include "app/editor/document/ProjectDocument.h"
#include "app/editor/window/EditorCommands.h"
#include "app/editor/window/EditorWindow.h"
#include "app/shell/commands/CommandCenter.h"
#include "app/shell/documents/DocumentController.h"
#include "app/shell/menus/MainMenu.h"
#include "app/shell/panels/CaptureSizePanel.h"
#include "app/shell/panels/QuickPreview.h"
#include "app/shell/pins/PinWindowController.h"
#include "app/shell/startup/AppDelegate.h"
#include "app/shell/startup/ForwardedArguments.h"
#include "app/shell/startup/ShellSettingsHost.h"
#include "app/shell/startup/SingleInstance.h"
#include "app/shell/startup/StatusMenuController.h"
#include "app/shell/update/UpdateChecker.h"
#include "app/support/AppConfig.h"
#include "app/support/HeapTrimmer.h"
#include "app/support/Settings.h"
#include "platform/HotkeyCenter.h"
#include "platform/ScreenSource.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace vorlix;
using namespace Qt::StringLiterals;

namespace {

// Whether the command line holds an option, which only Qt takes.
bool holdsOptions(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-')
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    HeapTrimmer::useOneHeap();
    // The tray, global hot keys and window captures need X11: under Wayland the program
    // runs through XWayland unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // A later start only hands its arguments to the running instance. It does so before it
    // sets up any of the interface, which would take most of its time, so that what it asks
    // for (a capture to confirm, a file) shows at once. Options for Qt itself ("-platform
    // offscreen") are taken out of the arguments by the application first.
    std::unique_ptr<QApplication> app;
    if (holdsOptions(argc, argv))
        app = std::make_unique<QApplication>(argc, argv);
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    const QStringList arguments = ForwardedArguments::forwardable(given, QDir::currentPath());
    SingleInstance instance;
    switch (instance.start(arguments)) {
    case SingleInstance::Role::forwarded:
        return 0;
    case SingleInstance::Role::failed:
        std::fprintf(stderr, "vorlix: the running instance could not be reached, nor could this one start\n");
        return 1;
    case SingleInstance::Role::running:
        break;
    }
    if (!app)
        app = std::make_unique<QApplication>(argc, argv);
    AppDelegate::setApplicationIdentity();

    // Qt's own texts (file dialogs, standard buttons) in the language of the interface.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Italian, QLocale::Italy), u"qtbase"_s, u"_"_s,
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app->installTranslator(&qtTexts);

    Settings& settings = Settings::shared();
    const std::unique_ptr<ScreenSource> screens = makePlatformScreenSource();
    CaptureService::installShared(std::make_unique<CaptureService>(*screens, settings));
    CommandCenter& commands = CommandCenter::shared();
    // Before anything opens a document: every file the program is asked to open passes here.
    const DocumentController documents(DocumentController::hooksFor(commands, settings));

    AppDelegate::Hooks hooks;
    hooks.applyHotkeys = [&commands] { commands.applyHotkeys(HotkeyCenter::shared()); };
    hooks.migrateLegacyHistory = [&commands] { commands.migrateLegacyHistory(AppConfig::legacyHistoryDirectory()); };
    hooks.cleanUpHistory = [&commands] { commands.cleanUpHistory(); };
    hooks.startUpdateChecker = [] { UpdateChecker::shared().start(); };
    hooks.openURLsOrFiles = [&commands, &documents](const QStringList& received) {
        documents.openURLsOrFiles(commands, received);
    };
    AppDelegate delegate(settings, std::move(hooks));
    HeapTrimmer heapTrimmer;
    commands.hooks.workEnded = [&heapTrimmer] { heapTrimmer.workEnded(); };
    commands.hooks.showAsRegularApp = [&delegate] { delegate.activationPolicy().showAsRegularApp(); };
    commands.hooks.openProject = [&documents] {
        // A project is a package folder.
        const QString path = QFileDialog::getExistingDirectory(nullptr, u"Apri progetto"_s);
        if (!path.isEmpty())
            documents.openDocument(path);
    };
    commands.hooks.showQuickPreview = [](const CapturedShot& shot, const QDateTime& date) {
        QuickPreview::shared().show(shot, date);
    };
    commands.hooks.askFixedSize = [](const CaptureSize& size, CaptureSizePanel::Completion completion) {
        CaptureSizePanel::askForCapture(size, std::move(completion));
    };
    // A shot opened from the preview becomes the same document as one opened directly.
    QuickPreview::shared().setHooks({
        .openInEditor =
            [&commands](const CapturedShot& shot, const QDateTime& date) {
                if (std::unique_ptr<ProjectDocument> document = commands.makeDocument(shot, date))
                    commands.hooks.openDocument(std::move(document));
            },
        .showAsRegularApp = [&delegate] { delegate.activationPolicy().showAsRegularApp(); },
        .shotReleased = [&heapTrimmer] { heapTrimmer.workEnded(); },
    });
    // Every editor window gets the application's menu bar.
    EditorWindow::menuBarFactory = [](EditorWindow& editor) { return MainMenu::build(editor, &editor); };
    EditorCommands::ShellHooks& editorHooks = EditorCommands::hooks();
    editorHooks.captureArea = [&commands](ProjectDocument& document) { commands.captureArea(document); };
    editorHooks.captureWindows = [&commands](ProjectDocument& document) { commands.captureWindows(document); };
    editorHooks.showShotMissing = [&commands] { commands.showShotMissing(); };
    editorHooks.shotPixelsPerPoint = [&commands](const QString& path) -> std::optional<double> {
        if (const std::optional<HistoryEntry> entry = commands.history().entry(path))
            return entry->pixelsPerPoint;
        return std::nullopt;
    };
    editorHooks.fillRecentShots = [](QMenu& menu, std::function<void(const QString&)> addShot) {
        MainMenu::fillRecentShots(menu, std::move(addShot));
    };
    editorHooks.openableImageTypes = CommandCenter::openableImageTypes();
    editorHooks.pin = [](const QImage& image, double pixelsPerPoint, const QString& title) {
        PinWindowController::pin(image, pixelsPerPoint, title);
    };
    commands.hooks.unlockPinnedWindows = [] { PinWindowController::unlockAll(); };
    commands.hooks.closePinnedWindows = [] { PinWindowController::closeAll(); };
    MainMenu::hooks().openProject = [&documents](const QString& path) { documents.openDocument(path); };
    commands.onHistoryChange = [&delegate] {
        if (StatusMenuController* menu = delegate.statusMenu())
            menu->rebuild();
    };
    // The settings window's pages act through the commands; the commands open the window.
    ShellSettingsHost settingsWindow(settings, commands, delegate.activationPolicy(), UpdateChecker::shared(),
                                     HotkeyCenter::shared());
    commands.hooks.openSettings = [&settingsWindow] { settingsWindow.showWindow(); };

    QObject::connect(&instance, &SingleInstance::argumentsReceived, &delegate, &AppDelegate::handleArguments);
    instance.receive();
    delegate.finishLaunching();
    // The first capture's buffers, paid for once the tray icon is up: the display server,
    // busy filling them for a 5K screen for about 0.2 s, would hold up its embedding.
    QTimer::singleShot(std::chrono::seconds(1), &delegate, [] { CaptureService::shared().prepare(); });
    // Setting up fonts, styles and the tray is work too.
    heapTrimmer.workEnded();
    if (!arguments.isEmpty())
        QTimer::singleShot(0, &delegate, [&delegate, arguments] { delegate.handleArguments(arguments); });
    const int status = app->exec();
    PinWindowController::open().clear();    // their windows go before the application
    CaptureService::installShared(nullptr); // before the screen source it captures from
    return status;
}
