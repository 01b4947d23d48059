#pragma once
// One of the program's named notifications ("VorlixPaletteDidChange"), without payload.
// Each is declared once, as an `inline constexpr Notification` beside what posts it (a
// settings key's row, the settings store, the update checker); it is posted on a
// NotificationCenter and observed by that same declaration, so that no listener spells a
// name and the compiler knows every one. Two notifications are the same when their names
// are.

#include <QString>

#include <string_view>

namespace vorlix {

struct Notification {
    const char* name;

    QString text() const { return QString::fromLatin1(name); }

    friend bool operator==(Notification a, Notification b) { return std::string_view(a.name) == b.name; }
};

} // namespace vorlix
