/*
 * Gives menu items their pictures, ticks and key texts. The first time `setMenuItemChecked` makes
 * an item checkable, it wraps any picture the item has in a CheckedPictureEngine. That engine
 * shows a tick in the On state and the picture in the Off state. `menuKeyText` names the first key
 * combination's modifiers in a fixed order, and `titleWithKey` appends that text after a tab.
 */
#include "app/support/MenuItems.h"

#include <QAction>
#include <QIconEngine>
#include <QPainter>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// An item's picture in the state QIcon::Off, the tick in the state QIcon::On, which
// styles ask for while the item is checked.
class CheckedPictureEngine final : public QIconEngine {
public:
    CheckedPictureEngine(QIcon picture, QIcon tick) : m_picture(std::move(picture)), m_tick(std::move(tick)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // State only picks which icon is shown; that icon is always drawn as Off.
        shown(state).paint(painter, rect, Qt::AlignCenter, mode, QIcon::Off);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return shown(state).pixmap(size, 1.0, mode, QIcon::Off);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
        // Before Qt 6.8 QIcon asks with the size already in device pixels.
        Q_UNUSED(scale);
        return pixmap(size, mode, state);
#else
        return shown(state).pixmap(size, scale, mode, QIcon::Off);
#endif
    }

    // Sizes come from the picture alone, so the tick is fitted to them.
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        return m_picture.actualSize(size, mode, QIcon::Off);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State) override
    {
        return m_picture.availableSizes(mode, QIcon::Off);
    }

    QString key() const override { return u"vorlix-checked-picture"_s; }
    QIconEngine* clone() const override { return new CheckedPictureEngine(m_picture, m_tick); }

private:
    const QIcon& shown(QIcon::State state) const { return state == QIcon::On ? m_tick : m_picture; }

    QIcon m_picture;
    QIcon m_tick;
};

} // namespace

QIcon menuIcon(Picture picture) { return pictureIcon(picture, menuPictureSide); }

void setMenuItemChecked(QAction& item, bool checked)
{
    // Only an item not yet checkable gets the engine, so repeated calls never wrap it twice. An
    // item made checkable elsewhere keeps its own icon.
    if (!item.isCheckable()) {
        item.setCheckable(true);
        // An item without a picture is left alone; styles draw their own tick beside it.
        if (const QIcon picture = item.icon(); !picture.isNull()) {
            QIcon both(new CheckedPictureEngine(picture, menuIcon(Picture::checkmark)));
            // Carries the mask flag over so styles colour the new icon as they did the picture.
            both.setIsMask(picture.isMask());
            item.setIcon(both);
        }
    }
    item.setChecked(checked);
}

QString menuKeyText(const QKeySequence& key)
{
    if (key.isEmpty())
        return {};
    // Only the first combination is shown, e.g. Ctrl+Shift+S gives "Ctrl+Maiusc+S".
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
    // e.g. "Salva" with Ctrl+S gives "Salva\tCtrl+S".
    return key.isEmpty() ? title : title + u'\t' + menuKeyText(key);
}

} // namespace vorlix
