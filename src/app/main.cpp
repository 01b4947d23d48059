// The executable: a tray application, one running instance per user. A start while
// another instance runs hands its arguments (command URLs such as
// "vorlix://capture/area", image or project files) to that one and ends at once.

#include "app/shell/startup/AppShell.h"
#include "app/shell/startup/ForwardedArguments.h"
#include "app/shell/startup/NoTrayNotice.h"
#include "app/shell/startup/RuntimeFolderWarning.h"
#include "app/shell/startup/SingleInstance.h"
#include "app/support/ForeignText.h"
#include "app/support/HeapTrimmer.h"
#include "app/support/InterfaceWatch.h"
#include "app/support/QtTexts.h"
#include "app/support/Settings.h"
#include "platform/GraphicalSession.h"
#include "platform/PlatformSession.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

using namespace vorlix;

int main(int argc, char** argv)
{
    HeapTrimmer::useOneHeap();
    // The tray, global hot keys and window captures need X11: under Wayland the program
    // runs through XWayland unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // A later start only hands its arguments to the running instance. It does so before it
    // sets up any of the interface, which would take most of its time, so that what it asks
    // for (a capture to confirm, a file) shows at once. Every argument is a file or a URL:
    // the `vorlix` command has taken the options, and Qt is given none.
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    const QStringList arguments = ForwardedArguments::forwardable(given, QDir::currentPath());
    // The instance's socket is the first thing that asks for the runtime folder.
    sayRuntimeFolderFallbackOnce();
    SingleInstance instance;
    switch (instance.start(arguments)) {
    case SingleInstance::Role::forwarded: {
        // As the `vorlix` command names the files it leaves out, so does this start.
        const std::vector<ForwardedArguments::LeftOut> leftOut = ForwardedArguments::leftOut(arguments);
        for (const ForwardedArguments::LeftOut& left : leftOut)
            std::fprintf(stderr, "vorlix: impossibile passare «%s» a Vorlix già in esecuzione: %s\n",
                         qPrintable(left.argument), qPrintable(left.reason));
        return leftOut.empty() ? 0 : 1;
    }
    case SingleInstance::Role::failed:
        std::fprintf(stderr, "vorlix: impossibile raggiungere Vorlix già in esecuzione, né avviarlo\n");
        return 1;
    case SingleInstance::Role::running:
        break;
    }
    // Qt's xcb platform aborts when it finds no X server (a console, an SSH session): this
    // start, which would have been the program, says why instead. Handing over to a
    // running program, above, needs no display.
    if (qgetenv("QT_QPA_PLATFORM").startsWith("xcb"))
        if (const std::optional<std::string> missing = missingGraphicalSession()) {
            std::fprintf(stderr, "vorlix: %s\n", missing->c_str());
            return 1;
        }
    int qtArgumentCount = 1;
    QApplication app(qtArgumentCount, argv);
    // For the tests that drive the program: how long its interface thread leaves it unanswering.
    std::optional<InterfaceWatch> watch;
    if (const QString log = qEnvironmentVariable("VORLIX_INTERFACE_LOG"); !log.isEmpty())
        if (std::optional<InterfaceWatch::Listener> writing = InterfaceWatch::writingTo(log))
            watch.emplace(std::move(*writing));
    AppShell::setApplicationIdentity();
    installItalian(app);

    const PlatformSession session = makePlatformSession();
    AppShell shell(Settings::shared(), *session.screens, *session.hotkeys, session.clipboard.get());
    const ForeignText foreignText(shell.clipboard());

    QObject::connect(&instance, &SingleInstance::argumentsReceived, &shell, &AppShell::handleArguments);
    instance.receive();
    shell.start();
    NoTrayNotice noTray(Settings::shared(), session.screens->capabilities());
    noTray.start();
    if (!arguments.isEmpty())
        QTimer::singleShot(0, &shell, [&shell, arguments] { shell.handleArguments(arguments); });
    // The shell, with its windows, goes before the session's services (the grabs are
    // released while the application's connection is still open) and the application.
    return app.exec();
}
