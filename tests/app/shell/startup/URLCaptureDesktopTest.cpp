// Captures another program asks for by URL, on a desktop with a window manager and a
// compositing manager, confirmed as a person confirms them: a full-screen shot never shows
// the confirmation that came before it, and the active-window shot is of the window that
// was in front when the URL came, not of the confirmation.

#include "core/formats/HistoryEntry.h"
#include "core/imaging/ImageCoding.h"
#include "platform/ForeignWindow.h"
#include "support/desktop/ChildProcess.h"
#include "support/desktop/Desktop.h"
#include "support/desktop/DesktopTools.h"
#include "support/desktop/ProgramDesktop.h"
#include "support/desktop/ProgramHome.h"
#include "support/desktop/ProgramOnDesktop.h"
#include "support/desktop/TrayProbe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace vorlix;
using namespace vorlix::test;

namespace {

struct URLCapture : testing::Test, ProgramOnDesktop {
    QString historyFolder = home.filePath(QStringLiteral("Downloads/Vorlix"));
    std::optional<QElapsedTimer> sinceLastURL;

    ChildProcess startWithQuickPreview() const
    {
        QSettings ini(home.filePath(QStringLiteral("config/Vorlix/Vorlix.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("afterCapture"), QStringLiteral("quickPreview"));
        ini.setValue(QStringLiteral("checksForUpdates"), false);
        ini.sync();
        return startFirst();
    }

    QSet<QString> shots() const
    {
        const QStringList names = QDir(historyFolder).entryList({QStringLiteral("*.png")}, QDir::Files);
        return {names.begin(), names.end()};
    }

    // Hands `url` over by a later start, runs `whileAsked` once the confirmation shows,
    // answers it with its default button ("Cattura") and returns the new shot's bytes once
    // complete; empty when none came.
    QByteArray captureConfirmed(pid_t pid, const QString& url, QRect* confirmation = nullptr,
                                const std::function<void()>& whileAsked = {})
    {
        // URL commands are taken at most once a second, counted from when the program took
        // the last one: the confirmation showing proves it had by then, however long the
        // later start took to hand it over.
        if (sinceLastURL)
            processEventsFor(std::chrono::milliseconds(std::max<qint64>(0, 1100 - sinceLastURL->elapsed())));
        const QSet<QString> before = shots();
        const QStringList windowsBefore = visibleWindows({QStringLiteral("--pid"), QString::number(pid)});
        QProcess later;
        later.setProcessEnvironment(withEntries(environment()));
        later.start(QStringLiteral(VORLIX_EXECUTABLE), {url});
        later.waitForFinished(10000);
        QString dialog;
        const bool asked = waitUntil(
            [&] {
                for (const QString& window : visibleWindows({QStringLiteral("--pid"), QString::number(pid)}))
                    if (!windowsBefore.contains(window) && isConfirmation(window))
                        dialog = window;
                return !dialog.isEmpty();
            },
            10s);
        if (!asked) {
            ADD_FAILURE() << "no confirmation\n" << log().data();
            return {};
        }
        sinceLastURL.emplace();
        sinceLastURL->start();
        if (confirmation)
            *confirmation = windowGeometry(dialog).value_or(QRect());
        // Painted and given the keyboard by the window manager.
        processEventsFor(400ms);
        if (whileAsked)
            whileAsked();
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog});
        if (!sendKeys(QStringLiteral("Return")))
            return {};
        // A history file takes its name once it is whole.
        QSet<QString> added;
        if (!waitUntil([&] { return !(added = shots() - before).isEmpty(); }, 20s)) {
            ADD_FAILURE() << "no shot in " << historyFolder.toStdString() << "\n" << log().data();
            return {};
        }
        QFile file(QDir(historyFolder).filePath(*added.begin()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The confirmation is a dialog titled with the program's name. Other windows of the
    // program come and go meanwhile: the last round's quick preview may show only after its
    // shot was written, and be gone again before its name is asked, and the tray may show
    // the icon's window again.
    static bool isConfirmation(const QString& window)
    {
        const ToolResult name = runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window});
        const ToolResult type =
            runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_WINDOW_TYPE")});
        return name.exitCode == 0 && QString::fromUtf8(name.output).trimmed() == QStringLiteral("Vorlix") &&
               type.exitCode == 0 && type.output.contains("_NET_WM_WINDOW_TYPE_DIALOG");
    }

    static QRect screen() { return QRect(0, 0, programDesktop.width, programDesktop.height); }

    // One connection for all the tests: a new one may be given the ids of the windows the
    // last test destroyed, while a compositing manager still fades them out under those ids.
    static ForeignClient& foreignClient()
    {
        static ForeignClient client;
        return client;
    }

    // Pixels of `area` in `image` that are not `color`.
    static qint64 otherThan(const QImage& image, const QRect& area, QRgb color)
    {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        const QRect inside = area.intersected(rgb.rect());
        qint64 count = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = inside.left(); x <= inside.right(); ++x)
                count += (row[x] & 0xffffff) != (color & 0xffffff);
        }
        return count;
    }
};

TEST_F(URLCapture, AConfirmedScreenShotNeverShowsTheConfirmation)
{
    // A plain window over the middle of the screen, where the confirmation shows.
    const QRgb teal = qRgb(0, 128, 128);
    ForeignClient& other = foreignClient();
    const xcb_window_t plain =
        other.show(QRect(screen().width() / 4, screen().height() / 4, screen().width() / 2, screen().height() / 2),
                   QColor(teal), QStringLiteral("Sfondo"), {}, true);
    const QRect middle = other.rootRect(plain);
    ChildProcess app = startWithQuickPreview();

    // The screen is painted again later the larger it is: a 5K one often after the shot.
    const int rounds = screen().width() > 2560 ? 6 : 8;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        QRect confirmation;
        const QByteArray png = captureConfirmed(app.pid(), QStringLiteral("vorlix://capture/screen"), &confirmation);
        ASSERT_FALSE(png.isEmpty());
        ASSERT_TRUE(middle.contains(confirmation)) << confirmation.x() << "," << confirmation.y();
        const QImage shot = ImageCoding::decode(png);
        ASSERT_EQ(shot.size(), screen().size());
        EXPECT_EQ(otherThan(shot, middle, teal), 0);
    }
    EXPECT_TRUE(app.isRunning());
    other.destroy(plain);
}

