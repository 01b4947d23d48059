#include "app/settings/SettingsWindow.h"

#include "app/editor/tools/EditorCommand.h"

#include <QKeySequence>
#include <QShortcut>

namespace vorlix {

SettingsWindow::SettingsWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // The window itself takes the focus when it opens, so that no field starts focused.
    setFocusPolicy(Qt::ClickFocus);
    // Esc and the keys of the editor's "Chiudi" close it, as they close the program's other
    // windows. A shortcut field that is listening takes every key itself.
    const auto closeOn = [this](QKeySequence keys) {
        auto* shortcut = new QShortcut(keys, this, this, &QWidget::close);
        shortcut->setContext(Qt::WindowShortcut);
    };
    closeOn(QKeySequence(Qt::Key_Escape));
    for (const QKeyCombination key : row(EditorCommand::closeWindow).keys)
        if (key != editorCommands::none)
            closeOn(QKeySequence(key));
}

} // namespace vorlix
