#pragma once
// The commands of an editor window, one row of facts each in `editorCommandRows`: the title
// of its menu item, its picture, the keys that run it in the window and what the session
// must allow for it to work. The menu bar, the
// property bar's and column's buttons, the toolbar's tool tips and the window's shortcuts
// read the rows; the window's EditorCommands gives each command its handler and its check
// of whether it can act now, in a table of its own held to the same enumeration. A new
// command is an enumerator, its row here and its row there: neither table compiles
// without it. Both are held to the enumeration there, side by side, so that one compile
// names a new command's missing row in each.

#include "app/support/Picture.h"
#include "core/model/EnumerationTable.h"
#include "platform/ScreenCapabilities.h"

#include <QKeyCombination>
#include <QKeySequence>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>

class QAction;
class QObject;

namespace vorlix {

enum class EditorCommand : std::uint8_t {
    closeWindow,
    saveDocument,
    saveDocumentAs,
    copyImage,
    exportImage,
    shareImage,
    pageSetup,
    print,
    undo,
    redo,
    cut,
    copy,
    paste,
    deleteSelection,
    selectAll,
    selectTool, // its item carries the tool's case name
    addImageFromFile,
    addRecentShot, // its item carries the shot's file path (or file URL)
    addNewCapture,
    addWindowCapture,
    addFromClipboard,
    setLayoutMode, // its item's tag: 0 vertical, 1 horizontal, 2 grid
    setSpacing,    // its item's tag: the points between panels
    arrangePanels,
    numberPanels,
    removePanelNumbers,
    rotateLeft,
    rotateRight,
    flipHorizontally,
    flipVertically,
    showDocumentSettings,
    exportGuide,
    pinImage,
    zoomIn,
    zoomOut,
    zoomActualSize,
    zoomToFit,
    toggleRulers,
};

struct EditorCommandRow {
    EditorCommand command;
    // The menu item's title; empty for a command whose items are titled by what they carry
    // (a tool, a number of points, a shot's date).
    std::u16string_view title = {};
    // The menu item's picture; none for items pictured by what they carry, or by nothing.
    std::optional<Picture> picture = std::nullopt;
    // The keys that run it in its window; the first is shown beside its title and in tool
    // tips. Qt::Key_unknown: none.
    std::array<QKeyCombination, 2> keys = {};
    // What the session must allow for it to work: where it does not, the command is
    // disabled with the session's reason.
    std::optional<ScreenCapability> needs = std::nullopt;
};

namespace editorCommands {

using C = EditorCommand;
using P = Picture;
constexpr QKeyCombination none{};

// One row per command, in the order of the enumeration.
inline constexpr std::array rows = std::to_array<EditorCommandRow>({
    {.command = C::closeWindow,
     .title = u"Chiudi",
     .picture = P::xmark,
     .keys = {Qt::CTRL | Qt::Key_W, Qt::CTRL | Qt::Key_F4}},
    {.command = C::saveDocument,
     .title = u"Salva progetto…",
     .picture = P::squareAndArrowDown,
     .keys = {Qt::CTRL | Qt::Key_S}},
    {.command = C::saveDocumentAs,
     .title = u"Salva progetto con nome…",
     .picture = P::squareAndArrowDownOnSquare,
     .keys = {Qt::CTRL | Qt::SHIFT | Qt::Key_S}},
    {.command = C::copyImage,
     .title = u"Copia immagine",
     .picture = P::docOnDoc,
     .keys = {Qt::CTRL | Qt::SHIFT | Qt::Key_C}},
    {.command = C::exportImage,
     .title = u"Esporta immagine…",
     .picture = P::squareAndArrowUp,
     .keys = {Qt::CTRL | Qt::SHIFT | Qt::Key_E}},
    {.command = C::shareImage, .title = u"Condividi…", .picture = P::paperplane},
    {.command = C::pageSetup,
     .title = u"Formato di stampa…",
     .picture = P::docBadgeGearshape,
     .keys = {Qt::CTRL | Qt::SHIFT | Qt::Key_P}},
    {.command = C::print, .title = u"Stampa…", .picture = P::printer, .keys = {Qt::CTRL | Qt::Key_P}},
    {.command = C::undo, .title = u"Annulla", .picture = P::arrowUturnBackward, .keys = {Qt::CTRL | Qt::Key_Z}},
    {.command = C::redo,
     .title = u"Ripeti",
     .picture = P::arrowUturnForward,
     .keys = {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Qt::CTRL | Qt::Key_Y}},
    {.command = C::cut, .title = u"Taglia", .picture = P::scissors, .keys = {Qt::CTRL | Qt::Key_X}},
    {.command = C::copy, .title = u"Copia", .picture = P::docOnDoc, .keys = {Qt::CTRL | Qt::Key_C}},
    {.command = C::paste, .title = u"Incolla", .picture = P::docOnClipboard, .keys = {Qt::CTRL | Qt::Key_V}},
    {.command = C::deleteSelection, .title = u"Elimina", .picture = P::trash},
    {.command = C::selectAll,
     .title = u"Seleziona tutto",
     .picture = P::checkmarkSquare,
     .keys = {Qt::CTRL | Qt::Key_A}},
    {.command = C::selectTool},
    {.command = C::addImageFromFile,
     .title = u"Aggiungi immagine…",
     .picture = P::plusRectangleOnRectangle,
     .keys = {Qt::CTRL | Qt::SHIFT | Qt::Key_I}},
    {.command = C::addRecentShot},
    {.command = C::addNewCapture,
     .title = u"Aggiungi nuovo scatto…",
     .picture = P::cameraViewfinder,
     .keys = {Qt::CTRL | Qt::ALT | Qt::Key_2}},
    {.command = C::addWindowCapture, .title = u"Scatto di una finestra…", .needs = ScreenCapability::windowCapture},
    {.command = C::addFromClipboard, .title = u"Dagli appunti"},
    {.command = C::setLayoutMode},
    {.command = C::setSpacing},
    {.command = C::arrangePanels, .title = u"Riordina automaticamente", .picture = P::wandAndStars},
    {.command = C::numberPanels, .title = u"Numera i passaggi", .picture = P::listNumber},
    {.command = C::removePanelNumbers, .title = u"Togli la numerazione", .picture = P::minusCircle},
    {.command = C::rotateLeft,
     .title = u"Ruota a sinistra",
     .picture = P::rotateLeft,
     .keys = {Qt::CTRL | Qt::ALT | Qt::Key_L}},
    {.command = C::rotateRight,
     .title = u"Ruota a destra",
     .picture = P::rotateRight,
     .keys = {Qt::CTRL | Qt::ALT | Qt::Key_R}},
    {.command = C::flipHorizontally, .title = u"Capovolgi in orizzontale", .picture = P::flipHorizontally},
    {.command = C::flipVertically, .title = u"Capovolgi in verticale", .picture = P::flipVertically},
    {.command = C::showDocumentSettings, .title = u"Sfondo e cornice…", .picture = P::photoArtframe},
    {.command = C::exportGuide, .title = u"Esporta come guida…", .picture = P::listBulletRectanglePortrait},
    {.command = C::pinImage, .title = u"Metti sul leggio", .picture = P::pin, .keys = {Qt::CTRL | Qt::ALT | Qt::Key_P}},
    {.command = C::zoomIn,
     .title = u"Ingrandisci",
     .picture = P::plusMagnifyingglass,
     .keys = {Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::Key_Equal}},
    {.command = C::zoomOut, .title = u"Riduci", .picture = P::minusMagnifyingglass, .keys = {Qt::CTRL | Qt::Key_Minus}},
    {.command = C::zoomActualSize,
     .title = u"Dimensioni reali",
     .picture = P::oneMagnifyingglass,
     .keys = {Qt::CTRL | Qt::Key_0}},
    {.command = C::zoomToFit,
     .title = u"Adatta alla finestra",
     .picture = P::arrowUpLeftAndArrowDownRight,
     .keys = {Qt::CTRL | Qt::Key_9}},
    {.command = C::toggleRulers,
     .title = u"Mostra i righelli",
     .picture = P::ruler,
     .keys = {Qt::CTRL | Qt::META | Qt::Key_R}},
});

// The first command with a key that an earlier command runs already.
constexpr std::optional<EditorCommand> commandWithATakenKey()
{
    constexpr std::size_t width = std::tuple_size_v<decltype(EditorCommandRow::keys)>;
    for (std::size_t i = 0; i < rows.size() * width; ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (rows[i / width].keys[i % width] != none &&
                rows[i / width].keys[i % width] == rows[j / width].keys[j % width])
                return rows[i / width].command;
    return std::nullopt;
}
static_assert(noRowAtFault<commandWithATakenKey>(), "no key runs two editor commands");

} // namespace editorCommands

constexpr const EditorCommandRow& row(EditorCommand command) { return editorCommands::rows[std::size_t(command)]; }

// "Ruota a sinistra".
QString commandTitle(EditorCommand command);
// The key shown for the command; empty for none.
QKeySequence commandKey(EditorCommand command);
// "Copia l'immagine annotata negli appunti (Ctrl+Maiusc+C)": a tool tip and the key of the
// command it runs, when it has one.
QString toolTipWithKey(const QString& toolTip, EditorCommand command);
// "Ruota a sinistra (Ctrl+Alt+L)": the title and the key.
QString commandToolTip(EditorCommand command);
// A menu item as the row shows it (its title or `title`, its key and picture), running
// nothing yet; it belongs to `parent`.
QAction* commandMenuItem(EditorCommand command, QObject* parent, const QString& title = {});

} // namespace vorlix
