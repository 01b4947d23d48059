// The executable: a tray application, one running instance per user. A start while
// another instance runs hands its arguments (command URLs such as
// "vorlix://capture/area", image or project files) to that one and ends at once.

#include "app/shell/startup/AppShell.h"
#include "app/shell/startup/ForwardedArguments.h"
#include "app/shell/startup/SingleInstance.h"
#include "app/support/HeapTrimmer.h"
#include "app/support/Settings.h"
#include "platform/HotkeyCenter.h"
#include "platform/ScreenSource.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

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
    AppShell::setApplicationIdentity();

    // Qt's own texts (file dialogs, standard buttons) in the language of the interface.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Italian, QLocale::Italy), u"qtbase"_s, u"_"_s,
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app->installTranslator(&qtTexts);

    const std::unique_ptr<ScreenSource> screens = makePlatformScreenSource();
    AppShell shell(Settings::shared(), *screens, HotkeyCenter::shared());

    QObject::connect(&instance, &SingleInstance::argumentsReceived, &shell, &AppShell::handleArguments);
    instance.receive();
    shell.start();
    if (!arguments.isEmpty())
        QTimer::singleShot(0, &shell, [&shell, arguments] { shell.handleArguments(arguments); });
    // The shell, with its windows, goes before the application and the screen source.
    return app->exec();
}