TEST_F(URLCapture, TheActiveWindowShotIsOfTheWindowInFrontWhenTheURLCame)
{
    ForeignClient& other = foreignClient();
    const xcb_window_t viewer = other.show(QRect(120, 140, 300, 200), Qt::red, QStringLiteral("Visore"), 4321, true);
    other.setClass(viewer, "viewer", "Viewer");
    other.setText(viewer, "_GTK_APPLICATION_ID", "org.example.Viewer");
    const xcb_window_t later = other.show(QRect(600, 140, 300, 200), Qt::blue, QStringLiteral("Poi"), 4322, true);
    ChildProcess app = startWithQuickPreview();
    const auto activate = [](xcb_window_t window) {
        return runTool(QStringLiteral("xdotool"),
                       {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)})
                   .exitCode == 0;
    };
    ASSERT_TRUE(activate(viewer));

    // Another window comes to the front while the question is up: the window manager gives
    // it the focus back once the question goes, but the URL came while the viewer was in front.
    const QByteArray png = captureConfirmed(app.pid(), QStringLiteral("vorlix://active-window"), nullptr,
                                            [&] { EXPECT_TRUE(activate(later)); });
    ASSERT_FALSE(png.isEmpty());
    const QImage shot = ImageCoding::decode(png);
    EXPECT_EQ(shot.width() * shot.height() - otherThan(shot, shot.rect(), qRgb(255, 0, 0)), 300 * 200);
    const std::optional<QString> description = ImageCoding::description(png);
    ASSERT_TRUE(description.has_value());
    const HistoryEntry entry = decodeHistoryEntry(description->toStdString());
    EXPECT_EQ(entry.captureKind, CaptureKind::window);
    EXPECT_EQ(entry.sourceAppName, "Viewer");
    EXPECT_EQ(entry.sourceAppBundleID, "org.example.Viewer");
    EXPECT_TRUE(app.isRunning());
    other.destroy(viewer);
    other.destroy(later);
}

} // namespace
