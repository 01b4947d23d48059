#pragma once
// What tests and benchmarks that start the program itself share: the environment that
// keeps every folder of the program inside a temporary one, xdotool's view of its
// windows, and its tray menu opened.

#include "support/EventLoopWaits.h"
#include "support/desktop/DesktopTools.h"
#include "support/desktop/TrayProbe.h"

#include <QMap>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace vorlix::test {

// Every folder inside `root`, its runtime folder too (so its own instance socket), X11,
// no session bus: the tray icon goes to the tray through XEmbed; and the program's own
// log lines on its error output (what later starts hand over, update checks).
inline std::vector<std::string> programEnvironment(const QString& root)
{
    const std::string path = root.toStdString();
    return {"HOME=" + path,
            "QT_LOGGING_RULES=vorlix.*.info=true",
            "XDG_CONFIG_HOME=" + path + "/config",
            "XDG_DATA_HOME=" + path + "/data",
            "XDG_CACHE_HOME=" + path + "/cache",
            "XDG_RUNTIME_DIR=" + path,
            "QT_QPA_PLATFORM=xcb",
            "DBUS_SESSION_BUS_ADDRESS=unix:path=" + path + "/no-bus"};
}

// This process's environment with the "NAME=value" entries over it, for QProcess.
inline QProcessEnvironment withEntries(const std::vector<std::string>& entries)
{
    QProcessEnvironment result = QProcessEnvironment::systemEnvironment();
    for (const std::string& entry : entries) {
        const QString text = QString::fromStdString(entry);
        const qsizetype equals = text.indexOf(u'=');
        result.insert(text.left(equals), text.mid(equals + 1));
    }
    return result;
}

// The ids of the shown windows that match xdotool search criteria ("--pid", "1234").
inline QStringList visibleWindows(const QStringList& criteria)
{
    QStringList arguments = {QStringLiteral("search"), QStringLiteral("--onlyvisible")};
    arguments << criteria;
    QStringList found =
        QString::fromLatin1(runTool(QStringLiteral("xdotool"), arguments).output).split(u'\n', Qt::SkipEmptyParts);
    // xdotool names a window twice when it meets it twice in the tree, as it may while a
    // window manager reparents it.
    found.removeDuplicates();
    return found;
}

// A window's place on the screen, from xdotool's shell-style answer.
inline std::optional<QRect> windowGeometry(const QString& window)
{
    const ToolResult found =
        runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    QMap<QString, int> values;
    for (const QString& line : QString::fromLatin1(found.output).split(u'\n', Qt::SkipEmptyParts))
        values.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
    if (!values.contains(QStringLiteral("WIDTH")))
        return std::nullopt;
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

// A window's client area on the screen as the X server has it (xwininfo), which holds under
// every window manager, where xdotool's answer above may be off by the frame.
inline std::optional<QRect> clientPlace(const QString& window)
{
    const QString told =
        QString::fromLatin1(runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}).output);
    const auto value = [&](const QString& label) {
        const qsizetype at = told.indexOf(label);
        return at < 0 ? -1 : told.mid(at + label.size()).section(u'\n', 0, 0).trimmed().toInt();
    };
    const QRect place(value(QStringLiteral("Absolute upper-left X:")), value(QStringLiteral("Absolute upper-left Y:")),
                      value(QStringLiteral("Width:")), value(QStringLiteral("Height:")));
    return place.width() > 0 && place.height() > 0 ? std::optional(place) : std::nullopt;
}

// Opens the tray menu of process `pid` with the icon's right button, once the tray shows
// the icon (a program that has just started may not have it embedded yet); the menu's
// window once it shows (the new window of the program taller than a tooltip). Keys for the
// menu go to that window (sendKeysTo). A busy desktop may lose a click: the icon is clicked
// again while no menu shows, three times at most.
inline std::optional<QString> openTrayMenu(pid_t pid)
{
    const TrayProbe tray;
    std::optional<std::uint32_t> icon;
    if (!waitUntil([&] { return (icon = tray.embeddedIconOf(pid)).has_value(); }, std::chrono::seconds(10)))
        return std::nullopt;
    const std::optional<QRect> place = tray.screenRect(*icon);
    if (!place)
        return std::nullopt;
    const QStringList before = visibleWindows({QStringLiteral("--pid"), QString::number(pid)});
    std::optional<QString> menu;
    const auto menuShown = [&] {
        for (const QString& window : visibleWindows({QStringLiteral("--pid"), QString::number(pid)}))
            if (!before.contains(window))
                if (const std::optional<QRect> shown = windowGeometry(window); shown && shown->height() > 100)
                    menu = window;
        return menu.has_value();
    };
    for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
        if (!movePointer(place->center().x(), place->center().y()) || !click(3))
            return std::nullopt;
        waitUntil(menuShown, std::chrono::seconds(5));
    }
    return menu;
}

} // namespace vorlix::test
