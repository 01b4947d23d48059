// Saving from the interface and the question before an edited project closes.

#include "app/editor/document/DocumentSaving.h"
#include "app/support/EditorSettings.h"

#include "DocumentFixtures.h"

#include "support/EventLoopWaits.h"
#include "support/SavedProjects.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

// Returns the first visible message box under the window; the question and the error alert are
// both found this way, so a test closes one before looking for the other.
QMessageBox* openBox(const QWidget& window)
{
    for (QMessageBox* box : window.findChildren<QMessageBox*>())
        if (box->isVisible())
            return box;
    return nullptr;
}

QStringList buttonTexts(const QMessageBox& box)
{
    QStringList texts;
    for (QAbstractButton* button : box.buttons())
        texts << button->text();
    return texts;
}

// Clicks the button whose text matches; a missing button is recorded as a failure instead of
// silently doing nothing.
void press(QMessageBox& box, const QString& text)
{
    for (QAbstractButton* button : box.buttons())
        if (button->text() == text) {
            button->click();
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString();
}

// Every test starts with the window shown, so its boxes become visible, and with the document
// holding one recorded step, so it counts as edited.
struct SavingTest : DocumentTest {
    QTemporaryDir dir;
    QWidget window;
    int pathQuestions = 0;
    std::optional<QString> chosenPath;
    std::vector<bool> results;

    SavingTest()
    {
        window.show();
        document.change(u"Aggiungi freccia"_s, [](DocumentModel& doc) {
            doc.annotations.push_back(Annotation::make(QUuid::createUuid(), AnnotationKind::arrow, {{0, 0}, {9, 9}}));
        });
    }

    DocumentSaving::PathChooser chooser()
    {
        // Stands for the save panel: it answers at once with chosenPath, where none means the
        // panel was cancelled, and counts each time it is asked.
        return [this](ProjectDocument&, DocumentSaving::PathCompletion done) {
            ++pathQuestions;
            done(chosenPath);
        };
    }
    DocumentSaving::Completion recorder()
    {
        // Collects every completion result, in order, so a test can check both how many times it
        // was told and what.
        return [this](bool result) { results.push_back(result); };
    }
};

} // namespace

TEST_F(SavingTest, NoQuestionWithoutChangesOrWithTheSettingOff)
{
    // With the setting off the close goes ahead at once even though the document is edited, with
    // no box and no path asked for.
    settings.set(setting::askToSaveOnClose, false);
    DocumentSaving::confirmClose(document, &window, chooser(), recorder());
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_FALSE(openBox(window));
    // Nothing was saved, so the document still has no file.
    EXPECT_FALSE(document.filePath()) << "closing drops the changes";
    EXPECT_EQ(pathQuestions, 0);

    settings.set(setting::askToSaveOnClose, true);
    // Undoing the constructor's step leaves the document unedited, so even with the setting on
    // there is nothing to ask.
    canvas().undo();
    ASSERT_FALSE(document.isEdited());
    DocumentSaving::confirmClose(document, &window, chooser(), recorder());
    EXPECT_EQ(results, (std::vector<bool>{true, true}));
    EXPECT_FALSE(openBox(window));
}

TEST_F(SavingTest, EachAnswerDoesWhatItSays)
{
    const QString target = dir.filePath(u"scelto.vorlix"_s);
    const QString own = dir.filePath(u"proprio.vorlix"_s);
    // The folder "manca" is never created, so saving there fails and the error alert shows.
    const QString unwritable = dir.filePath(u"manca/scelto.vorlix"_s);
    struct Case {
        const char* name;
        QString button;
        std::optional<QString> ownFile;
        std::optional<QString> chosen;
        bool closes;
        int pathQuestions;
        std::optional<QString> savedAt;
        bool errorShown;
    };
    // "save to its own file" asks no path because the project already has a file; "save panel
    // cancelled" asks one and gets none back.
    const Case cases[] = {
        {"don't save", u"Non salvare"_s, {}, target, true, 0, {}, false},
        {"cancel", u"Annulla"_s, {}, target, false, 0, {}, false},
        {"save a new project", u"Salva…"_s, {}, target, true, 1, target, false},
        {"save to its own file", u"Salva…"_s, own, target, true, 0, own, false},
        {"save panel cancelled", u"Salva…"_s, {}, std::nullopt, false, 1, {}, false},
        {"save failed", u"Salva…"_s, {}, unwritable, false, 1, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDocument project(settings);
        if (c.ownFile) {
            // Gives the project a file of its own before it is edited.
            ASSERT_EQ(savedAs(project, *c.ownFile), std::nullopt);
        }
        project.change(u"Aggiungi freccia"_s, [](DocumentModel& doc) {
            doc.annotations.push_back(Annotation::make(QUuid::createUuid(), AnnotationKind::arrow, {{0, 0}, {9, 9}}));
        });
        // Kept to compare with what reopening the saved package gives.
        const DocumentModel edited = project.model();
        chosenPath = c.chosen;
        pathQuestions = 0;
        results.clear();

        DocumentSaving::confirmClose(project, &window, chooser(), recorder());
        QMessageBox* box = openBox(window);
        ASSERT_TRUE(box);
        // The question does not block: confirmClose returns with the box open and nothing decided
        // yet.
        EXPECT_TRUE(results.empty()) << "nothing decided before the answer";
        EXPECT_EQ(box->text(), u"Salvataggio progetto"_s);
        EXPECT_EQ(box->informativeText(), u"Salvando il progetto, i componenti salvati restano modificabili."_s);
        EXPECT_EQ(buttonTexts(*box).size(), 3);
        press(*box, c.button);
        // A save finishes asynchronously, so the answer's result is waited for in the event loop.
        ASSERT_TRUE(waitUntil([&] { return !results.empty(); }));
        // Lets deleteLater calls run before the next search for an open box.
        runDeferredDeletes();

        EXPECT_EQ(results, std::vector<bool>{c.closes});
        EXPECT_EQ(pathQuestions, c.pathQuestions);
        if (c.savedAt) {
            EXPECT_FALSE(project.isEdited());
            EXPECT_EQ(project.filePath(), c.savedAt);
            auto reopened = ProjectDocument::open(*c.savedAt, settings);
            ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ProjectDocument>>(reopened));
            EXPECT_EQ(std::get<std::unique_ptr<ProjectDocument>>(reopened)->model(), edited);
        } else {
            EXPECT_TRUE(project.isEdited());
            // Whichever case saved nothing, the chosen target must not have been written either.
            EXPECT_FALSE(QFileInfo::exists(target));
        }
        QMessageBox* error = openBox(window);
        EXPECT_EQ(error != nullptr, c.errorShown);
        if (error) {
            EXPECT_TRUE(error->text().startsWith(u"Impossibile salvare il progetto: "_s))
                << error->text().toStdString();
            error->close();
            runDeferredDeletes();
        }
        // Packages are folders, so both are removed whole, letting the next case start without
        // them.
        QDir(own).removeRecursively();
        QDir(target).removeRecursively();
    }
}

