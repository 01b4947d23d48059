/*
 * Gives menu items pictures by their titles. `symbol` looks a title up in a fixed table of Italian
 * titles and symbol names, and `icon` renders a symbol at menu size. `apply` walks a menu and its
 * submenus and gives a picture to each item that has none and whose title, taken before any tab,
 * the table knows, exactly or by prefix.
 */
#include "app/shell/menus/MenuIcons.h"

#include "app/support/SymbolIcons.h"

#include <QAction>
#include <QMenu>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace vorlix::MenuIcons {

namespace {

// One table row: a title, matched whole or as the start of an item's title, and the symbol it
// gets.
struct TitleSymbol {
    std::u16string_view title;
    std::string_view symbol;
};

// Read in order: the first exact key wins, and of equally long prefixes the earlier.
constexpr std::array<TitleSymbol, 71> titles{{
    {u"Informazioni su", "info.circle"},
    {u"Impostazioni…", "gearshape"},
    {u"Nascondi altre", "eye.slash"},
    {u"Nascondi", "eye.slash"},
    {u"Mostra tutte", "eye"},
    {u"Esci", "power"},
    {u"Avvia al login", "arrow.right.circle"},
    {u"Riapri l'ultimo scatto", "arrow.counterclockwise"},
    {u"Cattura area", "rectangle.dashed"},
    {u"Cattura schermo intero", "display"},
    {u"Riconosci testo/QR", "text.viewfinder"},
    {u"Tutto in uno", "viewfinder"},
    {u"Altro", "ellipsis.circle"},
    {u"Ripeti cattura area", "repeat"},
    {u"Cattura area di misura fissa", "aspectratio"},
    {u"Cattura finestra attiva", "macwindow"},
    {u"Cattura una finestra", "macwindow.on.rectangle"},
    {u"Cattura ritardata", "timer"},
    {u"Cattura a scorrimento", "scroll"},
    {u"Apri file…", "photo"},
    {u"Carica dagli appunti", "doc.on.clipboard"},
    {u"Apri progetto…", "doc"},
    {u"Mostra tutta la cronologia…", "clock"},
    {u"Leggio", "pin"},
    {u"Togli «Trasparente ai clic»", "hand.tap"},
    {u"Chiudi tutti", "xmark"},
    {u"Apri recenti", "clock"},
    {u"Apri…", "folder"},
    {u"Chiudi", "xmark"},
    {u"Salva progetto con nome…", "square.and.arrow.down.on.square"},
    {u"Salva progetto…", "square.and.arrow.down"},
    {u"Copia immagine", "doc.on.doc"},
    {u"Esporta immagine…", "square.and.arrow.up"},
    {u"Condividi…", "paperplane"},
    {u"Formato di stampa…", "doc.badge.gearshape"},
    {u"Stampa…", "printer"},
    {u"Annulla", "arrow.uturn.backward"},
    {u"Ripeti", "arrow.uturn.forward"},
    {u"Ripristina", "arrow.uturn.forward"},
    {u"Taglia", "scissors"},
    {u"Copia", "doc.on.doc"},
    {u"Incolla", "doc.on.clipboard"},
    {u"Elimina", "trash"},
    {u"Seleziona tutto", "checkmark.square"},
    {u"Aggiungi immagine…", "plus.rectangle.on.rectangle"},
    {u"Aggiungi scatto recente", "clock.arrow.circlepath"},
    {u"Aggiungi nuovo scatto…", "camera.viewfinder"},
    {u"Disposizione", "square.grid.2x2"},
    {u"Verticale", "rectangle.split.1x2"},
    {u"Orizzontale", "rectangle.split.2x1"},
    {u"Griglia", "square.grid.2x2"},
    {u"Distanza tra i pannelli", "arrow.left.and.right"},
    {u"Riordina automaticamente", "wand.and.stars"},
    {u"Numera i passaggi", "list.number"},
    {u"Togli la numerazione", "minus.circle"},
    {u"Ruota a sinistra", "rotate.left"},
    {u"Ruota a destra", "rotate.right"},
    {u"Capovolgi in orizzontale", "arrow.left.and.right.righttriangle.left.righttriangle.right"},
    {u"Capovolgi in verticale", "arrow.up.and.down.righttriangle.up.righttriangle.down"},
    {u"Sfondo e cornice…", "photo.artframe"},
    {u"Esporta come guida…", "list.bullet.rectangle.portrait"},
    {u"Metti sul leggio", "pin"},
    {u"Ingrandisci", "plus.magnifyingglass"},
    {u"Riduci", "minus.magnifyingglass"},
    {u"Dimensioni reali", "1.magnifyingglass"},
    {u"Adatta alla finestra", "arrow.up.left.and.arrow.down.right"},
    {u"Mostra i nomi sotto le icone", "textformat"},
    {u"Mostra i righelli", "ruler"},
    {u"Contrai", "minus.rectangle"},
    {u"Ridimensiona", "arrow.up.left.and.arrow.down.right"},
    {u"Porta tutto in primo piano", "macwindow.on.rectangle"},
}};

constexpr int menuIconSize = 16;

// The title without the key text after a tab: "Esci\tCtrl+Q" gives "Esci".
QString titleOf(const QAction& action)
{
    const QString text = action.text();
    const qsizetype tab = text.indexOf(u'\t');
    return tab < 0 ? text : text.left(tab);
}

} // namespace

// An exact match returns at once. Otherwise the longest key that begins the title wins, and an
// earlier row keeps a tie because only a strictly longer key replaces `best`. So "Nascondi altre
// finestre" takes the "Nascondi altre" row over "Nascondi". No key is empty, so an empty title
// matches nothing.
std::optional<std::string_view> symbol(const QString& title)
{
    const QStringView view(title);
    const TitleSymbol* best = nullptr;
    for (const TitleSymbol& row : titles) {
        const QStringView key(row.title.data(), qsizetype(row.title.size()));
        if (view == key)
            return row.symbol;
        if (view.startsWith(key) && (!best || key.size() > qsizetype(best->title.size())))
            best = &row;
    }
    if (!best)
        return std::nullopt;
    return best->symbol;
}

QIcon icon(std::string_view symbol) { return SymbolIcons::icon(symbol, menuIconSize); }

// Separators are skipped, and an item that already has an icon keeps it. A submenu's own item gets
// a picture by its title before the submenu is walked in turn.
void apply(QMenu& menu)
{
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            continue;
        if (action->icon().isNull())
            if (const std::optional<std::string_view> name = symbol(titleOf(*action)))
                action->setIcon(icon(*name));
        if (QMenu* submenu = action->menu())
            apply(*submenu);
    }
}

} // namespace vorlix::MenuIcons
