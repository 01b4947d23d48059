/*
 * Builds and pops up the share menu. Each entry calls the picture function only when it is chosen,
 * then waits for the future on the main thread. It writes the bytes to a temporary file on the
 * work pool, hands that file to an external program there, and reports back on the main thread.
 * Every failure along the way ends in a beep rather than an error message.
 */
#include "app/editor/window/ShareMenu.h"

#include "app/support/Beeper.h"
#include "app/support/ImageDrag.h"
#include "core/imaging/WorkPool.h"
#include "platform/DetachedProgram.h"

#include <QCoreApplication>
#include <QMenu>
#include <QStandardPaths>

namespace vorlix::ShareMenu {

using namespace Qt::StringLiterals;

namespace {

// Writes the picture once made, and hands its file to `use`, both on the work pool: a large
// picture's file takes a while to write. A beep when there is none, or `use` cannot take it.
void whenWritten(const PictureFile& picture, std::function<bool(const QString& file)> use)
{
    // An empty function means there is nothing to share.
    if (!picture) {
        Beeper::beep();
        return;
    }
    // With the application object as context, the continuation runs on the main thread.
    picture().then(QCoreApplication::instance(),
                   [use = std::move(use)](const std::optional<std::pair<QByteArray, QString>>& made) {
                       if (!made) {
                           Beeper::beep();
                           return;
                       }
                       onWorkPoolThenHere(
                           [made = *made, use] {
                               // The first element holds the encoded bytes and the second the file
                               // name; an empty result means the file could not be written.
                               const std::optional<QString> file = ImageDrag::temporaryFile(made.first, made.second);
                               return file && use(*file);
                           },
                           [](bool handed) {
                               if (!handed)
                                   Beeper::beep();
                           });
                   });
}

} // namespace

QMenu* build(PictureFile picture, const QString& emailProgram, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->addAction(QString::fromUtf8(openTitle), menu, [picture] {
        whenWritten(picture, [](const QString& file) { return startDetachedProgram(u"xdg-open"_s, {file}); });
    });
    // An empty path, such as popUp passes when xdg-email is not found, leaves the menu with the
    // open entry alone.
    if (!emailProgram.isEmpty())
        menu->addAction(QString::fromUtf8(emailTitle), menu, [picture, emailProgram] {
            whenWritten(picture, [emailProgram](const QString& file) {
                return startDetachedProgram(emailProgram, {u"--attach"_s, file});
            });
        });
    return menu;
}

void popUp(QWidget* anchor, PictureFile picture)
{
    QMenu* menu = build(std::move(picture), QStandardPaths::findExecutable(u"xdg-email"_s), anchor);
    // Each pop-up builds a new menu; deleting it on close keeps menus from piling up under the
    // anchor.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Placed at the anchor's bottom-left corner in screen coordinates, or at the cursor when there
    // is no anchor.
    menu->popup(anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos());
}

} // namespace vorlix::ShareMenu