TEST_F(SavingTest, TheDontSaveButtonAnswersCtrlDAndAGoneDocumentHearsNothing)
{
    auto project = std::make_unique<ProjectDocument>(settings);
    project->change(u"Aggiungi freccia"_s, [](DocumentModel& doc) {
        doc.annotations.push_back(Annotation::make(QUuid::createUuid(), AnnotationKind::arrow, {{0, 0}, {9, 9}}));
    });
    DocumentSaving::confirmClose(*project, &window, chooser(), recorder());
    QMessageBox* box = openBox(window);
    ASSERT_TRUE(box);
    // Only the "Non salvare" button carries the Ctrl+D shortcut; every other button has none.
    for (QAbstractButton* button : box->buttons())
        EXPECT_EQ(button->shortcut() == QKeySequence(u"Ctrl+D"_s), button->text() == u"Non salvare"_s);

    // The document goes while its question is still open; pressing an answer afterwards must
    // report nothing.
    project.reset();
    press(*box, u"Non salvare"_s);
    EXPECT_TRUE(results.empty());
}

TEST_F(SavingTest, SaveAsAlwaysAsksAndSaveUsesTheFileOnceThereIsOne)
{
    const QString first = dir.filePath(u"primo.vorlix"_s);
    const QString second = dir.filePath(u"secondo.vorlix"_s);
    chosenPath = first;
    // The fourth argument asks for save-as; without it the first save has no file and must ask,
    // while the second reuses the first path even though chosenPath has changed.
    DocumentSaving::save(document, &window, chooser(), false, recorder());
    chosenPath = second;
    DocumentSaving::save(document, &window, chooser(), false, recorder());
    ASSERT_TRUE(waitUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(pathQuestions, 1);
    EXPECT_EQ(document.filePath(), first);
    // Save-as asks again even with a file, and moves the document to the new path.
    DocumentSaving::save(document, &window, chooser(), true, recorder());
    ASSERT_TRUE(waitUntil([&] { return results.size() == 3; }));
    EXPECT_EQ(pathQuestions, 2);
    EXPECT_EQ(document.filePath(), second);
    EXPECT_EQ(results, (std::vector<bool>{true, true, true}));
}

// Closing while a save runs waits for it: once it has written the document there is
// nothing to ask, and the document closes.
TEST_F(SavingTest, ClosingWhileASaveRunsWaitsForItAndAsksNothingOnceWritten)
{
    // Holds the save's write until release, so the close can be asked for while the save is still
    // running.
    HeldFileSystem fileSystem;
    bool saved = false;
    document.saveAs(
        dir.filePath(u"p.vorlix"_s), [&](std::optional<QString> error) { saved = !error; }, fileSystem);
    ASSERT_TRUE(waitUntil([&] { return fileSystem.holding(); }));
    DocumentSaving::confirmClose(document, &window, chooser(), recorder());
    // Runs events for a while to show that nothing is decided or asked while the write is held.
    processEventsFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(openBox(window)) << "no question while the save runs";
    fileSystem.release();
    ASSERT_TRUE(waitUntil([&] { return !results.empty(); }));
    EXPECT_TRUE(saved);
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_FALSE(openBox(window));
    EXPECT_EQ(pathQuestions, 0);
}
