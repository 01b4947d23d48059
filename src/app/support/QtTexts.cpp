#include "app/support/QtTexts.h"

#include "app/support/FileDialogLists.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace vorlix {

bool installItalian(QApplication& app)
{
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    if (!app.findChild<FileDialogLists*>(QString(), Qt::FindDirectChildrenOnly)) {
        QLocale::setDefault(italian);
        new FileDialogLists(&app);
    }
    const QString name = u"vorlix-qt-texts"_s;
    if (app.findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly))
        return true;
    auto* texts = new QTranslator(&app);
    texts->setObjectName(name);
    if (!texts->load(italian, u"qtbase"_s, u"_"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete texts;
        return false;
    }
    app.installTranslator(texts);
    return true;
}

} // namespace vorlix
