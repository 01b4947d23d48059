#pragma once
// Every user command of the shell, whatever its source (menus, hot keys, URLs), as one
// value; the command centre gives it its effect. Not persisted.
//
// Each kind has one row of facts, `row(kind)`: its title and icon in the menus, the global
// hot key that runs it, the words a "vorlix:" URL names it by and whether a URL must have
// it confirmed. The tray menu, the menu bar, URL commands and the shortcut settings read
// the rows, so a new command is a new kind and its row; the static_assert below the table
// fails until both are there, in the same order.

#include "core/formats/CaptureSize.h"
#include "core/formats/HotkeyConfiguration.h"
#include "core/model/Json.h"

#include <QKeyCombination>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>
#include <string_view>

namespace vorlix {

struct AppCommand {
    enum class Kind {
        captureFixedArea, // `size`; none: the last size used
        openHistoryEntry, // `entryID`
        openFromClipboard,
        captureArea,
        captureFullScreen,
        captureRepeatArea,
        captureCustomFixedArea,
        captureDelayed,
        recognizeText,
        captureAllInOne,
        captureWindow,
        captureActiveWindow,
        captureScrolling,
        unlockPinnedWindows,
        closePinnedWindows,
        reopenLastShot,
        openImageFile,
        openProject,
        openSettings,
        toggleLaunchAtLogin,
        toggleToolbarLabels,
        showHistoryFolder,
    };

    Kind kind = Kind::captureArea;
    std::optional<CaptureSize> size; // captureFixedArea only
    QUuid entryID;                   // openHistoryEntry only

    AppCommand() = default;
    AppCommand(Kind k) : kind(k) {} // NOLINT: a command without payload reads as its kind

    static AppCommand fixedArea(std::optional<CaptureSize> size)
    {
        AppCommand command(Kind::captureFixedArea);
        command.size = size;
        return command;
    }
    static AppCommand historyEntry(const QUuid& id)
    {
        AppCommand command(Kind::openHistoryEntry);
        command.entryID = id;
        return command;
    }

    bool operator==(const AppCommand&) const = default;
};

template <>
struct EnumTexts<AppCommand::Kind> {
    using K = AppCommand::Kind;
    static constexpr const char* typeName = "AppCommand";
    static constexpr std::array table{
        std::pair{K::captureFixedArea, std::string_view("captureFixedArea")},
        std::pair{K::openHistoryEntry, std::string_view("openHistoryEntry")},
        std::pair{K::openFromClipboard, std::string_view("openFromClipboard")},
        std::pair{K::captureArea, std::string_view("captureArea")},
        std::pair{K::captureFullScreen, std::string_view("captureFullScreen")},
        std::pair{K::captureRepeatArea, std::string_view("captureRepeatArea")},
        std::pair{K::captureCustomFixedArea, std::string_view("captureCustomFixedArea")},
        std::pair{K::captureDelayed, std::string_view("captureDelayed")},
        std::pair{K::recognizeText, std::string_view("recognizeText")},
        std::pair{K::captureAllInOne, std::string_view("captureAllInOne")},
        std::pair{K::captureWindow, std::string_view("captureWindow")},
        std::pair{K::captureActiveWindow, std::string_view("captureActiveWindow")},
        std::pair{K::captureScrolling, std::string_view("captureScrolling")},
        std::pair{K::unlockPinnedWindows, std::string_view("unlockPinnedWindows")},
        std::pair{K::closePinnedWindows, std::string_view("closePinnedWindows")},
        std::pair{K::reopenLastShot, std::string_view("reopenLastShot")},
        std::pair{K::openImageFile, std::string_view("openImageFile")},
        std::pair{K::openProject, std::string_view("openProject")},
        std::pair{K::openSettings, std::string_view("openSettings")},
        std::pair{K::toggleLaunchAtLogin, std::string_view("toggleLaunchAtLogin")},
        std::pair{K::toggleToolbarLabels, std::string_view("toggleToolbarLabels")},
        std::pair{K::showHistoryFolder, std::string_view("showHistoryFolder")},
    };
};

// The facts of one kind of command.
struct CommandRow {
    AppCommand::Kind kind;
    // The menu item's title; "%1" stands for the capture delay in seconds. Empty for a
    // command whose items are titled by what they carry (a shot's date).
    std::u16string_view title;
    // The picture of its menu items (SymbolIcons); empty: none.
    std::string_view symbol = {};
    // The global hot key that runs it, shown after the title in the tray menu.
    std::optional<HotkeyAction> hotkey = {};
    // The name in the shortcut settings, where it differs from the title.
    std::u16string_view hotkeyTitle = {};
    // The key shown after the title in every menu, and the menu bar's shortcut.
    std::optional<QKeyCombination> menuKey = {};
    // What a "vorlix:" URL names it by; "capture/" may come before a capture word.
    std::array<std::string_view, 2> urlWords = {};
    bool isCaptureWord = false;
    // A URL capture that takes a picture without the user choosing it is confirmed first.
    bool confirmedFromURL = false;

