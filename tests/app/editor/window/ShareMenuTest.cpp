// The share menu: its entries, and the e-mail entry handing the written picture to
// xdg-email (a stand-in script here).

#include "app/editor/window/ShareMenu.h"
#include "app/support/Beeper.h"
#include "support/EventLoopWaits.h"
#include "support/ImageFixtures.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

// Action texts in menu order, which is the order the menu shows its entries.
QStringList titles(const QMenu& menu)
{
    QStringList all;
    for (const QAction* action : menu.actions())
        all << action->text();
    return all;
}

TEST(ShareMenu, EmailIsOfferedOnlyWithItsProgram)
{
    const QString open = QString::fromUtf8(ShareMenu::openTitle);
    // An empty program path leaves only the open entry. A non-empty path adds the e-mail entry,
    // even one naming no file, as the end of the next test relies on.
    std::unique_ptr<QMenu> without(ShareMenu::build({}, {}, nullptr));
    EXPECT_EQ(titles(*without), QStringList{open});
    std::unique_ptr<QMenu> with(ShareMenu::build({}, u"/usr/bin/xdg-email"_s, nullptr));
    EXPECT_EQ(titles(*with), (QStringList{open, u"Invia per e-mail…"_s}));
}

TEST(ShareMenu, EmailAttachesTheWrittenPictureAndANoPictureOrNoProgramBeeps)
{
    QTemporaryDir folder;
    // The picture's file goes to the temporary folder: the test's own.
    qputenv("TMPDIR", QFile::encodeName(folder.path()));
    const QString record = folder.filePath(u"argomenti"_s);
    const QString script = folder.filePath(u"xdg-email"_s);
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script writes one argument per line to a .tmp file and renames it afterwards, so the
    // record appears only once it is complete and the wait below cannot read a half-written list.
    file.write(u"#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n"_s.arg(record).toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The picture source returns a ready future holding the PNG bytes and the name the file is
    // given.
    std::unique_ptr<QMenu> menu(ShareMenu::build(
        [&] {
            return QtFuture::makeReadyFuture(std::optional{std::pair{pngOf(image), u"Condivisa"_s}});
        },
        script, nullptr));
    // Entry 1 is the e-mail entry.
    menu->actions().at(1)->trigger();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(record); }));
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    const QStringList arguments = QString::fromUtf8(recorded.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(arguments.size(), 2);
    EXPECT_EQ(arguments[0], u"--attach"_s);
    // The attached file is named after the source's name with ".png", in a "Trascinamenti" folder
    // under TMPDIR.
    EXPECT_EQ(arguments[1], folder.filePath(u"Trascinamenti/Condivisa.png"_s));
    EXPECT_EQ(QImage(arguments[1]).size(), QSize(40, 30));

    int beeps = 0;
    Beeper::Override countBeeps{[&] { ++beeps; }};
    // A source with no picture makes both entries beep, one beep each, giving 2.
    std::unique_ptr<QMenu> empty(ShareMenu::build(
        [] { return QtFuture::makeReadyFuture(std::optional<std::pair<QByteArray, QString>>()); }, script, nullptr));
    for (QAction* action : empty->actions())
        action->trigger();
    EXPECT_TRUE(waitUntil([&] { return beeps == 2; }));

    // The program path names no file, so the e-mail entry beeps, bringing the count to 3.
    std::unique_ptr<QMenu> gone(ShareMenu::build(
        [&] {
            return QtFuture::makeReadyFuture(std::optional{std::pair{pngOf(image), u"Condivisa"_s}});
        },
        folder.filePath(u"nessuno/xdg-email"_s), nullptr));
    gone->actions().at(1)->trigger();
    EXPECT_TRUE(waitUntil([&] { return beeps == 3; }));
}

} // namespace
