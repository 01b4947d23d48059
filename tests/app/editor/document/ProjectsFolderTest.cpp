// The projects folder: where it is made, and the "Crea qui" step before the first save.

#include "app/editor/document/ProjectsFolder.h"

#include "DocumentFixtures.h"

#include "app/support/AppConfig.h"

#include "support/EventLoopWaits.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QWidget>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

using Kind = BookmarkedFolder::Resolution::Kind;

QFileDialog* openDialog(const QWidget& window)
{
    QFileDialog* found = nullptr;
    waitUntil([&] {
        for (QFileDialog* dialog : window.findChildren<QFileDialog*>())
            if (dialog->isVisible())
                found = dialog;
        return found != nullptr;
    });
    return found;
}

// The dialog of a first save, which makes the projects folder, over `window`, shown; the
// path the save is given lands in `answers`.
QFileDialog* firstSaveDialog(QWidget& window, Settings& settings, std::vector<std::optional<QString>>& answers)
{
    // Shown before the dialog opens so that the dialog, opened as its child, can be visible and be
    // found by openDialog.
    window.show();
    // The path comes back through the callback, not as a return value, so `answers` stays empty
    // until the later save dialog is accepted or rejected.
    ProjectsFolder::choosePackagePath(&window, settings, u"Nome"_s, [&](auto path) { answers.push_back(path); });
    return openDialog(window);
}

} // namespace

TEST(ProjectsFolder, AFolderAlreadyNamedAfterTheAppIsUsedAsItIs)
{
    // The app name is appended unless the last component already equals it. The match is
    // case-sensitive, so "/home/u/vorlix" still gets "/Vorlix". A trailing slash is dropped, and
    // the root gives "/Vorlix".
    const struct {
        QString chosen;
        QString expected;
    } cases[] = {
        {u"/home/u/Documenti"_s, u"/home/u/Documenti/Vorlix"_s},
        {u"/home/u/Documenti/Vorlix"_s, u"/home/u/Documenti/Vorlix"_s},
        {u"/home/u/Documenti/Vorlix/"_s, u"/home/u/Documenti/Vorlix"_s},
        {u"/home/u/vorlix"_s, u"/home/u/vorlix/Vorlix"_s},
        {u"/"_s, u"/Vorlix"_s},
    };
    for (const auto& c : cases) {
        // Labels any failing check with the chosen path, since all cases share one test.
        SCOPED_TRACE(c.chosen.toStdString());
        EXPECT_EQ(ProjectsFolder::folderFor(c.chosen, u"Vorlix"_s), c.expected);
    }
}

