/*
 * Tests for the status menu built over in-memory settings and a recording host that stands in for
 * the application. Each test builds the menu with rebuild, an emitted aboutToShow or a real popup.
 * It then finds items by their titles and checks their order, enabled state, check marks, icons
 * and the AppCommand each one carries. Commands from chosen items and quits are read back from the
 * host's performed and quits records. Settings changes, clipboard contents, history shots and
 * screen capabilities are the inputs that drive the menu's content.
 */
#include "app/shell/menus/StatusMenu.h"

#include "app/shell/commands/LaunchAtLogin.h"
#include "app/shell/menus/CommandItem.h"
#include "app/support/AppConfig.h"
#include "app/support/CaptureSettings.h"
#include "app/support/DefaultsStore.h"
#include "app/support/HistorySettings.h"
#include "app/support/Settings.h"
#include "support/EventLoopWaits.h"
#include "support/RecordingMenuHost.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace Qt::StringLiterals;

namespace {

const QDateTime now(QDate(2026, 12, 10), QTime(15, 30));

// Builds a 200 × 100 shot whose id comes from n alone, so ids differ between entries and tests can
// find an item by the command it carries.
HistoryEntry entryAt(const QDateTime& date, int n)
{
    HistoryEntry entry;
    entry.id = QUuid(n, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    entry.date = date;
    entry.pixelWidth = 200;
    entry.pixelHeight = 100;
    return entry;
}

struct Fixture {
    Fixture()
    {
        // A thumbnail half as tall as the requested size, so a request for 64 gives 64 × 32. A
        // shot with zero width yields a null image, which lets a test check an item whose
        // thumbnail cannot be read.
        host.thumbnails = [](const HistoryEntry& entry, int maxPixelSize) {
            if (entry.pixelWidth == 0)
                return QImage(); // unreadable
            QImage image(maxPixelSize, maxPixelSize / 2, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            return image;
        };
        // Leaves nothing on the clipboard from an earlier test, because a picture there would
        // enable "Carica dagli appunti".
        QGuiApplication::clipboard()->clear();
    }

    // The menu's items as their texts, separators as "-", sections as "[title]".
    static QStringList texts(const QMenu& menu)
    {
        // A separator with text is a section heading, so "[title]" tells it apart from a plain "-"
        // separator.
        QStringList out;
        for (const QAction* action : menu.actions())
            out << (action->isSeparator() ? (action->text().isEmpty() ? u"-"_s : u"["_s + action->text() + u"]"_s)
                                          : action->text());
        return out;
    }

    static QAction* find(const QMenu& menu, const QString& text)
    {
        // Only the part before a tab is compared, trimmed, so a hot key shown after the tab or
        // leading spaces such as the placeholder's indentation do not stop a match. The first
        // match wins.
        for (QAction* action : menu.actions())
            if (action->text().section(u'\t', 0, 0).trimmed() == text)
                return action;
        return nullptr;
    }

    // Looks the "Altro" item up anew on each call, so it always returns the submenu of the menu as
    // it was last built.
    QMenu& more() { return *find(menu.menu(), u"Altro"_s)->menu(); }

    // Members are built in declaration order, so the notifications exist before the settings and
    // the settings before the menu that holds references to them.
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    test::RecordingMenuHost host;
    StatusMenu menu{settings, host};
};

} // namespace

TEST(StatusMenuTest, CapturesShowTheirHotKeysAndTheAltroMenuFollowsTheSettings)
{
    Fixture f;
    f.menu.rebuild();
    const HotkeyConfiguration hotkeys = f.settings.get(setting::hotkeys);
    EXPECT_EQ(Fixture::find(f.menu.menu(), u"Cattura area"_s)->text(), u"Cattura area\tCtrl+Maiusc+2"_s);
    EXPECT_EQ(Fixture::find(f.menu.menu(), u"Cattura schermo intero"_s)->text(),
              u"Cattura schermo intero\t"_s + hotkeys.bindings.at(HotkeyAction::captureFullScreen).displayText());
    EXPECT_EQ(Fixture::find(f.more(), u"Cattura finestra attiva"_s)->text(), u"Cattura finestra attiva"_s);
    EXPECT_NE(Fixture::find(f.more(), u"Cattura ritardata (3 s)"_s), nullptr);
    EXPECT_FALSE(Fixture::find(f.more(), u"Ripeti cattura area"_s)->isEnabled());
    EXPECT_FALSE(Fixture::find(f.more(), u"Carica dagli appunti"_s)->isEnabled());
    EXPECT_FALSE(Fixture::find(f.menu.menu(), u"Avvia al login"_s)->isChecked());
    EXPECT_EQ(Fixture::texts(f.menu.menu()).mid(Fixture::texts(f.menu.menu()).indexOf(u"Avvia al login"_s)),
              (QStringList{u"Avvia al login"_s, u"Impostazioni…\tCtrl+,"_s, u"Informazioni su "_s + AppConfig::name(),
                           u"Aggiornato"_s, u"Esci\tCtrl+Q"_s}));

    // Changes four inputs at once: the delay, the host's record of a last area, a picture on the
    // clipboard and the login switch. The next opening should reflect all of them.
    f.settings.set(setting::captureDelay, std::int64_t(5));
    f.host.lastArea = true;
    auto* picture = new QMimeData;
    picture->setData(u"image/png"_s, QByteArray("png"));
    QGuiApplication::clipboard()->setMimeData(picture);
    // Each toggle flips the login switch. The second toggle at the end puts it back for later
    // tests.
    ASSERT_FALSE(LaunchAtLogin::toggle());
    emit f.menu.menu().aboutToShow(); // rebuilt on every opening
    EXPECT_NE(Fixture::find(f.more(), u"Cattura ritardata (5 s)"_s), nullptr);
    EXPECT_TRUE(Fixture::find(f.more(), u"Ripeti cattura area"_s)->isEnabled());
    EXPECT_TRUE(Fixture::find(f.more(), u"Carica dagli appunti"_s)->isEnabled());
    EXPECT_TRUE(Fixture::find(f.menu.menu(), u"Avvia al login"_s)->isChecked());
    // Items carry the AppCommand they run, read back through carriedCommand.
    EXPECT_EQ(carriedCommand(*Fixture::find(f.more(), u"Apri progetto…"_s)), AppCommand(AppCommand::Kind::openProject));
    ASSERT_FALSE(LaunchAtLogin::toggle());
}

// "Carica dagli appunti" stands ready whenever the editor's Paste could take a picture from
// the clipboard: image data of any type, or image files copied in a file manager.
TEST(StatusMenuTest, CaricaDagliAppuntiIsEnabledWheneverAPictureCanBeMadeFromTheClipboard)
{
    Fixture f;
    QTemporaryDir folder;
    // Opening the file for writing creates it empty, and it closes when the lambda returns. Only
    // its name and its place in the folder matter to the menu.
    const auto file = [&](const QString& name) {
        QFile written(folder.filePath(name));
        EXPECT_TRUE(written.open(QIODevice::WriteOnly));
        return QUrl::fromLocalFile(written.fileName());
    };
    const auto typed = [](const QString& type) {
        auto* data = new QMimeData;
        data->setData(type, QByteArray("data"));
        return data;
    };
    const auto naming = [](const QList<QUrl>& urls) {
        auto* data = new QMimeData;
        data->setUrls(urls);
        return data;
    };
    struct Case {
        const char* what;
        QMimeData* data;
        bool enabled;
    };
    // One picture among the copied files is enough, and an upper-case extension still counts. Text
    // data, a copied text file or a folder leaves the item disabled.
    const Case cases[] = {
        {"text", typed(u"text/plain"_s), false},
        {"PNG data", typed(u"image/png"_s), true},
        {"JPEG data", typed(u"image/jpeg"_s), true},
        {"a copied image file", naming({file(u"foto.JPG"_s)}), true},
        {"a text file and an image file", naming({file(u"note.txt"_s), file(u"foto.png"_s)}), true},
        {"a copied text file", naming({file(u"note.txt"_s)}), false},
        {"a copied folder", naming({QUrl::fromLocalFile(folder.path())}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clipboard takes ownership of each QMimeData, so the cases are never deleted here.
        QGuiApplication::clipboard()->setMimeData(c.data);
        emit f.menu.menu().aboutToShow();
        EXPECT_EQ(Fixture::find(f.more(), u"Carica dagli appunti"_s)->isEnabled(), c.enabled);
    }
}

// A tray may read the menu before it opens: what the settings window changes is there at once.
TEST(StatusMenuTest, FollowsTheDelayAndTheHistorySwitchWithoutBeingOpened)
{
    // No aboutToShow is emitted: setting the values alone must update the built menu.
    Fixture f;
    f.menu.rebuild();
    f.settings.set(setting::captureDelay, std::int64_t(7));
    EXPECT_NE(Fixture::find(f.more(), u"Cattura ritardata (7 s)"_s), nullptr);
    f.settings.set(setting::historyEnabled, false);
    EXPECT_NE(Fixture::find(f.menu.menu(), u"Cronologia disattivata"_s), nullptr);
}

TEST(StatusMenuTest, RecentShotsOrTheirPlaceholderStandUnderTheHeading)
{
    Fixture f;
    f.menu.rebuild();
    // With an empty history, the heading is followed by the indented placeholder, the link to the
    // whole history and a separator.
    const QStringList empty = Fixture::texts(f.menu.menu());
    EXPECT_FALSE(Fixture::find(f.menu.menu(), u"Riapri l'ultimo scatto"_s)->isEnabled());
    EXPECT_EQ(
        empty.mid(empty.indexOf(u"Ultimi scatti"_s), 4),
        (QStringList{u"Ultimi scatti"_s, u"    Nessuno scatto recente"_s, u"Mostra tutta la cronologia…"_s, u"-"_s}));

    // With history switched off, a shot the host holds still leaves "Riapri l'ultimo scatto"
    // disabled.
    f.settings.set(setting::historyEnabled, false);
    f.host.shots = {entryAt(now, 1)};
    f.menu.rebuild(now);
    EXPECT_NE(Fixture::find(f.menu.menu(), u"Cronologia disattivata"_s), nullptr);
    EXPECT_FALSE(Fixture::find(f.menu.menu(), u"Riapri l'ultimo scatto"_s)->isEnabled());

    f.settings.set(setting::historyEnabled, true);
    HistoryEntry unreadable = entryAt(now.addDays(-2), 3);
    unreadable.pixelWidth = 0;
    // Nine shots: one earlier today, one yesterday, an unreadable one two days back, then one each
    // from four to nine days back. Only the first five appear before the history link, so the list
    // is capped at five. Today's and yesterday's shots are titled by those words, and older ones
    // by day and month.
    f.host.shots = {entryAt(QDateTime(now.date(), QTime(9, 5)), 1), entryAt(now.addDays(-1), 2), unreadable};
    for (int i = 4; i < 10; ++i)
        f.host.shots.push_back(entryAt(now.addDays(-i), i));
    f.menu.rebuild(now);
    EXPECT_TRUE(Fixture::find(f.menu.menu(), u"Riapri l'ultimo scatto"_s)->isEnabled());
    const QStringList texts = Fixture::texts(f.menu.menu());
    const qsizetype heading = texts.indexOf(u"Ultimi scatti"_s);
    EXPECT_EQ(texts.mid(heading + 1, 6),
              (QStringList{u"Oggi, 09:05"_s, u"Ieri, 15:30"_s, u"8 dic, 15:30"_s, u"6 dic, 15:30"_s, u"5 dic, 15:30"_s,
                           u"Mostra tutta la cronologia…"_s}));
    QAction* first = f.menu.menu().actions().at(heading + 1);
    EXPECT_FALSE(first->icon().isNull());
    EXPECT_EQ(carriedCommand(*first), AppCommand::historyEntry(f.host.shots[0].id));
    // The third entry is the unreadable shot. It stays in the list but shows no icon.
    EXPECT_TRUE(f.menu.menu().actions().at(heading + 3)->icon().isNull()); // unreadable thumbnail
}

// On a desktop without an icon theme, as on one with.
TEST(StatusMenuTest, EveryItemShowsItsPictureAndARecentShotItsWholeThumbnail)
{
    Fixture f;
    // Pinned images add the "Leggio" submenu, so its items are checked for icons too.
    f.host.pinnedImages = true;
    f.host.shots = {entryAt(now, 1)};
    // A red thumbnail at 8:5 instead of the fixture's 2:1, so its whole shape can be measured on
    // screen.
    f.host.thumbnails = [](const HistoryEntry&, int maxPixelSize) {
        QImage image(maxPixelSize, maxPixelSize * 5 / 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    };
    f.menu.rebuild(now);
    // Every item shows a picture but the heading of the recent shots and this test's own
    // update item; the fixed sizes' items show their sizes.
    const std::function<void(const QMenu&)> pictured = [&](const QMenu& menu) {
        for (const QAction* action : menu.actions()) {
            const QString title = action->text().section(u'\t', 0, 0);
            if (action->isSeparator() || title == u"Ultimi scatti"_s || title == u"Aggiornato"_s)
                continue;
            EXPECT_FALSE(action->icon().isNull()) << title.toStdString();
            // The fixed-size submenu is not searched, since its items show sizes rather than
            // pictures.
            if (action->menu() && title != row(AppCommand::Kind::captureFixedArea).menuTitle())
                pictured(*action->menu());
        }
    };
    pictured(f.menu.menu());

    // The shot's picture shows 54 × 34 (a 16 × 10 one in an icon's square otherwise).
    QMenu& menu = f.menu.menu();
    // The menu has to be on screen before its pixels can be grabbed. Showing it also rebuilds it,
    // which is why the shot is looked up again by its command.
    menu.popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // Shown, the menu is built again, its shots titled by the day of today.
    QAction* shot = nullptr;
    for (QAction* action : menu.actions())
        if (carriedCommand(*action) == AppCommand::historyEntry(f.host.shots[0].id))
            shot = action;
    ASSERT_NE(shot, nullptr);
    const QImage shown = menu.grab(menu.actionGeometry(shot)).toImage();
    QRect red;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            // Loose bounds still count pixels that scaling has blended slightly with the
            // background as red.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                red |= QRect(x, y, 1, 1);
        }
    // The grab is in device pixels, so dividing by the ratio gives logical size. A thumbnail 54
    // wide at 8:5 is 33.75 tall, and that rounds to the expected 34.
    const double ratio = shown.devicePixelRatio();
    EXPECT_NEAR(red.width() / ratio, 54, 2);
    EXPECT_NEAR(red.height() / ratio, 34, 2);
    menu.hide();
}

TEST(StatusMenuTest, FixedSizesAreSplitIntoSectionsAndCheckedAgainstTheScreens)
{
    Fixture f;
    // The offscreen screen is 800 × 600 pixels.
    f.settings.set(setting::captureSizes, std::vector<CaptureSize>{{400, 300, false}, {3840, 2160, false}});
    QMenu sizes;
    // Without a key, no shortcut text is appended to any size.
    f.menu.fillFixedSizeMenu(sizes, std::nullopt);
    EXPECT_EQ(Fixture::texts(sizes), (QStringList{u"[Misure preferite]"_s, CaptureSize{400, 300, false}.title(),
                                                  CaptureSize{3840, 2160, false}.title(), u"-"_s, u"Altra misura…"_s}));
    EXPECT_TRUE(sizes.actions().at(1)->isEnabled());
    // The screen here is 800 × 600, so 400 × 300 fits but 3840 × 2160 does not. The larger size
    // stays listed, disabled.
    EXPECT_FALSE(sizes.actions().at(2)->isEnabled()); // larger than every screen, kept

    const CaptureSize ratio{16, 9, true};
    f.settings.set(setting::captureSizes, std::vector<CaptureSize>{ratio});
    // The last size used gets its own section first, with the given key after a tab. A ratio-only
    // size goes under "Solo proporzioni". The ratio's item sits at index 4, after the heading, the
    // last size, a separator and the second heading.
    f.settings.set(setting::lastCaptureSize, std::optional<CaptureSize>(CaptureSize{640, 480, false}));
    const KeyCombo key{KeyCode::digit5, KeyCombo::Modifiers::command | KeyCombo::Modifiers::shift};
    QMenu withLast;
    f.menu.fillFixedSizeMenu(withLast, key);
    EXPECT_EQ(Fixture::texts(withLast),
              (QStringList{u"[Ultima usata]"_s, CaptureSize{640, 480, false}.title() + u'\t' + key.displayText(),
                           u"-"_s, u"[Solo proporzioni]"_s, ratio.title(), u"-"_s, u"Altra misura…"_s}));
    EXPECT_EQ(carriedCommand(*withLast.actions().at(4)), AppCommand::fixedArea(ratio));
}

TEST(StatusMenuTest, PinnedImagesAddTheirSubmenuAndAChosenItemRunsAfterTheMenuCloses)
{
    Fixture f;
    f.menu.rebuild();
    // Returns what stands between the history link and "Avvia al login": a lone separator, or
    // "Leggio" between two separators once pinned images exist.
    const auto separatorsBeforeLogin = [&] {
        const QStringList texts = Fixture::texts(f.menu.menu());
        const qsizetype history = texts.indexOf(u"Mostra tutta la cronologia…"_s);
        const qsizetype login = texts.indexOf(u"Avvia al login"_s);
        return texts.mid(history + 1, login - history - 1);
    };
    EXPECT_EQ(separatorsBeforeLogin(), QStringList{u"-"_s});
    f.host.pinnedImages = true;
    f.menu.rebuild();
    EXPECT_EQ(separatorsBeforeLogin(), (QStringList{u"-"_s, u"Leggio"_s, u"-"_s}));

    const std::vector<AppCommand>& performed = f.host.performed;
    Fixture::find(f.menu.menu(), u"Cattura area"_s)->trigger();
    // A triggered item only queues its command. waitUntil then processes events until the host
    // records it after the menu has had its chance to close.
    EXPECT_TRUE(performed.empty()); // not while the menu is still on screen
    EXPECT_TRUE(test::waitUntil([&] { return !performed.empty(); }));
    EXPECT_EQ(performed, std::vector<AppCommand>{AppCommand::Kind::captureArea});
}

// A key shown beside an item works while the menu is open, from a submenu too: the menus
// close and the item runs. Hot keys go by their key's place, whatever the layout types there.
TEST(StatusMenuTest, TheKeysShownBesideItemsWorkWhileTheMenuIsOpen)
{
    // X keycodes, the keys' places.
    constexpr quint32 comma = 59, q = 24, two = 11, k = 45;
    // Each case builds its own Fixture, so the performed and quits records start empty and every
    // menu starts closed.
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        quint32 place;
        bool fromAltro;
        std::vector<AppCommand> performed;
        int quits;
    };
    // Both "Cattura area" cases press the same key place with Ctrl+Shift but different resulting
    // characters, and each must run the capture. "Esci" counts a quit instead of a command, and a
    // key that no item shows changes nothing.
    const Case cases[] = {
        {"Impostazioni…", Qt::Key_Comma, ctrl, comma, false, {AppCommand::Kind::openSettings}, 0},
        {"Esci", Qt::Key_Q, ctrl, q, false, {}, 1},
        {"Cattura area, US layout", Qt::Key_At, ctrlShift, two, false, {AppCommand::Kind::captureArea}, 0},
        {"Cattura area, Italian layout, from Altro",
         Qt::Key_QuoteDbl,
         ctrlShift,
         two,
         true,
         {AppCommand::Kind::captureArea},
         0},
        {"a key no item shows", Qt::Key_K, ctrl, k, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        QMenu& menu = f.menu.menu();
        menu.popup(QPoint(0, 0));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        QMenu* open = &menu;
        if (c.fromAltro) {
            open = &f.more();
            open->popup(QPoint(100, 0));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(open));
        }
        // The native scan code carries the key's place, which is what hot keys are matched by. The
        // Qt key is what the layout typed there.
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.place, 0, 0);
        QApplication::sendEvent(open, &press);
        // Gives the closing menus and the queued command time to finish before the records are
        // read.
        test::processEventsFor(std::chrono::milliseconds(20));
        EXPECT_EQ(f.host.performed, c.performed);
        EXPECT_EQ(f.host.quits, c.quits);
        const bool chosen = !c.performed.empty() || c.quits > 0;
        // A chosen item closes the top menu and the submenu alike. An unknown key leaves both
        // open.
        EXPECT_EQ(menu.isVisible(), !chosen);
        EXPECT_EQ(open->isVisible(), !chosen);
        menu.hide();
    }
}

// A session that cannot take windows nor scroll, nor hear hot keys, as a Wayland session: its
// items stay in the menu, disabled, and say why when the pointer rests on them; no hot key
// is shown beside a title, as none would work.
TEST(StatusMenuTest, WhatTheSessionCannotDoIsDisabledAndSaysWhy)
{
    Fixture f;
    const QString noWindows = u"Nessuna finestra in questa sessione."_s;
    const QString noScrolling = u"Nessuno scorrimento in questa sessione."_s;
    // Each missing capability comes with the sentence the menu should show as its reason.
    f.host.screens.setCapabilities(ScreenCapabilities()
                                       .without(ScreenCapability::windowCapture, noWindows)
                                       .without(ScreenCapability::scrolling, noScrolling)
                                       .without(ScreenCapability::globalHotkeys, u"Nessun tasto."_s));
    QMenu& menu = f.menu.menu();
    menu.popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QMenu& more = f.more();
    more.popup(QPoint(100, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&more));

    struct Case {
        QString title;
        QString why;
    };
    const Case cases[] = {{u"Cattura una finestra (Maiusc per più finestre)"_s, noWindows},
                          {u"Cattura finestra attiva"_s, noWindows},
                          {u"Cattura a scorrimento"_s, noScrolling},
                          {u"Cattura ritardata (3 s)"_s, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        QAction* item = Fixture::find(more, c.title);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->isEnabled(), c.why.isEmpty());
        // A tooltip event at the item's centre, in both local and global coordinates, as a resting
        // pointer would send.
        QHelpEvent hover(QEvent::ToolTip, more.actionGeometry(item).center(),
                         more.mapToGlobal(more.actionGeometry(item).center()));
        QApplication::sendEvent(&more, &hover);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.why);
        QToolTip::hideText();
        // Waits for the tooltip to close so that the next case cannot read this case's text.
        ASSERT_TRUE(test::waitUntil([] { return !QToolTip::isVisible(); }));
    }
    // Without global hot keys, the title has no tab and no key after it.
    EXPECT_EQ(Fixture::find(menu, u"Cattura area"_s)->text(), u"Cattura area"_s);
    EXPECT_TRUE(Fixture::find(menu, u"Tutto in uno"_s)->isEnabled());
    more.hide();
    menu.hide();
}
