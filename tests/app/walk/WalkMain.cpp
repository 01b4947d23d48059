// The walk through the running program (Walker.h) on a private desktop of its own: the
// program is built by its own composition root in this process, on an Xvfb server with the
// window manager, screen size and scale asked for, with every folder of its own in a
// temporary one, and walked for the time asked for. It fails on a crash or a sanitizer's
// report (which end the process), when the program leaves its windows unanswered for longer
// than the limit (Watchdog.h), and when the program quits by itself.
//
//   vorlix_walk --seed 7 --wm openbox --size 1366x768 [--scale 2] [--seconds 40]
//               [--compositor none|plain|xcompmgr|picom|built-in] [--stall-ms 1000]

#include "app/shell/startup/AppShell.h"
#include "app/support/QtTexts.h"
#include "app/support/Settings.h"
#include "app/walk/Walker.h"
#include "app/walk/Watchdog.h"
#include "platform/PlatformSession.h"
#include "support/desktop/ChildProcess.h"
#include "support/desktop/Desktop.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>

using namespace vorlix;
using namespace vorlix::test;

namespace {

struct Arguments {
    WalkOptions walk;
    WindowManager windowManager = WindowManager::openbox;
    QSize size{1366, 768};
    Compositor compositor = Compositor::none;
    std::chrono::milliseconds stallLimit{1000};
};

const std::map<std::string, Compositor> compositors{{"none", Compositor::none},
                                                    {"plain", Compositor::plain},
                                                    {"xcompmgr", Compositor::xcompmgrFading},
                                                    {"picom", Compositor::picomFading},
                                                    {"built-in", Compositor::builtIn}};

std::optional<Arguments> parse(int argc, char** argv)
{
    Arguments arguments;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--seed") {
            arguments.walk.seed = std::stoull(value);
        } else if (name == "--wm") {
            const auto manager = windowManagerNamed(value);
            if (!manager)
                return std::nullopt;
            arguments.windowManager = *manager;
        } else if (name == "--size") {
            const auto x = value.find('x');
            if (x == std::string::npos)
                return std::nullopt;
            arguments.size = QSize(std::stoi(value.substr(0, x)), std::stoi(value.substr(x + 1)));
        } else if (name == "--scale") {
            arguments.walk.devicePixelRatio = std::stod(value);
        } else if (name == "--seconds") {
            arguments.walk.duration = std::chrono::seconds(std::stoi(value));
        } else if (name == "--compositor") {
            if (!compositors.contains(value))
                return std::nullopt;
            arguments.compositor = compositors.at(value);
        } else if (name == "--stall-ms") {
            arguments.stallLimit = std::chrono::milliseconds(std::stoi(value));
        } else {
            return std::nullopt;
        }
    }
    return argc % 2 == 1 ? std::optional(arguments) : std::nullopt;
}

std::string compositorName(Compositor compositor)
{
    for (const auto& [name, value] : compositors)
        if (value == compositor)
            return name;
    return "?";
}

// Programs the program hands folders, files and mail to: here they do nothing, so the walk
// opens nothing outside the program.
void installStandIns(const QString& folder)
{
    QDir().mkpath(folder);
    for (const char* name : {"xdg-open", "xdg-email", "gio", "kde-open", "kde-open5", "gvfs-open", "notify-send"}) {
        QFile file(folder + u'/' + QString::fromLatin1(name));
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\nexit 0\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("PATH", (folder + u':').toLocal8Bit() + qgetenv("PATH"));
}

void useFolders(const QString& home)
{
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/cache")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.toLocal8Bit());
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            (QStringLiteral("unix:path=") + home + QStringLiteral("/no-bus")).toLocal8Bit());
    // No update page answers, no printer prints.
    qputenv("VORLIX_UPDATE_PAGE_URL", "http://127.0.0.1:9/");
    qputenv("CUPS_SERVER", (home + QStringLiteral("/no-cups")).toLocal8Bit());
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("XAUTHORITY");
    qunsetenv("SESSION_MANAGER");
    QDir::setCurrent(home);
}

// A picture like a shot of a window: a gradient, panes and a line of text.
QString writePicture(const QString& path, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(40, 90, 160));
    gradient.setColorAt(1, QColor(230, 200, 120));
    painter.fillRect(image.rect(), gradient);
    painter.fillRect(QRect(size.width() / 10, size.height() / 8, size.width() / 2, size.height() / 3), Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(QRect(size.width() / 10, size.height() / 8, size.width() / 2, size.height() / 3), Qt::AlignCenter,
                     QStringLiteral("Salva il documento prima di uscire"));
    painter.end();
    image.save(path);
    return path;
}

} // namespace

// Under the sanitizers the walk ends with its desktop gone: what Qt and the window system
// still hold then is no leak of the program's, and LeakSanitizer's scan of a whole running
// program's heap takes minutes on a busy machine. Memory faults and undefined behaviour
// stop the walk where they happen; the leak check is the core tests'.
extern "C" int __lsan_is_turned_off() { return 1; }

