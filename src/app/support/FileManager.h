#pragma once
// Folders shown in the desktop's file manager, asked for through xdg-open, which picks the
// program the desktop has for folders. When none shows it (xdg-open is missing, finds no
// program, or the one it starts fails) an alert names the folder: window-modal on the
// window the request came from, application-modal without one. What xdg-open says goes
// to the program's error output, as before.

#include <QString>

class QWidget;

namespace vorlix::FileManager {

// Asks for `folder` to be shown and returns at once; the alert, when needed, comes later.
// An alert for a window closed in the meantime is not shown.
void showFolder(const QString& folder, QWidget* window = nullptr);

} // namespace vorlix::FileManager
