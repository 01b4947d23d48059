#pragma once
// The interface's pictures by symbol name ("gearshape", "pin", "xmark.circle" …), for
// menus, the property column and the settings tabs: the desktop theme's icon of that
// meaning, else one drawn here, so that a desktop without an icon theme (a bare X server)
// shows them too. Drawn ones are mask icons, which menus and buttons tint.

#include <QIcon>

#include <string_view>

namespace vorlix::SymbolIcons {

// The icon of `symbol`, drawn ones at `side` × `side` logical pixels; a null icon for a
// name the table does not hold.
QIcon icon(std::string_view symbol, int side);

// Whether a picture is drawn here for `symbol` when the theme has none.
bool isDrawn(std::string_view symbol);

} // namespace vorlix::SymbolIcons
