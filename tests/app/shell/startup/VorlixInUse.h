#pragma once
// The program as a person uses it: started as a child process on a desktop with a window
// manager and a system tray, with its own settings, folders and socket in a temporary
// folder; later starts hand it files and URLs. For the test programs of the application
// on the desktop, which define VORLIX_EXECUTABLE.

#include "core/formats/HistoryEntry.h"
#include "core/formats/ProjectPackageWriter.h"
#include "core/imaging/ImageCoding.h"
#include "support/desktop/ChildProcess.h"
#include "support/desktop/Desktop.h"
#include "support/desktop/DesktopTools.h"
#include "support/desktop/FixtureWindow.h"
#include "support/desktop/ProgramDesktop.h"
#include "support/desktop/ProgramHome.h"
#include "support/desktop/ProgramOnDesktop.h"
#include "support/desktop/TrayProbe.h"

#include <QDir>
#include <QFile>
#include <QMargins>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace vorlix::test {

inline const QString editorTitlePattern = QStringLiteral("^Progetto ");

// A number xwininfo or xprop prints after `label`.
inline std::optional<int> numberAfter(const QString& text, const QString& label)
{
    const qsizetype at = text.indexOf(label);
    if (at < 0)
        return std::nullopt;
    bool ok = false;
    const int value = text.mid(at + label.size()).section(u'\n', 0, 0).trimmed().toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// A managed window's frame as the X server has it: the client's place on the screen grown
// by the frame the window manager reports.
inline std::optional<QRect> frameOnScreen(const QString& window)
{
    const QString client =
        QString::fromLatin1(runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}).output);
    const QStringList extents =
        QString::fromLatin1(
            runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")})
                .output)
            .section(u'=', 1)
            .split(u',');
    const std::optional<int> x = numberAfter(client, QStringLiteral("Absolute upper-left X:"));
    const std::optional<int> y = numberAfter(client, QStringLiteral("Absolute upper-left Y:"));
    const std::optional<int> width = numberAfter(client, QStringLiteral("Width:"));
    const std::optional<int> height = numberAfter(client, QStringLiteral("Height:"));
    if (!x || !y || !width || !height || extents.size() != 4)
        return std::nullopt;
    const QMargins frame(extents[0].trimmed().toInt(), extents[2].trimmed().toInt(), extents[1].trimmed().toInt(),
                         extents[3].trimmed().toInt());
    return QRect(*x, *y, *width, *height).marginsAdded(frame);
}

struct VorlixInUse : testing::Test, ProgramOnDesktop {
    QTemporaryDir files; // what the user opens, kept apart from the program's folders
    QString historyFolder = home.filePath(QStringLiteral("Downloads/Vorlix"));

    // The settings the program reads at start: its INI file under XDG_CONFIG_HOME.
    void writeSetting(const QString& key, const QString& value) const
    {
        QSettings ini(home.filePath(QStringLiteral("config/Vorlix/Vorlix.ini")), QSettings::IniFormat);
        ini.setValue(key, value);
        ini.sync();
    }

    // A later start with `arguments`: it hands them over and ends at once.
    void startLater(const QStringList& arguments) const
    {
        QProcess second;
        second.setProcessEnvironment(withEntries(environment()));
        second.start(QStringLiteral(VORLIX_EXECUTABLE), arguments);
        ASSERT_TRUE(second.waitForFinished(10000));
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().data();
    }

    // A project of one panel showing `picture` (PNG data of `pixelSize`) with
    // `annotations`, saved as `name` among the user's files; its path.
    QString writeProject(const QString& name, const QByteArray& picture, QSize pixelSize,
                         std::vector<Annotation> annotations = {}) const
    {
        const QString path = files.filePath(name);
        DocumentModel document;
        Panel panel;
        panel.id = QUuid::createUuid();
        panel.imageID = QUuid::createUuid();
        panel.pixelSize = {double(pixelSize.width()), double(pixelSize.height())};
        panel.annotations = std::move(annotations);
        document.panels = {panel};
        ImageStore images;
        images.add({picture, QStringLiteral("png")}, panel.imageID);
        ProjectPackage::write(document, images, path);
        return path;
    }
    static QByteArray quadrantsPng(QSize size = {64, 48})
    {
        return *ImageCoding::encode(FixtureWindow::quadrants(size), ImageType::png, 1, 0.9);
    }

