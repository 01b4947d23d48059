#include "app/support/QtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace vorlix {

bool installQtTexts(QCoreApplication& app)
{
    const QString name = u"vorlix-qt-texts"_s;
    if (app.findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly))
        return true;
    auto* texts = new QTranslator(&app);
    texts->setObjectName(name);
    if (!texts->load(QLocale(QLocale::Italian, QLocale::Italy), u"qtbase"_s, u"_"_s,
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete texts;
        return false;
    }
    app.installTranslator(texts);
    return true;
}

} // namespace vorlix
