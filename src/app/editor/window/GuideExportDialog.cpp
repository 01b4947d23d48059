#include "app/editor/window/GuideExportDialog.h"

#include "app/editor/document/ProjectDocument.h"
#include "app/support/Alerts.h"
#include "app/support/Beeper.h"
#include "app/support/Files.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace vorlix {

using namespace Qt::StringLiterals;

namespace {

void showAlert(const QString& text, const QString& detail, QWidget* window)
{
    auto* box = new QMessageBox(QMessageBox::Warning, u"Esporta come guida"_s, text);
    box->setInformativeText(detail);
    box->addButton(QMessageBox::Ok);
    Alerts::present(box, window, nullptr);
}

} // namespace

GuideExportDialog::GuideExportDialog(const ProjectDocument& document, QWidget* parent) : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setWindowTitle(u"Esporta come guida"_s);

    m_format = new QComboBox;
    m_format->addItems({u"PDF"_s, u"Markdown (cartella con le immagini)"_s});
    auto* accessory = new QWidget;
    auto* row = new QHBoxLayout(accessory);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    auto* label = new QLabel(u"Formato:"_s);
    label->setBuddy(m_format);
    row->addWidget(label);
    row->addWidget(m_format);
    row->addStretch();
    if (auto* dialogLayout = qobject_cast<QGridLayout*>(layout()))
        dialogLayout->addWidget(accessory, dialogLayout->rowCount(), 0, 1, -1);

    setDirectory(Files::startFolder());
    selectFile(document.imageName() + u" - guida"_s);
    connect(m_format, &QComboBox::currentIndexChanged, this, [this] { formatChanged(); });
    formatChanged();
}

void GuideExportDialog::accept()
{
    // The file dialog enters a folder whose name is typed; a guide's folder is what the
    // name chooses, and one that exists is written into again.
    const auto* nameField = findChild<QLineEdit*>(u"fileNameEdit"_s);
    const QString typed = nameField ? nameField->text().trimmed() : QString();
    const QFileInfo folder(directory(), typed);
    if (chosenFormat() != Format::markdown || typed.isEmpty() || !folder.isDir()) {
        QFileDialog::accept();
        return;
    }
    auto* question =
        new QMessageBox(QMessageBox::Warning, u"Esporta come guida"_s,
                        u"La cartella «%1» esiste già."_s.arg(folder.fileName()), QMessageBox::NoButton, this);
    question->setInformativeText(
        u"Le immagini dei passaggi e guida.md che contiene vengono sostituiti; gli altri file restano."_s);
    QPushButton* replace = question->addButton(u"Sostituisci"_s, QMessageBox::AcceptRole);
    question->addButton(u"Annulla"_s, QMessageBox::RejectRole);
    question->setDefaultButton(replace);
    connect(question, &QMessageBox::finished, this, [this, question, replace] {
        if (question->clickedButton() == replace)
            QDialog::accept();
    });
    Alerts::openModal(question, this);
}

GuideExportDialog::Format GuideExportDialog::chosenFormat() const
{
    return m_format->currentIndex() == 0 ? Format::pdf : Format::markdown;
}

void GuideExportDialog::formatChanged()
{
    const QString name = QFileInfo(selectedFiles().value(0)).fileName();
    if (chosenFormat() == Format::pdf) {
        setNameFilter(u"Documento PDF (*.pdf)"_s);
        setDefaultSuffix(u"pdf"_s);
        if (!name.isEmpty() && !name.endsWith(u".pdf"_s, Qt::CaseInsensitive))
            selectFile(name + u".pdf"_s);
    } else {
        setNameFilter(u"Cartella (*)"_s);
        setDefaultSuffix({});
        if (name.endsWith(u".pdf"_s, Qt::CaseInsensitive))
            selectFile(name.chopped(4));
    }
}

bool GuideExportDialog::write(const std::vector<GuideExporter::Step>& steps, const QString& path, Format format,
                              QWidget* window)
{
    if (steps.empty()) {
        Beeper::beep();
        return false;
    }
    // A folder's whole name is the title; a file's less its extension.
    const QFileInfo chosen(path);
    const QString title = format == Format::markdown ? chosen.fileName() : chosen.completeBaseName();
    switch (format) {
    case Format::pdf: {
        const std::optional<QByteArray> pdf = GuideExporter::pdf(title, steps);
        if (!pdf) {
            Beeper::beep();
            return false;
        }
        if (const std::optional<QString> error = Files::writeAtomically(path, *pdf)) {
            Files::showWriteError(path, *error, window);
            return false;
        }
        return true;
    }
    case Format::markdown: {
        const auto written = GuideExporter::writeFolder(path, title, steps);
        if (const auto* error = std::get_if<GuideExporter::FolderError>(&written)) {
            showAlert(error->message, {}, window);
            return false;
        }
        const QString missing = std::get<GuideExporter::FolderReport>(written).message();
        if (!missing.isEmpty())
            showAlert(missing, {}, window);
        return true;
    }
    }
    return false;
}

GuideExportDialog* GuideExportDialog::show(const ProjectDocument& document, QWidget* window)
{
    auto* dialog = new GuideExportDialog(document, window);
    QPointer<QWidget> owner(window);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, &document, owner](int result) {
        const QString path = dialog->selectedFiles().value(0);
        if (result != QDialog::Accepted || path.isEmpty())
            return;
        write(GuideExporter::steps(document.model(), document.images()), path, dialog->chosenFormat(), owner);
    });
    Alerts::openModal(dialog, window);
    return dialog;
}

} // namespace vorlix