TEST_F(DocumentTest, AdoptingMakesTheFolderAndRemembersItOrChangesNothing)
{
    QTemporaryDir dir;
    const QString name = AppConfig::name();
    // Adopting the temporary directory makes `<dir>/<app name>` on disk and stores it as the
    // projects bookmark.
    const ProjectsFolder::Outcome made = ProjectsFolder::adopt(dir.path(), settings);
    EXPECT_EQ(made.error, QString());
    EXPECT_EQ(made.folder, dir.filePath(name));
    EXPECT_TRUE(QFileInfo(made.folder).isDir());
    EXPECT_EQ(settings.projectsBookmark().resolve(), BookmarkedFolder::Resolution::usable(made.folder));

    // Adopting the folder just made returns it as it is, as folderFor does for a path already
    // ending in the name.
    const ProjectsFolder::Outcome again = ProjectsFolder::adopt(made.folder, settings);
    EXPECT_EQ(again.folder, made.folder) << "no second folder inside the first";
    EXPECT_FALSE(QFileInfo::exists(made.folder + u'/' + name));

    // A plain file where a parent folder is expected makes the creation fail.
    QFile blocker(dir.filePath(u"file"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ProjectsFolder::Outcome failed = ProjectsFolder::adopt(blocker.fileName(), settings);
    EXPECT_EQ(failed.folder, QString());
    EXPECT_TRUE(failed.error.startsWith(u"Impossibile creare la cartella «"_s)) << failed.error.toStdString();
    // A failed adopt leaves the bookmark on the folder adopted before.
    EXPECT_EQ(settings.projectsBookmark().resolve(), BookmarkedFolder::Resolution::usable(made.folder));
}

TEST_F(DocumentTest, TheFirstSaveMakesTheProjectsFolderThenSavesThere)
{
    QTemporaryDir documents;
    QWidget window;
    std::vector<std::optional<QString>> answers;
    QFileDialog* create = firstSaveDialog(window, settings, answers);
    ASSERT_TRUE(create);
    // The first dialog is a directory picker whose accept button reads "Crea qui".
    EXPECT_EQ(create->labelText(QFileDialog::Accept), u"Crea qui"_s);
    EXPECT_EQ(create->fileMode(), QFileDialog::Directory);
    create->setDirectory(documents.path());
    create->selectFile(documents.path());
    static_cast<QDialog*>(create)->accept(); // QFileDialog hides its override
    // The closed dialog goes away here, so that openDialog below finds the save dialog that
    // follows it.
    runDeferredDeletes();

    const QString projects = documents.filePath(AppConfig::name());
    EXPECT_TRUE(QFileInfo(projects).isDir());
    QFileDialog* save = openDialog(window);
    ASSERT_TRUE(save);
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(QDir(save->directory()).absolutePath(), projects);
    // Nothing is answered yet: the path only comes from the save dialog.
    EXPECT_TRUE(answers.empty());
    save->selectFile(projects + u"/Nome"_s);
    static_cast<QDialog*>(save)->accept();
    // The typed name "Nome" comes back with the ".vorlix" suffix added.
    EXPECT_EQ(answers, (std::vector<std::optional<QString>>{projects + u"/Nome.vorlix"_s}));
}

// In a home without Documents, the first save proposes the home folder, which is there, and
// says the projects folder goes where it is chosen: «Crea qui» makes it there at once. A
// dialog opened on the missing Documents offered its name, which could not be chosen.
TEST_F(DocumentTest, WithoutDocumentsTheFirstSaveProposesTheHomeFolder)
{
    QTemporaryDir home;
    // HOME points at an empty temporary directory for this test. The scope guard puts the real
    // value back even when an ASSERT ends the test early.
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    const auto restore = qScopeGuard([&] { qputenv("HOME", realHome); });
    // Precondition: the user's Documents folder under the new home does not exist.
    ASSERT_FALSE(QFileInfo::exists(AppConfig::userDocumentsDirectory()));
    QWidget window;
    std::vector<std::optional<QString>> answers;
    QFileDialog* create = firstSaveDialog(window, settings, answers);
    ASSERT_TRUE(create);
    EXPECT_EQ(QDir(create->directory()).absolutePath(), home.path());
    const QLabel* message = nullptr;
    for (const QLabel* label : create->findChildren<QLabel*>())
        if (label->text().contains(u"Crea qui"_s))
            message = label;
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->text().contains(u"dentro la cartella che scegli qui"_s)) << message->text().toStdString();
    QPushButton* createHere = nullptr;
    for (QPushButton* button : create->findChildren<QPushButton*>())
        if (button->text() == u"Crea qui"_s)
            createHere = button;
    ASSERT_TRUE(createHere);
    ASSERT_TRUE(createHere->isEnabled());
    // Clicked as a user would, rather than through accept(), so that the button's enabled state is
    // what is tested.
    createHere->click();
    runDeferredDeletes();

    const QString projects = home.filePath(AppConfig::name());
    EXPECT_TRUE(QFileInfo(projects).isDir());
    QFileDialog* save = openDialog(window);
    ASSERT_TRUE(save);
    EXPECT_EQ(QDir(save->directory()).absolutePath(), projects);
    // Rejecting the save yields a single nullopt answer, while the projects folder made by «Crea
    // qui» stays on disk.
    save->reject();
    EXPECT_EQ(answers, (std::vector<std::optional<QString>>{std::nullopt}));
}
