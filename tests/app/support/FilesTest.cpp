/*
 * Checks Files::savePNG by driving the save dialog it leaves as a child of the window. Accepting
 * writes the given bytes over an older, longer file. Cancelling writes nothing. A write the system
 * refuses brings up a window-modal alert with the system's message as a sentence. Each fixture
 * test gets a fresh temporary folder and a shown window, and the dialog is found with findChild
 * and pointed at that folder before a name is chosen.
 */
#include "app/support/Files.h"

#include "support/EventLoopWaits.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace Qt::StringLiterals;

namespace {

// Gives empty bytes when the file cannot be opened, so a missing file never equals non-empty
// expected data.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Without a valid folder every path below would lead nowhere, so the test stops at once.
        ASSERT_TRUE(m_dir.isValid());
        m_window.setGeometry(100, 100, 600, 400);
        m_window.show();
    }

    // Runs while the window and folder still exist, since the fixture's members are destroyed only
    // after TearDown.
    void TearDown() override { test::runDeferredDeletes(); }

    // The save dialog open on the window, pointed at the test folder.
    QFileDialog* saveDialog()
    {
        // Null if savePNG did not parent a dialog to this window, which the callers' ASSERT_NE
        // then stops on.
        auto* dialog = m_window.findChild<QFileDialog*>();
        if (dialog)
            dialog->setDirectory(m_dir.path());
        return dialog;
    }

    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    QTemporaryDir m_dir;
    QWidget m_window;
};

} // namespace

TEST_F(FilesTest, TheSaveDialogOffersPNGWithTheNameAndReplacesTheChosenFile)
{
    {
        QFile old(path(u"Schermata.png"_s));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Longer than the new data, so a write that did not truncate would leave a tail and fail
        // the comparison after saving.
        old.write("vecchio contenuto, più lungo del nuovo");
    }
    // The length is given so the array holds exactly these 13 bytes.
    const QByteArray data("\x89PNG\r\n\x1a\nnuovo", 13);
    Files::savePNG(data, u"Schermata"_s, &m_window);

    QFileDialog* dialog = saveDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), QStringList{u"Immagine PNG (*.png)"_s});
    EXPECT_EQ(dialog->defaultSuffix(), u"png"_s);
    dialog->selectFile(u"Schermata.png"_s);
    ASSERT_EQ(dialog->selectedFiles(), QStringList{path(u"Schermata.png"_s)});

    // QFileDialog does not make done public, so it is reached through QDialog; the call is virtual
    // and still ends the file dialog as accepted.
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    EXPECT_EQ(readAll(path(u"Schermata.png"_s)), data);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{u"Schermata.png"_s}) << "no temporary left";
    EXPECT_EQ(m_window.findChild<QMessageBox*>(), nullptr);
}

TEST_F(FilesTest, CancellingWritesNothing)
{
    Files::savePNG("png", u"Schermata"_s, &m_window);
    QFileDialog* dialog = saveDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(u"Schermata.png"_s);
    dialog->reject();
    // Empty means neither the file nor any temporary was made.
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());
    EXPECT_EQ(m_window.findChild<QMessageBox*>(), nullptr);
}

// A cause the program has no words of its own for is told in the system's, as a sentence.
TEST_F(FilesTest, AFailedWriteIsShownWithTheSystemsMessage)
{
    // A folder where the file should go: it cannot be replaced by a file.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"Occupato.png"_s));
    // The expected message comes from writeAtomically on the same path, so the alert is compared
    // with what this system actually says.
    const std::optional<QString> expectedError = Files::writeAtomically(path(u"Occupato.png"_s), "png");
    ASSERT_TRUE(expectedError.has_value());

    Files::savePNG("png", u"Occupato"_s, &m_window);
    QFileDialog* dialog = saveDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(u"Occupato.png"_s);
    ASSERT_EQ(dialog->selectedFiles(), QStringList{path(u"Occupato.png"_s)});
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);

    auto* alert = m_window.findChild<QMessageBox*>();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(alert->text().contains(u"Occupato.png"_s));
    // The alert adds a full stop to the error that writeAtomically returns without one, as the
    // next check shows.
    EXPECT_EQ(alert->informativeText(), u"Filename refers to a directory."_s);
    EXPECT_EQ(*expectedError, u"Filename refers to a directory"_s);
    EXPECT_TRUE(QFileInfo(path(u"Occupato.png"_s)).isDir());
}

TEST(Files, WriteAtomicallySaysWhyItFailed)
{
    QTemporaryDir dir;
    // The folder "manca" is never made, so the write has nowhere to go.
    const QString missing = QDir(dir.path()).filePath(u"manca/file.png"_s);
    const std::optional<QString> error = Files::writeAtomically(missing, "png");
    // A missing folder gets the program's own words rather than the system's.
    EXPECT_EQ(error, u"la cartella non esiste"_s);
    EXPECT_FALSE(QFileInfo::exists(missing));
}
