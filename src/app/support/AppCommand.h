#pragma once
// Every user command of the shell, whatever its source (menus, hot keys, URLs), as one
// value; the command centre gives it its effect. Not persisted.
//
// Each kind has one row of facts, `row(kind)`: its title and icon in the menus, the global
// hot key that runs it, the words a "vorlix:" URL names it by, whether a URL must have it
// confirmed and what the session must allow for it to work. The tray menu, the menu bar, URL commands and the shortcut settings read
// the rows, so a new command is a new kind and its row; the checks below the table fail
// until every kind has its row, in the enumeration's order, and while two commands share
// a URL word.

#include "app/support/Picture.h"
#include "core/formats/CaptureSize.h"
#include "core/formats/HotkeyConfiguration.h"
#include "core/model/EnumerationTable.h"
#include "core/model/Json.h"
#include "platform/ScreenCapabilities.h"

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

// Its texts, for messages and tests, are the enumerators' names: a command is not stored.
template <>
struct EnumTexts<AppCommand::Kind> {
    static constexpr const char* typeName = "AppCommand";
    static constexpr auto table = textsOfEnumerators<AppCommand::Kind>();
};

// A word a "vorlix:" URL names a command by; empty where a command has fewer words. A
// plain pointer: an array of std::string_view given only in part does not evaluate at
// compile time (GCC 12), which the checks of the rows need.
struct URLWord {
    const char* text = nullptr;

    constexpr operator std::string_view() const { return text ? std::string_view(text) : std::string_view(); }
};

// The facts of one kind of command.
struct CommandRow {
    AppCommand::Kind kind;
    // The menu item's title; "%1" stands for the capture delay in seconds. Empty for a
    // command whose items are titled by what they carry (a shot's date).
    std::u16string_view title;
    // The picture of its menu items; none for items pictured by what they carry.
    std::optional<Picture> picture = {};
    // The global hot key that runs it, shown after the title in the tray menu.
    std::optional<HotkeyAction> hotkey = {};
    // The name in the shortcut settings, where it differs from the title.
    std::u16string_view hotkeyTitle = {};
    // The key shown after the title in every menu, and the menu bar's shortcut.
    std::optional<QKeyCombination> menuKey = {};
    // What a "vorlix:" URL names it by; "capture/" may come before a capture word.
    std::array<URLWord, 2> urlWords = {};
    bool isCaptureWord = false;
    // A URL capture that takes a picture without the user choosing it is confirmed first.
    bool confirmedFromURL = false;
    // What the session must allow for it to work: where it does not, its menu items and
    // hot-key field are disabled with the session's reason, and the capture refuses.
    std::optional<ScreenCapability> needs = {};

    QString menuTitle() const;
};

