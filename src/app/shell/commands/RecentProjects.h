#pragma once
// The recent projects the menu bar offers, kept in the settings, newest first.

#include <QString>

namespace vorlix {

class Settings;

namespace RecentProjects {

inline constexpr int limit = 10;

// Puts an opened or saved project at the top, once, and drops the oldest past the limit.
void note(Settings& settings, const QString& path);

} // namespace RecentProjects
} // namespace vorlix