    QStringList shots() const
    {
        return QDir(historyFolder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    }

    // The shot the history folder holds beyond `known`, once whole; a null image when none
    // comes within a few seconds.
    QImage newShot(const QStringList& known) const
    {
        QImage shot;
        waitUntil(
            [&] {
                for (const QString& name : shots())
                    if (!known.contains(name))
                        shot = ImageCoding::decode(contents(QDir(historyFolder).filePath(name)));
                return !shot.isNull();
            },
            10s);
        return shot.convertToFormat(QImage::Format_RGB32);
    }

    static QStringList visibleWindowsOf(pid_t pid)
    {
        return visibleWindows({QStringLiteral("--pid"), QString::number(pid)});
    }
    static bool editorShown() { return !visibleWindows({QStringLiteral("--name"), editorTitlePattern}).isEmpty(); }

    // Whether `window` lies over `below` on the screen, as the X server stacks them, within
    // a few seconds.
    static bool liesOver(const QString& window, const QString& below)
    {
        return waitUntil(
            [&] {
                const std::optional<int> place = stackingPlace(window.toUInt());
                const std::optional<int> under = stackingPlace(below.toUInt());
                return place && under && *place > *under;
            },
            3s);
    }

    static QRect screen() { return QRect(0, 0, programDesktop.width, programDesktop.height); }

    // Whether a window of the program covers the whole screen, as its overlay does.
    static bool overlayShown(pid_t pid)
    {
        for (const QString& window : visibleWindowsOf(pid))
            if (windowGeometry(window) == screen())
                return true;
        return false;
    }

    // Presses the area hot key until the program's overlay covers the screen (the key is
    // grabbed a moment after the tray icon shows).
    static bool openOverlayWithHotkey(pid_t pid, const QString& keys = QStringLiteral("ctrl+shift+2"))
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!sendKeys(keys))
                return false;
            if (waitUntil([pid] { return overlayShown(pid); }, 4s)) {
                // The overlay takes the pointer as it shows; give it that turn.
                processEventsFor(300ms);
                return true;
            }
        }
        return false;
    }

    static bool drag(QPoint from, QPoint to)
    {
        return runTool(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                        QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                        QString::number((from.x() + to.x()) / 2), QString::number((from.y() + to.y()) / 2),
                        QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y()),
                        QStringLiteral("mouseup"), QStringLiteral("1")})
                   .exitCode == 0;
    }

    // A window of four coloured quadrants at a place the window manager leaves alone.
    struct Fixture {
        QImage picture = FixtureWindow::quadrants({400, 300});
        QPoint topLeft{200, 150};
        FixtureWindow window{picture, topLeft, QStringLiteral("Quadranti")};
        Fixture() { window.setFlags(window.flags() | Qt::X11BypassWindowManagerHint); }
    };

    // Drives a capture of part of the fixture with the hot key; returns the shot's file.
    QString captureFixturePart(pid_t pid, const Fixture& fixture, const QRect& area)
    {
        if (!openOverlayWithHotkey(pid)) {
            ADD_FAILURE() << "no overlay after the hot key\n" << log().data();
            return {};
        }
        const QPoint from = fixture.topLeft + area.topLeft();
        if (!drag(from, from + QPoint(area.width(), area.height()))) {
            ADD_FAILURE() << "xdotool could not drag";
            return {};
        }
        // Until the file is whole.
        const auto shotWritten = [&] {
            return !shots().isEmpty() &&
                   !ImageCoding::decode(contents(QDir(historyFolder).filePath(shots().front()))).isNull();
        };
        if (!waitUntil(shotWritten, 10s)) {
            ADD_FAILURE() << "no shot in " << historyFolder.toStdString() << "\n" << log().data();
            return {};
        }
        EXPECT_EQ(shots().size(), 1);
        return QDir(historyFolder).filePath(shots().front());
    }

    // The shot's pixels are the fixture's in `area`, and it carries its history entry.
    static void expectShotOf(const QByteArray& png, const Fixture& fixture, const QRect& area)
    {
        const QImage image = ImageCoding::decode(png).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(image, fixture.picture.copy(area).convertToFormat(QImage::Format_RGB32))
            << image.width() << "x" << image.height();
        const std::optional<QString> description = ImageCoding::description(png);
        ASSERT_TRUE(description.has_value());
        const HistoryEntry entry = decodeHistoryEntry(description->toStdString());
        EXPECT_FALSE(entry.id.isNull());
        EXPECT_EQ(entry.captureKind, CaptureKind::area);
        EXPECT_EQ(entry.pixelWidth, area.width());
        EXPECT_EQ(entry.pixelHeight, area.height());
        EXPECT_LT(std::abs(entry.date.secsTo(QDateTime::currentDateTimeUtc())), 120);
    }

    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace vorlix::test
