#include "app/editor/window/ShareMenu.h"

#include "app/support/Beeper.h"
#include "app/support/ImageDrag.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace vorlix::ShareMenu {

using namespace Qt::StringLiterals;

namespace {

// Writes the picture once made, and hands its file to `use`; a beep when there is none,
// or `use` cannot take it.
void whenWritten(const PictureFile& picture, std::function<bool(const QString& file)> use)
{
    if (!picture) {
        Beeper::beep();
        return;
    }
    picture().then(QCoreApplication::instance(),
                   [use = std::move(use)](const std::optional<std::pair<QByteArray, QString>>& made) {
                       const std::optional<QString> file =
                           made ? ImageDrag::temporaryFile(made->first, made->second) : std::nullopt;
                       if (!file || !use(*file))
                           Beeper::beep();
                   });
}

} // namespace

QMenu* build(PictureFile picture, const QString& emailProgram, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->addAction(QString::fromUtf8(openTitle), menu, [picture] {
        whenWritten(picture, [](const QString& file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); });
    });
    if (!emailProgram.isEmpty())
        menu->addAction(QString::fromUtf8(emailTitle), menu, [picture, emailProgram] {
            whenWritten(picture, [emailProgram](const QString& file) {
                return QProcess::startDetached(emailProgram, {u"--attach"_s, file});
            });
        });
    return menu;
}

void popUp(QWidget* anchor, PictureFile picture)
{
    QMenu* menu = build(std::move(picture), QStandardPaths::findExecutable(u"xdg-email"_s), anchor);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos());
}

} // namespace vorlix::ShareMenu
