/*
 * Keeps the recent project paths newest first. Removing every earlier copy before prepending
 * leaves each path in the list once, and the oldest past ten are dropped.
 */
#include "app/shell/commands/RecentProjects.h"

#include "app/support/EditorSettings.h"
#include "app/support/Settings.h"

namespace vorlix::RecentProjects {

void note(Settings& settings, const QString& path)
{
    QStringList paths = settings.get(setting::recentProjects);
    paths.removeAll(path);
    paths.prepend(path);
    while (paths.size() > limit)
        paths.removeLast();
    settings.set(setting::recentProjects, paths);
}

} // namespace vorlix::RecentProjects
