#include "app/support/FileDialogLists.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QScreen>
#include <QTreeView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// The columns of QFileSystemModel.
enum Column { name, size, type, modified };

// The width a dialog opens at, at least: the name column keeps about 300 pixels beside
// the others.
constexpr int minimumWidth = 820;

// The dialog's file system model as shown: sizes and dates in the default locale, and the
// name as the tool tip of its cell.
class LocaleFileList final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files && index.isValid()) {
            const QModelIndex source = mapToSource(index);
            if (role == Qt::DisplayRole && index.column() == Column::size && !files->isDir(source))
                return QLocale().formattedDataSize(files->size(source));
            if (role == Qt::DisplayRole && index.column() == Column::modified)
                return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
            if (role == Qt::ToolTipRole && index.column() == Column::name)
                return source.data(Qt::DisplayRole);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

FileDialogLists::FileDialogLists(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

FileDialogLists::~FileDialogLists() = default;

void FileDialogLists::adapt(QFileDialog& dialog)
{
    // Qt's own dialog holds its detail list under this name; a native one has none.
    auto* list = dialog.findChild<QTreeView*>(u"treeView"_s);
    if (!list || dynamic_cast<LocaleFileList*>(dialog.proxyModel()))
        return;
    dialog.setProxyModel(new LocaleFileList(&dialog));
    // After the model: a new model gives the header new sections.
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(Column::name, QHeaderView::Stretch);
    for (const int column : {Column::size, Column::type, Column::modified})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    list->setTextElideMode(Qt::ElideMiddle);
    // Room for names beside those columns: a dialog that opens narrower grows, within its
    // screen. Its size only: where it opens is left to its placing, which comes after.
    const QScreen* screen = dialog.screen();
    const int wide = std::min(minimumWidth, screen ? screen->availableGeometry().width() : minimumWidth);
    if (dialog.width() < wide)
        dialog.resize(wide, dialog.height());
}

bool FileDialogLists::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show)
        if (auto* dialog = qobject_cast<QFileDialog*>(watched))
            adapt(*dialog);
    return QObject::eventFilter(watched, event);
}

} // namespace vorlix