namespace commandRows {

using K = AppCommand::Kind;

// One row per kind, in the order of the enumeration.
inline constexpr std::array table{
    CommandRow{.kind = K::captureFixedArea,
               .title = u"Cattura area di misura fissa",
               .picture = Picture::aspectratio,
               .hotkey = HotkeyAction::captureFixedArea,
               .urlWords = {"fixed"},
               .isCaptureWord = true},
    CommandRow{.kind = K::openHistoryEntry, .title = {}},
    CommandRow{.kind = K::openFromClipboard, .title = u"Carica dagli appunti", .picture = Picture::docOnClipboard},
    CommandRow{.kind = K::captureArea,
               .title = u"Cattura area",
               .picture = Picture::rectangleDashed,
               .hotkey = HotkeyAction::captureArea,
               .urlWords = {"area"},
               .isCaptureWord = true},
    CommandRow{.kind = K::captureFullScreen,
               .title = u"Cattura schermo intero",
               .picture = Picture::display,
               .hotkey = HotkeyAction::captureFullScreen,
               .urlWords = {"screen"},
               .isCaptureWord = true,
               .confirmedFromURL = true},
    CommandRow{.kind = K::captureRepeatArea,
               .title = u"Ripeti cattura area",
               .picture = Picture::repeat,
               .urlWords = {"repeat"},
               .isCaptureWord = true,
               .confirmedFromURL = true},
    CommandRow{.kind = K::captureCustomFixedArea, .title = u"Altra misura…"},
    CommandRow{.kind = K::captureDelayed,
               .title = u"Cattura ritardata (%1 s)",
               .picture = Picture::timer,
               .urlWords = {"delayed"},
               .isCaptureWord = true,
               .confirmedFromURL = true},
    CommandRow{.kind = K::recognizeText,
               .title = u"Riconosci testo/QR",
               .picture = Picture::textViewfinder,
               .hotkey = HotkeyAction::recognizeText,
               .urlWords = {"text", "ocr"}},
    CommandRow{.kind = K::captureAllInOne,
               .title = u"Tutto in uno",
               .picture = Picture::viewfinder,
               .hotkey = HotkeyAction::captureAllInOne,
               .urlWords = {"all-in-one"},
               .isCaptureWord = true},
    CommandRow{.kind = K::captureWindow,
               .title = u"Cattura una finestra (Maiusc per più finestre)",
               .picture = Picture::macwindowOnRectangle,
               .hotkey = HotkeyAction::captureWindow,
               .hotkeyTitle = u"Cattura una finestra",
               .urlWords = {"window"},
               .isCaptureWord = true,
               .needs = ScreenCapability::windowCapture},
    CommandRow{.kind = K::captureActiveWindow,
               .title = u"Cattura finestra attiva",
               .picture = Picture::macwindow,
               .hotkey = HotkeyAction::captureActiveWindow,
               .urlWords = {"active-window"},
               .isCaptureWord = true,
               .confirmedFromURL = true,
               .needs = ScreenCapability::windowCapture},
    CommandRow{.kind = K::captureScrolling,
               .title = u"Cattura a scorrimento",
               .picture = Picture::scroll,
               .hotkey = HotkeyAction::captureScrolling,
               .urlWords = {"scroll", "scroll-up"},
               .isCaptureWord = true,
               .needs = ScreenCapability::scrolling},
    CommandRow{.kind = K::unlockPinnedWindows, .title = u"Togli «Trasparente ai clic»", .picture = Picture::handTap},
    CommandRow{.kind = K::closePinnedWindows, .title = u"Chiudi tutti", .picture = Picture::xmark},
    CommandRow{
        .kind = K::reopenLastShot, .title = u"Riapri l'ultimo scatto", .picture = Picture::arrowCounterclockwise},
    CommandRow{.kind = K::openImageFile, .title = u"Apri file…", .picture = Picture::photo},
    CommandRow{.kind = K::openProject, .title = u"Apri progetto…", .picture = Picture::doc},
    CommandRow{.kind = K::openSettings,
               .title = u"Impostazioni…",
               .picture = Picture::gearshape,
               .menuKey = Qt::CTRL | Qt::Key_Comma,
               .urlWords = {"settings"}},
    CommandRow{.kind = K::toggleLaunchAtLogin, .title = u"Avvia al login", .picture = Picture::arrowRightCircle},
    CommandRow{
        .kind = K::toggleToolbarLabels, .title = u"Mostra i nomi sotto le icone", .picture = Picture::textformat},
    CommandRow{.kind = K::showHistoryFolder,
               .title = u"Mostra tutta la cronologia…",
               .picture = Picture::clock,
               .urlWords = {"history"}},
};

// A URL names one command only: no word of a row is a word of another, or "capture/" and
// another's capture word; words are lower case, as URLs are read. The first command whose
// words break this.
constexpr std::optional<K> commandWithAClashingUrlWord()
{
    constexpr std::string_view capturePrefix = "capture/";
    for (const CommandRow& row : table)
        for (const std::string_view word : row.urlWords) {
            for (const char c : word)
                if (c >= 'A' && c <= 'Z')
                    return row.kind;
            for (const CommandRow& other : table)
                for (const std::string_view otherWord : other.urlWords) {
                    if (&other == &row || word.empty() || otherWord.empty())
                        continue;
                    if (word == otherWord || (other.isCaptureWord && word.starts_with(capturePrefix) &&
                                              word.substr(capturePrefix.size()) == otherWord))
                        return row.kind;
                }
        }
    return std::nullopt;
}
static_assert(everyEnumeratorHasItsRow<table, &CommandRow::kind>(),
              "one command row per AppCommand::Kind, in the enumeration's order");
static_assert(noRowAtFault<commandWithAClashingUrlWord>(), "a URL word names one command only");

} // namespace commandRows

inline const CommandRow& row(AppCommand::Kind kind) { return commandRows::table[std::size_t(kind)]; }

// The name a global hot key's command goes by in the shortcut settings.
QString hotkeyTitle(HotkeyAction action);

// The command a global hot key runs: the one whose row names it; the fixed-area key
// captures the last size used.
AppCommand commandFor(HotkeyAction action);

} // namespace vorlix
