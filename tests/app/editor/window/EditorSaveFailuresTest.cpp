// Saving a project from the editor window, built by its constructor and shown, where the
// file system refuses it: the alert over the window says why in the person's words (a
// folder that is gone, one they may not write in), and the document stays edited.

#include "app/editor/window/EditorCommands.h"
#include "app/editor/window/EditorWindow.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Settings.h"
#include "support/EventLoopWaits.h"
#include "support/ImageFixtures.h"
#include "support/OutsidePictures.h"
#include "support/RecordingEditorHost.h"
#include "support/Unprivileged.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

QMessageBox* shownAlert(const QWidget& window)
{
    for (QMessageBox* box : window.findChildren<QMessageBox*>())
        if (box->isVisible())
            return box;
    return nullptr;
}

} // namespace

TEST(EditorSaveFailures, AProjectThatCannotBeSavedSaysWhyInItalian)
{
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    RecordingEditorHost host{settings};
    QTemporaryDir folder;
    const QString locked = folder.filePath(u"bloccata"_s);
    ASSERT_TRUE(QDir().mkpath(locked));
    // Readable by all, as the other user keeps root's group; only the owner writes.
    const QFile::Permissions readable =
        QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(locked, readable));
    ASSERT_TRUE(QFile::setPermissions(folder.path(), readable | QFile::WriteOwner));
    struct Case {
        const char* what;
        QString path;
        QString alert;
    };
    {
        Unprivileged user;
        if (::geteuid() == 0)
            GTEST_SKIP() << "cannot give up root here";
    }
    const Case cases[] = {
        {"a folder that is gone", folder.filePath(u"sparita/Progetto.vorlix"_s),
         u"Impossibile salvare il progetto: la cartella non esiste."_s},
        {"a folder they may not write in", locked + u"/Progetto.vorlix"_s,
         u"Impossibile salvare il progetto: non hai il permesso di scrivere nella cartella."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto document = std::make_unique<ProjectDocument>(settings);
        document->addImage(admitted(pngOf(filledImage(120, 80, Qt::blue))), u"png"_s, 1.0, u"Aggiungi immagine"_s);
        EditorWindow window(std::move(document), settings, host, [&](ProjectDocument&, auto done) { done(c.path); });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QMessageBox* alert = nullptr;
        {
            Unprivileged user; // until the save, on the work pool, has been refused
            window.commands().trigger(EditorCommand::saveDocument);
            waitUntil([&] { return (alert = shownAlert(window)) != nullptr; });
        }
        ASSERT_TRUE(alert) << "told in an alert over the editor";
        EXPECT_EQ(alert->text(), c.alert);
        EXPECT_TRUE(window.document().isEdited());
        EXPECT_FALSE(QFileInfo::exists(c.path));
        delete alert;
    }
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
