#include "app/support/MenuItems.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace vorlix {

QIcon menuIcon(Picture picture) { return pictureIcon(picture, menuPictureSide); }

QString menuKeyText(const QKeySequence& key)
{
    if (key.isEmpty())
        return {};
    const QKeyCombination combination = key[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QStringList parts;
    if (modifiers & Qt::ControlModifier)
        parts << u"Ctrl"_s;
    if (modifiers & Qt::AltModifier)
        parts << u"Alt"_s;
    if (modifiers & Qt::MetaModifier)
        parts << u"Super"_s;
    if (modifiers & Qt::ShiftModifier)
        parts << u"Maiusc"_s;
    parts << QKeySequence(combination.key()).toString(QKeySequence::PortableText);
    return parts.join(u'+');
}

QString titleWithKey(const QString& title, const QKeySequence& key)
{
    return key.isEmpty() ? title : title + u'\t' + menuKeyText(key);
}

} // namespace vorlix