int main(int argc, char** argv)
{
    const std::optional<Arguments> parsed = parse(argc, argv);
    if (!parsed) {
        std::cerr << "usage: vorlix_walk --seed N --wm openbox|icewm|fluxbox|i3|xfwm4 --size WxH [--scale 2] "
                     "[--seconds 40] [--compositor none|plain|xcompmgr|picom|built-in] [--stall-ms 1000]\n";
        return 2;
    }
    Arguments arguments = *parsed;
    Watchdog::reportCrashes();
    std::printf("walk: seed %llu on %s, %dx%d, scale %g, compositor %s, %lld s; again with:\n"
                "  vorlix_walk --seed %llu --wm %s --size %dx%d --scale %g --compositor %s --seconds %lld\n",
                static_cast<unsigned long long>(arguments.walk.seed), windowManagerName(arguments.windowManager),
                arguments.size.width(), arguments.size.height(), arguments.walk.devicePixelRatio,
                compositorName(arguments.compositor).c_str(), static_cast<long long>(arguments.walk.duration.count()),
                static_cast<unsigned long long>(arguments.walk.seed), windowManagerName(arguments.windowManager),
                arguments.size.width(), arguments.size.height(), arguments.walk.devicePixelRatio,
                compositorName(arguments.compositor).c_str(), static_cast<long long>(arguments.walk.duration.count()));
    std::fflush(stdout);

    QTemporaryDir home;
    useFolders(home.path());
    installStandIns(home.filePath(QStringLiteral("bin")));

    const bool trayOfItsOwn = hasTrayOfItsOwn(arguments.windowManager);
    std::unique_ptr<Desktop> desktop;
    try {
        desktop = std::make_unique<Desktop>(DesktopOptions{.size = arguments.size,
                                                           .windowManager = arguments.windowManager,
                                                           .tray = !trayOfItsOwn,
                                                           .compositor = arguments.compositor,
                                                           .wallpaper = true});
    } catch (const std::exception& e) {
        std::cerr << "No desktop for the walk: " << e.what() << '\n';
        return 1;
    }
    qputenv("DISPLAY", desktop->displayName().toUtf8());
    // Windows of other programs, for the window captures to take and to be covered.
    std::vector<ChildProcess> others;
    const std::string display = "DISPLAY=" + desktop->displayName().toStdString();
    for (const char* place : {"+40+60", "+620+320"})
        others.emplace_back("xmessage",
                            std::vector<std::string>{"-geometry", place, "-buttons", "",
                                                     "Una finestra di un altro programma, da catturare"},
                            ChildProcess::Options{.environment = {display}});
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (arguments.walk.devicePixelRatio != 1)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(arguments.walk.devicePixelRatio));

    int result = 0;
    int steps = 0;
    {
        int qtArgumentCount = 1;
        QApplication app(qtArgumentCount, argv);
        AppShell::setApplicationIdentity();
        installItalian(app);
        QDir().mkpath(home.filePath(QStringLiteral("Immagini")));
        arguments.walk.pictures = {
            writePicture(home.filePath(QStringLiteral("Immagini/finestra.png")), QSize(1100, 700)),
            writePicture(home.filePath(QStringLiteral("Immagini/piccola.png")), QSize(320, 200)),
            writePicture(home.filePath(QStringLiteral("Immagini/alta.jpg")), QSize(400, 1600)),
        };
        const QString broken = home.filePath(QStringLiteral("Immagini/finta.png"));
        QFile fake(broken);
        fake.open(QIODevice::WriteOnly);
        fake.write("questo non è un PNG\n");
        fake.close();
        arguments.walk.brokenFiles = {broken};
        arguments.walk.copiedText = home.filePath(QStringLiteral("copiato.txt"));
        QFile copied(arguments.walk.copiedText);
        copied.open(QIODevice::WriteOnly);
        copied.write("Testo copiato da un altro programma\nsu due righe\n");
        copied.close();
        const PlatformSession session = makePlatformSession();
        AppShell shell(Settings::shared(), *session.screens, *session.hotkeys, session.clipboard.get());
        shell.start();
        shell.handleArguments({arguments.walk.pictures.front()});

        Watchdog watchdog(arguments.stallLimit);
        Walker walker(shell, watchdog, arguments.walk);
        bool walked = false;
        walker.start([&] {
            walked = true;
            app.exit(0);
        });
        result = app.exec();
        steps = walker.steps();
        if (!walked) {
            std::printf("WALK FAILED: the program quit by itself after %d steps\n", steps);
            result = 4;
        } else {
            std::printf("walk: %d steps, the interface thread at most %lld ms without answering\n", steps,
                        static_cast<long long>(watchdog.longestStall().count()));
        }
        std::fflush(stdout);
    }
    others.clear();
    desktop->stop();
    return result;
}
