/*
 * Turns a command's row in `editorCommands::rows` into what the window shows. It yields the title,
 * the first key as a key sequence, tool tips with that key appended in parentheses, and menu items
 * carrying title, key and picture.
 */
#include "app/editor/tools/EditorCommand.h"

#include "app/support/MenuItems.h"

#include <QAction>

using namespace Qt::StringLiterals;

namespace vorlix {

QString commandTitle(EditorCommand command)
{
    const std::u16string_view title = row(command).title;
    // The size is passed explicitly because a string view need not end in a terminator; an empty
    // title gives an empty string.
    return QString::fromUtf16(title.data(), qsizetype(title.size()));
}

QKeySequence commandKey(EditorCommand command)
{
    const QKeyCombination key = row(command).keys[0];
    // A row that lists no keys holds the default combination, equal to `none`, so it yields an
    // empty sequence.
    return key == editorCommands::none ? QKeySequence() : QKeySequence(key);
}

QString toolTipWithKey(const QString& toolTip, EditorCommand command)
{
    const QString key = menuKeyText(commandKey(command));
    // With no key text, the tool tip comes back unchanged.
    return key.isEmpty() ? toolTip : toolTip + u" ("_s + key + u')';
}

QString commandToolTip(EditorCommand command) { return toolTipWithKey(commandTitle(command), command); }

QAction* commandMenuItem(EditorCommand command, QObject* parent, const QString& title)
{
    // An empty `title` falls back to the row's own title.
    auto* item =
        new QAction(titleWithKey(title.isEmpty() ? commandTitle(command) : title, commandKey(command)), parent);
    if (const std::optional<Picture> picture = row(command).picture)
        item->setIcon(menuIcon(*picture));
    return item;
}

} // namespace vorlix
