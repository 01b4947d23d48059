#pragma once
// The settings window itself, a top-level window with a title and a close button; its
// controller (SettingsWindowController) fills it with the tabs and pages. Esc and the
// editor's "Chiudi" keys close it, and it takes the focus itself when it opens, so that no
// field starts focused. The activation policy counts it like an editor window.

#include <QWidget>

namespace vorlix {

class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    explicit SettingsWindow(QWidget* parent = nullptr);
};

} // namespace vorlix
