// Folders shown through a stand-in xdg-open first on PATH: one that opens the folder, ones
// that fail as xdg-open fails (no program for folders, the program it starts failing, a
// crash), and none at all.

#include "app/support/FileManager.h"

#include "support/EventLoopWaits.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace vorlix;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// PATH is `folder` alone while the object lives.
class PathOf {
public:
    explicit PathOf(const QString& folder) : m_old(qgetenv("PATH")) { qputenv("PATH", folder.toLocal8Bit()); }
    ~PathOf() { qputenv("PATH", m_old); }
    PathOf(const PathOf&) = delete;
    PathOf& operator=(const PathOf&) = delete;

private:
    QByteArray m_old;
};

// An xdg-open in `folder` that runs `script`; what it was asked to open it writes to the
// file "asked" beside it.
void writeOpener(const QTemporaryDir& folder, const QByteArray& script)
{
    QFile opener(folder.filePath(u"xdg-open"_s));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\necho \"$1\" > \"${0%/*}/asked\"\n" + script + "\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QMessageBox* shownAlert()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

} // namespace

TEST(FileManager, AFolderNoFileManagerOpensIsNamedInAnAlert)
{
    const QString folder = u"/tmp/Cartella degli scatti"_s;
    struct Case {
        const char* what;
        const char* script; // none: no xdg-open at all
        bool told;
    };
    const Case cases[] = {
        {"opened", "exit 0", false},
        {"no program for folders", "echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3", true},
        {"the program it starts fails", "exit 4", true},
        {"a crash", "kill -9 $$", true},
        {"no xdg-open", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir bin;
        if (c.script)
            writeOpener(bin, c.script);
        const PathOf path(bin.path());
        FileManager::showFolder(folder);
        if (c.told) {
            ASSERT_TRUE(test::waitUntil([] { return shownAlert() != nullptr; }));
            QMessageBox* alert = shownAlert();
            EXPECT_EQ(alert->text(), u"Non riesco ad aprire la cartella"_s);
            EXPECT_TRUE(alert->informativeText().startsWith(u"Cartella: "_s + folder + u'\n'))
                << alert->informativeText().toStdString();
            EXPECT_EQ(alert->windowModality(), Qt::ApplicationModal);
            alert->accept();
            test::runDeferredDeletes();
        } else {
            ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(bin.filePath(u"asked"_s)); }));
            test::processEventsFor(100ms);
            EXPECT_EQ(shownAlert(), nullptr);
        }
        if (c.script) {
            QFile asked(bin.filePath(u"asked"_s));
            ASSERT_TRUE(asked.open(QIODevice::ReadOnly));
            EXPECT_EQ(asked.readAll().trimmed(), folder.toLocal8Bit());
        }
    }
}

// Asked from a window, the alert stands on it; a window closed in the meantime takes its
// alert with it.
TEST(FileManager, TheAlertStandsOnTheWindowThatAsked)
{
    QTemporaryDir bin;
    writeOpener(bin, "/bin/sleep 0.2; exit 3");
    const PathOf path(bin.path());

    QWidget window;
    window.show();
    FileManager::showFolder(u"/tmp/Progetti"_s, &window);
    ASSERT_TRUE(test::waitUntil([] { return shownAlert() != nullptr; }));
    EXPECT_EQ(shownAlert()->parentWidget(), &window);
    EXPECT_EQ(shownAlert()->windowModality(), Qt::WindowModal);
    shownAlert()->accept();
    test::runDeferredDeletes();

    QFile::remove(bin.filePath(u"asked"_s));
    auto closing = std::make_unique<QWidget>();
    closing->show();
    FileManager::showFolder(u"/tmp/Progetti"_s, closing.get());
    closing.reset();
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(bin.filePath(u"asked"_s)); }));
    test::processEventsFor(500ms);
    EXPECT_EQ(shownAlert(), nullptr);
}
