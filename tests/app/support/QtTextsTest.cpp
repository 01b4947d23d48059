// Qt's own texts in Italian, as the program installs them, read where a person meets them:
// the list of Qt's file dialog.

#include "app/support/QtTexts.h"

#include "support/EventLoopWaits.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace Qt::StringLiterals;

namespace {

// What installItalian adds to the application goes again after the test, as does the
// default locale it sets.
struct ItalianForOneTest {
    QLocale before;
    ItalianForOneTest() { EXPECT_TRUE(installItalian(*qApp)) << "Qt's Italian translations are missing"; }
    ~ItalianForOneTest()
    {
        for (QObject* child : qApp->children())
            if (qobject_cast<QTranslator*>(child) || child->inherits("vorlix::FileDialogLists"))
                delete child;
        QLocale::setDefault(before);
    }
};

} // namespace

// The type column names a folder "Cartella", not Qt's English "Folder".
TEST(QtTexts, TheFileDialogsListNamesFoldersInItalian)
{
    const ItalianForOneTest italian;
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"Foto"_s));
    QFileDialog dialog(nullptr, u"Esporta"_s, folder.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    auto* list = dialog.findChild<QTreeView*>(u"treeView"_s);
    ASSERT_TRUE(list);
    const QAbstractItemModel* model = list->model();
    QModelIndex foto;
    ASSERT_TRUE(test::waitUntil([&] {
        const QModelIndex root = list->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row)
            if (model->index(row, 0, root).data().toString() == u"Foto"_s)
                foto = model->index(row, 2, root);
        return foto.isValid();
    }));
    EXPECT_EQ(foto.data().toString(), u"Cartella"_s);
}
