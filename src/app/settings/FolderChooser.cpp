/*
 * Keeps a path label and a row of three buttons in step with the folder that Actions::current
 * reports. Choosing in the dialog and "Predefinita" both go through set, which calls change and
 * then reload. Whether or not a change is kept, the label then shows current's folder. Both views
 * are made without a parent for the page to place.
 */
#include "app/settings/FolderChooser.h"

#include "app/support/Alerts.h"
#include "app/support/SmallPushButton.h"
#include "app/support/SystemFont.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace vorlix {

FolderChooser::FolderChooser(Actions actions, QString message, const QString& defaultTip, QObject* parent)
    : QObject(parent),
      m_actions(std::move(actions)),
      m_message(std::move(message)),
      m_pathControl(new ElidedLabel(ElidedLabel::Cut::path)),
      m_buttons(new QWidget)
{
    m_pathControl->setFont(systemFont(12));
    // Its right edge with the other controls'.
    m_pathControl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pathControl->setFixedWidth(pathWidth);

    auto* row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const auto add = [row](const QString& title, const QString& tip) {
        auto* button = new SmallPushButton(title, tip);
        row->addWidget(button);
        return button;
    };
    connect(add(u"Scegli…"_s, {}), &QPushButton::clicked, this, &FolderChooser::chooseFolder);
    connect(add(u"Apri cartella"_s, {}), &QPushButton::clicked, this, &FolderChooser::showFolder);
    connect(add(u"Predefinita"_s, defaultTip), &QPushButton::clicked, this, &FolderChooser::resetFolder);
}

// The views belong to the rows that hold them; unplaced ones go with the chooser.
FolderChooser::~FolderChooser()
{
    // The QPointers are null if a row has already deleted its view. Only views that no row took
    // are deleted here.
    if (m_pathControl && !m_pathControl->parent())
        delete m_pathControl;
    if (m_buttons && !m_buttons->parent())
        delete m_buttons;
}

QString FolderChooser::shownFolder() const { return m_pathControl->text(); }

void FolderChooser::reload()
{
    const QString folder = QDir::toNativeSeparators(m_actions.current());
    m_pathControl->setText(folder);
}

void FolderChooser::chooseFolder()
{
    QWidget* window = m_pathControl->window();
    // Without a visible window to attach to, no dialog opens.
    if (!window || !window->isVisible())
        return;
    // For a path without a trailing separator, absolutePath is the folder that holds the current
    // one, so the dialog starts one level up.
    auto* dialog = new QFileDialog(window, m_message, QFileInfo(m_actions.current()).absolutePath());
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, u"Scegli"_s);
    // The modal dialog can outlive the chooser, and an empty selection is ignored.
    QPointer<FolderChooser> self(this);
    connect(dialog, &QFileDialog::fileSelected, this, [self](const QString& folder) {
        if (self && !folder.isEmpty())
            self->set(folder);
    });
    Alerts::openModal(dialog, window);
}

void FolderChooser::set(const std::optional<QString>& folder)
{
    // A false from change means the old folder stays. The alert says so, and reload below puts the
    // old path back.
    if (!m_actions.change(folder)) {
        auto* box = new QMessageBox(QMessageBox::Warning, u"Impossibile usare questa cartella"_s,
                                    u"Impossibile usare questa cartella"_s);
        box->setInformativeText(
            u"La cartella scelta non esiste o non è raggiungibile. Resta in uso quella di prima."_s);
        box->addButton(u"OK"_s, QMessageBox::AcceptRole);
        // The alert gets a parent window only while the path label is on screen.
        Alerts::present(box, m_pathControl->isVisible() ? m_pathControl->window() : nullptr, {});
    }
    reload();
}

void FolderChooser::resetFolder() { set(std::nullopt); }

void FolderChooser::showFolder()
{
    // show is optional, and reload afterwards reflects any change to the folder in use.
    if (m_actions.show)
        m_actions.show();
    reload();
}

} // namespace vorlix
