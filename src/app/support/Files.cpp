/*
 * Saves PNG bytes where the user chooses. savePNG opens a save dialog in startFolder and returns
 * at once. When the dialog is answered, it writes the bytes through writeAtomically, reports a
 * failure through showWriteError, and then runs the caller's callback.
 */
#include "app/support/Files.h"

#include "app/support/Alerts.h"
#include "core/model/FileErrors.h"
#include "core/model/WholeFile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>

namespace vorlix::Files {

using namespace Qt::StringLiterals;

namespace {

QString withPNGExtension(const QString& name)
{
    // The check ignores case, so "shot.PNG" is kept as it is and "shot" becomes "shot.png".
    return name.endsWith(u".png"_s, Qt::CaseInsensitive) ? name : name + u".png"_s;
}

} // namespace

QString startFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Falls back to the home folder when no pictures location is known or it is not an existing
    // folder.
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

void showWriteError(const QString& path, const QString& error, QWidget* window)
{
    auto* box = new QMessageBox(QMessageBox::Warning, u"Impossibile salvare l’immagine"_s,
                                u"Impossibile salvare «%1»."_s.arg(QFileInfo(path).fileName()));
    box->setInformativeText(FileErrors::sentence(error));
    box->addButton(QMessageBox::Ok);
    Alerts::present(box, window, nullptr);
}

std::optional<QString> writeAtomically(const QString& path, const QByteArray& data)
{
    return WholeFile::replace(path, data);
}

void savePNG(const QByteArray& data, const QString& name, QWidget* window, std::function<void()> finished)
{
    auto* dialog = new QFileDialog;
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(u"Immagine PNG (*.png)"_s);
    dialog->setDefaultSuffix(u"png"_s);
    dialog->setDirectory(startFolder());
    dialog->selectFile(withPNGExtension(name));
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, data, window = QPointer<QWidget>(window), finished = std::move(finished)](int result) {
                         const QStringList chosen = dialog->selectedFiles();
                         // A cancelled dialog, or one with no file selected, writes nothing but
                         // still runs finished.
                         if (result == QDialog::Accepted && !chosen.isEmpty()) {
                             const QString path = chosen.first();
                             if (const std::optional<QString> error = writeAtomically(path, data))
                                 showWriteError(path, *error, window);
                         }
                         if (finished)
                             finished();
                     });
    Alerts::openModal(dialog, window);
}

} // namespace vorlix::Files
