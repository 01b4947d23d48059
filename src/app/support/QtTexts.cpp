#include "app/support/QtTexts.h"

#include "app/support/FileDialogLists.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// Qt's own catalogue. Qt 6 asks for the file list's type names ("Folder", "Drive") under a
// context of their own, where catalogues translated for Qt 5, Italian among them, still
// keep them under the file dialog's: those are asked there when their own context has
// none, so a folder's type reads "Cartella".
class QtCatalogue final : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        QString text = QTranslator::translate(context, source, disambiguation, n);
        if (text.isEmpty() && qstrcmp(context, "QAbstractFileIconProvider") == 0)
            text = QTranslator::translate("QFileDialog", source, disambiguation, n);
        return text;
    }
};

} // namespace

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
    auto* texts = new QtCatalogue(&app);
    texts->setObjectName(name);
    if (!texts->load(italian, u"qtbase"_s, u"_"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete texts;
        return false;
    }
    app.installTranslator(texts);
    return true;
}

} // namespace vorlix