    QString menuTitle() const;
};

namespace commandRows {

using K = AppCommand::Kind;

// One row per kind, in the order of the enumeration.
inline constexpr std::array table{
    CommandRow{.kind = K::captureFixedArea,
               .title = u"Cattura area di misura fissa",
               .symbol = "aspectratio",
               .hotkey = HotkeyAction::captureFixedArea,
               .urlWords = {"fixed"},
               .isCaptureWord = true},
    CommandRow{.kind = K::openHistoryEntry, .title = {}},
    CommandRow{.kind = K::openFromClipboard, .title = u"Carica dagli appunti", .symbol = "doc.on.clipboard"},
    CommandRow{.kind = K::captureArea,
               .title = u"Cattura area",
               .symbol = "rectangle.dashed",
               .hotkey = HotkeyAction::captureArea,
               .urlWords = {"area"},
               .isCaptureWord = true},
    CommandRow{.kind = K::captureFullScreen,
               .title = u"Cattura schermo intero",
               .symbol = "display",
               .hotkey = HotkeyAction::captureFullScreen,
               .urlWords = {"screen"},
               .isCaptureWord = true,
               .confirmedFromURL = true},
    CommandRow{.kind = K::captureRepeatArea,
               .title = u"Ripeti cattura area",
               .symbol = "repeat",
               .urlWords = {"repeat"},
               .isCaptureWord = true,
               .confirmedFromURL = true},
    CommandRow{.kind = K::captureCustomFixedArea, .title = u"Altra misura…"},
    CommandRow{.kind = K::captureDelayed,
               .title = u"Cattura ritardata (%1 s)",
               .symbol = "timer",
               .urlWords = {"delayed"},
               .isCaptureWord = true,
               .confirmedFromURL = true},
    CommandRow{.kind = K::recognizeText,
               .title = u"Riconosci testo/QR",
               .symbol = "text.viewfinder",
               .hotkey = HotkeyAction::recognizeText,
               .urlWords = {"text", "ocr"}},
    CommandRow{.kind = K::captureAllInOne,
               .title = u"Tutto in uno",
               .symbol = "viewfinder",
               .hotkey = HotkeyAction::captureAllInOne,
               .urlWords = {"all-in-one"},
               .isCaptureWord = true},
    CommandRow{.kind = K::captureWindow,
               .title = u"Cattura una finestra (Maiusc per più finestre)",
               .symbol = "macwindow.on.rectangle",
               .hotkey = HotkeyAction::captureWindow,
               .hotkeyTitle = u"Cattura una finestra",
               .urlWords = {"window"},
               .isCaptureWord = true},
    CommandRow{.kind = K::captureActiveWindow,
               .title = u"Cattura finestra attiva",
               .symbol = "macwindow",
               .hotkey = HotkeyAction::captureActiveWindow,
               .urlWords = {"active-window"},
               .isCaptureWord = true,
               .confirmedFromURL = true},
    CommandRow{.kind = K::captureScrolling,
               .title = u"Cattura a scorrimento",
               .symbol = "scroll",
               .hotkey = HotkeyAction::captureScrolling,
               .urlWords = {"scroll", "scroll-up"},
               .isCaptureWord = true},
    CommandRow{.kind = K::unlockPinnedWindows, .title = u"Togli «Trasparente ai clic»", .symbol = "hand.tap"},
    CommandRow{.kind = K::closePinnedWindows, .title = u"Chiudi tutti", .symbol = "xmark"},
    CommandRow{.kind = K::reopenLastShot, .title = u"Riapri l'ultimo scatto", .symbol = "arrow.counterclockwise"},
    CommandRow{.kind = K::openImageFile, .title = u"Apri file…", .symbol = "photo"},
    CommandRow{.kind = K::openProject, .title = u"Apri progetto…", .symbol = "doc"},
    CommandRow{.kind = K::openSettings,
               .title = u"Impostazioni…",
               .symbol = "gearshape",
               .menuKey = Qt::CTRL | Qt::Key_Comma,
               .urlWords = {"settings"}},
    CommandRow{.kind = K::toggleLaunchAtLogin, .title = u"Avvia al login", .symbol = "arrow.right.circle"},
    CommandRow{.kind = K::toggleToolbarLabels, .title = u"Mostra i nomi sotto le icone", .symbol = "textformat"},
    CommandRow{.kind = K::showHistoryFolder,
               .title = u"Mostra tutta la cronologia…",
               .symbol = "clock",
               .urlWords = {"history"}},
};

constexpr bool inEnumerationOrder()
{
    for (std::size_t i = 0; i < table.size(); ++i)
        if (std::size_t(table[i].kind) != i)
            return false;
    return table.size() == EnumTexts<K>::table.size();
}
static_assert(inEnumerationOrder(), "one command row per AppCommand::Kind, in the enumeration's order");

} // namespace commandRows

inline const CommandRow& row(AppCommand::Kind kind) { return commandRows::table[std::size_t(kind)]; }

// The name a global hot key's command goes by in the shortcut settings.
QString hotkeyTitle(HotkeyAction action);

// The command a global hot key runs: the one whose row names it; the fixed-area key
// captures the last size used.
AppCommand commandFor(HotkeyAction action);

} // namespace vorlix
