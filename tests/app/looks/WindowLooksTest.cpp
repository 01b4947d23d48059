// Every window and panel the program shows, built by its real constructor and shown as a
// person meets it, checked by LookCheck (texts whole, nothing overlapping or outside its
// window, settings rows aligned) at the device pixel ratio the test runs at (ctest runs
// these tests at 1 and at 2). Each window's picture goes into the build's screenshots
// folder, where `make screenshots` collects them.

#include "LookCheck.h"

#include "app/capture/ScrollCaptureControl.h"
#include "app/editor/canvas/CanvasView.h"
#include "app/editor/document/PageFormatDialog.h"
#include "app/editor/inspectors/PropertyBar.h"
#include "app/editor/inspectors/PropertyColumn.h"
#include "app/editor/window/EditorWindow.h"
#include "app/editor/window/GuideExportDialog.h"
#include "app/editor/window/ImageExportPanel.h"
#include "app/settings/SettingsWindowController.h"
#include "app/shell/commands/LaunchAtLogin.h"
#include "app/shell/menus/MainMenu.h"
#include "app/shell/menus/StatusMenu.h"
#include "app/shell/panels/CaptureSizeForm.h"
#include "app/shell/panels/CaptureSizePanel.h"
#include "app/shell/panels/QuickPreview.h"
#include "app/shell/pins/PinWindowController.h"
#include "app/shell/startup/AppShell.h"
#include "app/support/Alerts.h"
#include "app/support/CaptureSettings.h"
#include "app/support/CopyNotice.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Icons.h"
#include "app/support/MenuItems.h"
#include "app/support/QtTexts.h"
#include "app/support/Settings.h"
#include "app/support/TextResultPanel.h"
#include "core/document/DocumentAnnotations.h"
#include "platform/FakeHotkeyGrabber.h"
#include "platform/HotkeyCenter.h"
#include "support/ImageFixtures.h"
#include "support/ModelBuilders.h"
#include "support/OutsidePictures.h"
#include "support/RecordingEditorHost.h"
#include "support/RecordingMenuHost.h"
#include "support/RecordingPreviewHost.h"

#include "../settings/SettingsFixture.h"
#include "support/TestClipboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

// A small window of another program, to capture and annotate.
QImage sampleShot(QSize size = {720, 450})
{
    // The title bar is 38 high and the sidebar 170 wide at any size, while the texts and bars keep
    // fixed positions, so a small size such as 100 × 40 shows only a corner.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(246, 246, 248));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, 0, size.width(), 38), QColor(226, 228, 233));
    painter.setPen(Qt::NoPen);
    // Three dots at x 20, 40 and 60, with hues 0, 40 and 80.
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(QColor::fromHsv(i * 40, 170, 235));
        painter.drawEllipse(QPointF(20 + 20 * i, 19), 6, 6);
    }
    painter.fillRect(QRect(0, 38, 170, size.height() - 38), QColor(234, 236, 241));
    painter.setPen(QColor(60, 64, 72));
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(15);
    painter.setFont(font);
    const QStringList items{u"Posta in arrivo"_s, u"Inviati"_s, u"Bozze"_s, u"Archivio"_s};
    // Four sidebar entries 32 apart, the first on baseline 76.
    for (int i = 0; i < items.size(); ++i)
        painter.drawText(QPointF(22, 76 + 32 * i), items[i]);
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QPointF(200, 82), u"Riunione di giovedì"_s);
    // Six grey bars 26 apart, with widths cycling through 420, 360 and 300.
    for (int line = 0; line < 6; ++line)
        painter.fillRect(QRectF(200, 110 + 26 * line, 420 - 60 * (line % 3), 10), QColor(200, 203, 210));
    // A rounded shape at 200,290, 140 × 40. The rectangle annotation at 190,282–350,338 frames it,
    // and the arrow ends beside it.
    painter.setBrush(QColor(38, 120, 230));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(200, 290, 140, 40), 8, 8);
    return image;
}

// The PNG is encoded in memory, for code that wants file bytes rather than an image.
QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The document of the editor pictures: the sample shot with an arrow, a frame, a step
// number and a callout.
std::unique_ptr<ProjectDocument> annotatedDocument(Settings& settings)
{
    auto document = std::make_unique<ProjectDocument>(settings);
    // The sample shot goes in as PNG bytes at scale 1.0, and the annotations below use its pixel
    // coordinates.
    document->addImage(test::admitted(pngBytes(sampleShot())), u"png"_s, 1.0, u"Aggiungi immagine"_s);
    // All four annotations go on the first panel in one change. uuid(14), the callout, is the one
    // the property-bar test selects.
    document->change(u"Annota"_s, [](DocumentModel& doc) {
        std::vector<Annotation>& notes = doc.panels.at(0).annotations;
        notes.push_back(Annotation::make(uuid(11), AnnotationKind::rectangle, {{190, 282}, {350, 338}}));
        notes.push_back(Annotation::make(uuid(12), AnnotationKind::arrow, {{600, 250}, {362, 300}}));
        notes.push_back(Annotation::make(uuid(13), AnnotationKind::number, {{176, 66}}, u"1"_s));
        // A callout's box corner, then its tail's tip.
        notes.push_back(
            Annotation::make(uuid(14), AnnotationKind::callout, {{420, 385}, {340, 345}}, u"Conferma qui"_s));
    });
    document->resetHistory();
    return document;
}

// Faults are joined one per line, for gtest's failure message.
std::string lines(const QStringList& faults) { return faults.join(u'\n').toStdString(); }

// Members are built in declaration order: notifications before settings, and settings before
// editorHost, which takes it.
class WindowLooks : public testing::Test {
protected:
    // Runs once for the suite, so the font and the Italian translations apply to every window the
    // tests build.
    static void SetUpTestSuite()
    {
        // The interface font of a common desktop; DejaVu is one of the widest, so what fits
        // here fits with most.
        QApplication::setFont(QFont(u"DejaVu Sans"_s, 10));
        // The program's name and icon, Qt's own texts, dates and numbers in Italian, as the
        // program shows them.
        AppShell::setApplicationIdentity();
        // The assertion ends the suite's setup when the translations cannot be installed.
        ASSERT_TRUE(installItalian(*qApp)) << "Qt's Italian translations are missing";
    }

    // Closes every visible top-level window and delivers pending deferred deletes, so one test's
    // windows don't show up in the next test's topLevelWidgets.
    void TearDown() override
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Shows `window` as it opens, checks it and keeps its picture as `name`.
    static void look(QWidget& window, const QString& name)
    {
        SCOPED_TRACE(name.toStdString());
        // Shows the window only when it is not visible already, so a menu already popped up keeps
        // its position.
        if (!window.isVisible())
            window.show();
        // The screenshot is written before the faults are checked, so a failing window still
        // leaves its picture.
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        writeScreenshot(window, name);
        const QStringList faults = lookFaults(window);
        EXPECT_TRUE(faults.isEmpty()) << lines(faults);
    }

    std::unique_ptr<EditorWindow> openEditor()
    {
        // The menu-bar factory is set before the window is built, so the window gets the main
        // menu.
        editorHost.menuBars = [this](EditorWindow& editor) {
            return MainMenu::build(editor, &editor, menuHost, settings);
        };
        auto window = std::make_unique<EditorWindow>(annotatedDocument(settings), settings, editorHost,
                                                     [](ProjectDocument&, auto done) { done(std::nullopt); });
        window->show();
        // One size for the pictures, whatever size the window opens at.
        window->resize(1100, 720);
        QCoreApplication::processEvents();
        return window;
    }

    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    RecordingMenuHost menuHost;
    RecordingEditorHost editorHost{settings};
};

TEST_F(WindowLooks, TheEditorWindowWithEveryToolAndEveryColumnState)
{
    const std::unique_ptr<EditorWindow> window = openEditor();
    look(*window, u"editor"_s);
    CanvasView& canvas = window->canvas();
    // One picture per tool, named by the tool's raw value.
    for (const Tool tool : allTools()) {
        canvas.canvas().setTool(tool);
        look(*window, u"editor-"_s + rawValue(tool));
    }
    // The ruler with a measurement 400 long across the shot, and then a cut-out begun over the
    // framed shape.
    canvas.canvas().setTool(Tool::ruler);
    canvas.canvas().setMeasurement(Measurement{{200, 120}, {600, 120}});
    look(*window, u"editor-measurement"_s);
    canvas.canvas().setTool(Tool::cutOut);
    canvas.canvas().sessions().beginCutOut(Rect(180, 270, 180, 80));
    look(*window, u"editor-cut-out"_s);

    // The menus of its menu bar.
    ASSERT_TRUE(window->menuBar());
    // For each menu of the bar, aboutToShow is emitted first so menus filled on opening have their
    // items, and the menu is popped at the window's origin. The name drops the ampersand and
    // lowers the case: "&File" becomes "editor-menu-file".
    for (QAction* title : window->menuBar()->actions()) {
        QMenu* menu = title->menu();
        if (!menu)
            continue;
        emit menu->aboutToShow();
        menu->popup(window->mapToGlobal(QPoint(0, 0)));
        look(*menu, u"editor-menu-"_s + title->text().remove(u'&').toLower());
        menu->hide();
    }
}

// In the tiles of a tiling window manager, narrower than the window's own minimum too:
// five tiles on a 1366 screen are 269 wide.
TEST_F(WindowLooks, TheEditorWindowInTilesFromNarrowToWide)
{
    // Widths from 200, below the window's minimum, up to 1920; 683 is half of 1366.
    for (const int width : {200, 269, 336, 420, 683, 1920}) {
        editorHost.menuBars = [this](EditorWindow& editor) {
            return MainMenu::build(editor, &editor, menuHost, settings);
        };
        // A new window for each width, destroyed at the end of its pass.
        EditorWindow window(annotatedDocument(settings), settings, editorHost,
                            [](ProjectDocument&, auto done) { done(std::nullopt); });
        window.show();
        // The tiling window manager's answer, whatever size the window asked for.
        window.windowHandle()->resize(width, 720);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Several passes, since delivering one layout request can post another.
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Confirms the forced width held, so each picture shows the intended tile.
        ASSERT_EQ(window.width(), width);
        window.canvas().canvas().setTool(Tool::arrow);
        look(window, u"editor-tile-%1"_s.arg(width));
        // The property bar opens beside its column, as wide as it needs, whatever the tile.
        window.column().showOptions();
        look(*window.column().popover(), u"editor-tile-%1-options"_s.arg(width));
        window.column().popover()->hide();
    }
}

TEST_F(WindowLooks, ThePropertyBarOfEveryToolAndOfPanelsDocumentAndCrop)
{
    const std::unique_ptr<EditorWindow> window = openEditor();
    CanvasView& canvas = window->canvas();
    PropertyColumn& column = window->column();
    // refresh comes first so the bar matches the current state. While the property bar is hidden,
    // that state has no picture and no check.
    const auto barFor = [&](const QString& name) {
        column.refresh();
        if (window->propertyBar().isHidden())
            return;
        column.showOptions();
        look(*column.popover(), u"property-bar-"_s + name);
        column.popover()->hide();
    };
    for (const Tool tool : allTools()) {
        canvas.canvas().setTool(tool);
        barFor(rawValue(tool));
    }
    canvas.canvas().setTool(Tool::select);
    // The select tool with nothing selected gives the document's bar, then the first panel's, then
    // the callout's.
    canvas.canvas().setSelection({});
    barFor(u"document"_s);
    canvas.canvas().setSelectedPanel(window->document().model().panels.at(0).id);
    barFor(u"panel"_s);
    // The panel is cleared first, so the callout selection is what the bar shows.
    canvas.canvas().setSelectedPanel(std::nullopt);
    canvas.canvas().setSelection({uuid(14)});
    barFor(u"selected-callout"_s);
}

TEST_F(WindowLooks, TheSettingsPagesAndTheirAlignedRows)
{
    SettingsFixture fixture;
    SettingsWindowController controller(fixture.settings, fixture);
    controller.show();
    // names.value returns an empty string past the third tab, so a fourth tab would be saved as
    // "settings-".
    const QStringList names{u"general"_s, u"shots"_s, u"shortcuts"_s};
    for (int tab = 0; tab < int(controller.tabs().size()); ++tab) {
        SCOPED_TRACE(tab);
        controller.selectTab(tab);
        look(controller.window(), u"settings-"_s + names.value(tab));
        const QStringList misaligned = alignmentFaults(controller.window());
        EXPECT_TRUE(misaligned.isEmpty()) << lines(misaligned);
    }

    // The stamps' formats on "Scatti", each shown by the present date and time, as an
    // Italian reader writes them.
    controller.selectTab(1);
    QStringList examples;
    // The stamp-format choice is found as the combo with exactly five items whose fifth item
    // begins with a four-digit year.
    for (const QComboBox* choice : controller.window().findChildren<QComboBox*>())
        if (choice->count() == 5 && choice->itemText(4).contains(QRegularExpression(u"^\\d{4}-\\d\\d-"_s)))
            for (int i = 0; i < choice->count(); ++i)
                examples << choice->itemText(i);
    // The current month in Qt's Italian locale, since the third format writes the month in words.
    const QString month = QLocale(QLocale::Italian).monthName(QDate::currentDate().month());
    const QString patterns[] = {
        u"\\d\\d/\\d\\d/\\d{4}, \\d\\d:\\d\\d"_s,
        u"\\d\\d/\\d\\d/\\d{4}, \\d\\d:\\d\\d:\\d\\d"_s,
        u"\\d{1,2} "_s + month + u" \\d{4}, \\d\\d:\\d\\d"_s,
        u"\\d\\d/\\d\\d/\\d{4}"_s,
        u"\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"_s,
    };
    // Items and patterns pair up in order, and anchoredPattern makes each pattern match the whole
    // item.
    ASSERT_EQ(examples.size(), std::size(patterns)) << lines(examples);
    for (std::size_t i = 0; i < std::size(patterns); ++i)
        EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(patterns[i])).match(examples[i]).hasMatch())
            << examples[i].toStdString();
}

TEST_F(WindowLooks, TheQuickPreviewOfALargeAndASmallShot)
{
    RecordingPreviewHost previewHost;
    QuickPreview preview(settings, previewHost);
    // The same preview shows both shots in turn, and each picture is taken while its shot is
    // shown.
    for (const auto& [size, name] :
         {std::pair{QSize(1600, 1000), u"quick-preview"_s}, std::pair{QSize(100, 40), u"quick-preview-small"_s}}) {
        CapturedShot shot;
        shot.image = sampleShot(size);
        shot.pngData = pngBytes(shot.image);
        // A fixed date and time keep the panel's text the same on every run.
        preview.show(shot, QDateTime(QDate(2026, 5, 12), QTime(18, 51, 45)));
        ASSERT_TRUE(preview.panel());
        look(*preview.panel(), name);
    }
    preview.close();
}

TEST_F(WindowLooks, TheScrollingCapturePanelWithItsCount)
{
    // A single 800 × 600 screen at ratio 1, with the fake hotkey grabber for the hotkey center.
    const ScreenInfo screen{.id = 1, .name = u"main"_s, .geometry = QRect(0, 0, 800, 600), .devicePixelRatio = 1};
    HotkeyCenter hotkeys{std::make_unique<FakeHotkeyGrabber>()};
    ScrollCaptureControl control(Rect(100, 100, 500, 300), screen, hotkeys);
    look(control.panel(), u"scroll-capture"_s);
    // The same panel is looked at again after a count is set.
    control.update(10790, 1);
    look(control.panel(), u"scroll-capture-count"_s);
}

TEST_F(WindowLooks, TheTextResultPanel)
{
    TextResultPanel::show({.text = u"Riunione di giovedì alle 14:30\nSala Verde, secondo piano"_s,
                           .codes = {u"https://esempio.invalid/riunione"_s}},
                          test::clipboard());
    ASSERT_TRUE(TextResultPanel::current());
    look(*TextResultPanel::current(), u"text-result"_s);
    // An empty result: the second look goes to whichever panel is current after it.
    TextResultPanel::show({}, test::clipboard());
    look(*TextResultPanel::current(), u"text-result-empty"_s);
}

TEST_F(WindowLooks, TheFixedSizeFormsWithAndWithoutAProblem)
{
    // The returned dialog is held in a QPointer, so the assertion catches a dialog that was never
    // made or is already gone.
    QPointer<QDialog> capture = CaptureSizePanel::askForCapture({.width = 1280, .height = 720, .ratioOnly = false}, {});
    ASSERT_TRUE(capture);
    look(*capture, u"fixed-size"_s);
    capture->close();
    // The second form has a 16:9 ratio-only size and a message shown with it.
    QPointer<QDialog> favourite = CaptureSizePanel::present(
        std::make_unique<CaptureSizeForm>(CaptureSize{.width = 16, .height = 9, .ratioOnly = true}, false, false),
        u"Questa misura è più grande di ogni schermo collegato."_s, nullptr, {});
    ASSERT_TRUE(favourite);
    look(*favourite, u"fixed-size-favourite"_s);
}

TEST_F(WindowLooks, TheTrayMenuAndItsSubmenus)
{
    StatusMenu tray(settings, menuHost);
    settings.set(setting::lastCaptureSize, CaptureSize{.width = 1280, .height = 720, .ratioOnly = false});
    const QDateTime now(QDate(2026, 5, 12), QTime(18, 52));
    // recentShotCount entries, each 9 hours older than the one before.
    for (int i = 0; i < StatusMenu::recentShotCount; ++i) {
        HistoryEntry entry;
        entry.id = uuid(100 + i);
        entry.date = now.addSecs(-3600 * 9 * i);
        menuHost.shots.push_back(entry);
    }
    menuHost.thumbnails = [](const HistoryEntry& entry, int maxPixelSize) {
        // Wide, tall and square shots.
        const int n = entry.id == uuid(101) ? 1 : entry.id == uuid(102) ? 2 : 0;
        const QSize sizes[] = {{160, 100}, {20, 160}, {120, 120}};
        // boundedTo clamps each side on its own, and scaled ignores the aspect ratio, so at a
        // maximum of 32 the 160 × 100 shot becomes 32 × 32.
        return sampleShot(sizes[n]).scaled(sizes[n].boundedTo({maxPixelSize, maxPixelSize}));
    };
    menuHost.lastArea = true;
    menuHost.pinnedImages = true;
    // The login item ticked while the menu shows, which rebuilds it as it opens.
    ASSERT_FALSE(LaunchAtLogin::toggle());
    // The guard toggles the login item back when the test ends, even when an assertion returns
    // early.
    const auto loginOff = qScopeGuard([] { LaunchAtLogin::toggle(); });
    // rebuild runs after the host's shots, thumbnails and flags are set, so the menu is built from
    // them.
    tray.rebuild(now);
    QMenu& menu = tray.menu();
    menu.popup(QPoint(20, 20));
    look(menu, u"tray-menu"_s);
    // The ticked login item: in its checked state, which styles draw it in, its picture is
    // a check mark.
    QAction* login = nullptr;
    // If several actions start with this text, the last one is kept.
    for (QAction* action : menu.actions())
        if (action->text().startsWith(u"Avvia al login"_s))
            login = action;
    ASSERT_TRUE(login && login->isChecked());
    // The checked-state 16 × 16 pixmap at ratio 1 must equal the check-mark menu icon, pixel for
    // pixel.
    EXPECT_EQ(login->icon().pixmap(QSize(16, 16), 1.0, QIcon::Normal, QIcon::On).toImage(),
              menuIcon(Picture::checkmark).pixmap(QSize(16, 16), 1.0).toImage());
    // Only the two submenus with these titles are looked at, each popped at 320,20.
    for (QMenu* submenu : menu.findChildren<QMenu*>()) {
        if (submenu->title() != u"Altro"_s && submenu->title() != u"Cattura area di misura fissa"_s)
            continue;
        submenu->popup(QPoint(320, 20));
        look(*submenu, u"tray-menu-"_s + (submenu->title() == u"Altro"_s ? u"more"_s : u"fixed-sizes"_s));
        submenu->hide();
    }
    menu.hide();
}

TEST_F(WindowLooks, APinAndItsLockBar)
{
    PinWindowController pin(sampleShot(), 1, u"Progetto del 12 maggio 2026 alle 18.51.45"_s, test::clipboard());
    pin.show();
    look(*pin.window(), u"pin"_s);
    // The lock bar is asserted only after lockClicked.
    pin.lockClicked();
    ASSERT_TRUE(pin.lockBar());
    look(*pin.lockBar(), u"pin-lock-bar"_s);
    pin.closeWindow();
}

TEST_F(WindowLooks, AlertsAndQuestions)
{
    auto* box = new QMessageBox(QMessageBox::Warning, u"Svuotare la cronologia?"_s, u"Svuotare la cronologia?"_s);
    box->setInformativeText(u"Tutti gli scatti di Vorlix nella cartella degli scatti verranno cancellati. Gli altri "
                            u"file della cartella e i progetti salvati non vengono toccati. L'operazione non si può "
                            u"annullare."_s);
    box->addButton(u"Svuota"_s, QMessageBox::DestructiveRole);
    box->addButton(u"Annulla"_s, QMessageBox::RejectRole);
    // The box is presented with no parent, then looked at and closed.
    Alerts::present(box, nullptr, {});
    look(*box, u"alert"_s);
    box->close();

    // askText does not return its dialog, so the test searches the top-level windows for a visible
    // QDialog, keeping the last one found.
    Alerts::askText(u"Altro timbro"_s, u"Fino a tre caratteri o un emoji."_s, u"OK"_s, u"Usa"_s, 13, 240, nullptr,
                    [](std::optional<QString>) {});
    QDialog* question = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
            question = dialog;
    ASSERT_TRUE(question);
    look(*question, u"question"_s);
}

TEST_F(WindowLooks, TheExportDialogs)
{
    // A picture in the folder the dialogs show, of a known size and date.
    QTemporaryDir folder;
    // A long name that the name column cannot show whole, so it must appear in the tool tip.
    const QString name = u"Riunione di giovedì, la sala verde e il secondo piano.png"_s;
    QFile picture(folder.filePath(name));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    // 142,500 bytes, which the list shows as 142500 / 1024 = 139.16 KiB, written with an Italian
    // decimal comma.
    picture.write(QByteArray(142'500, 'x'));
    ASSERT_TRUE(
        picture.setFileTime(QDateTime(QDate(2026, 12, 12), QTime(21, 44, 40)), QFileDevice::FileModificationTime));
    picture.close();

    const std::unique_ptr<ProjectDocument> document = annotatedDocument(settings);
    ImageExportPanel image(*document, settings);
    image.setDirectory(folder.path());
    image.show();
    auto* list = image.findChild<QTreeView*>(u"treeView"_s);
    ASSERT_TRUE(list);
    const auto row = [list] { return list->model()->index(0, 0, list->rootIndex()); };
    // Waits until the size column has text, rather than checking an empty row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row().siblingAtColumn(1).data().toString().isEmpty(); }));
    look(image, u"export-image"_s);
    // Its size and date as an Italian reader writes them, its name whole in its tool tip,
    // and the columns as wide as their titles and what they show.
    EXPECT_EQ(row().siblingAtColumn(1).data().toString(), u"139,16 KiB"_s);
    const QString date = row().siblingAtColumn(3).data().toString();
    // A two-digit year, and the comma after the date is optional.
    EXPECT_TRUE(QRegularExpression(u"^12/12/26,? 21:44$"_s).match(date).hasMatch()) << date.toStdString();
    EXPECT_EQ(row().data(Qt::ToolTipRole).toString(), name);
    const QHeaderView* header = list->header();
    const QAbstractItemView* view = list;
    // The name column (0) is skipped. Every other column must be at least as wide as the larger of
    // its header's hint and its contents' hint.
    for (int column = 1; column < header->count(); ++column) {
        SCOPED_TRACE(header->model()->headerData(column, Qt::Horizontal).toString().toStdString());
        EXPECT_GE(header->sectionSize(column),
                  std::max(header->sectionSizeHint(column), view->sizeHintForColumn(column)));
    }

    GuideExportDialog guide(*document);
    guide.setDirectory(folder.path());
    look(guide, u"export-guide"_s);
    // The file dialogs' own labels and buttons speak Italian too.
    for (const QFileDialog* dialog : std::initializer_list<const QFileDialog*>{&image, &guide}) {
        QStringList texts;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            texts << label->text();
        for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            texts << button->text();
        // Qt's English texts, "Cancel" both with and without its mnemonic.
        for (const QString& english : {u"Look in:"_s, u"File name:"_s, u"Files of type:"_s, u"&Cancel"_s, u"Cancel"_s})
            EXPECT_FALSE(texts.contains(english)) << english.toStdString();
    }
}

TEST_F(WindowLooks, ThePageFormatDialog)
{
    // A4 portrait, with margins of 10 mm at the sides and 12.5 mm at the top and bottom.
    PageFormatDialog format(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 12.5, 10, 12.5),
                                        QPageLayout::Millimeter));
    look(format, u"page-format"_s);
}

TEST_F(WindowLooks, TheAboutBoxWithTheProgramsIcon)
{
    // About waits for its answer: looked at while it does.
    bool shown = false;
    // showAbout does not return until the box is answered. A zero-delay timer runs inside its
    // event loop, so the look and the close happen while it waits; `shown` confirms afterwards
    // that the box was found.
    QTimer::singleShot(0, qApp, [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* about = qobject_cast<QMessageBox*>(window); about && about->isVisible()) {
                shown = true;
                look(*about, u"about"_s);
                EXPECT_FALSE(about->iconPixmap().isNull()) << "About shows no picture";
                about->close();
            }
    });
    MainMenu::showAbout();
    EXPECT_TRUE(shown);
}

// The tray icon as a dark and a light panel show it: the application icon where the tray
// tells no colour, at the sizes trays give their icons, then the template in the text
// colour a tray of each tells.
TEST_F(WindowLooks, TheTrayIconOnADarkAndALightPanel)
{
    // The pixmap is sized in device pixels and given the ratio, so painting uses logical 220 × 64:
    // two rows 32 high.
    QPixmap panels(QSize(220, 64) * qApp->devicePixelRatio());
    panels.setDevicePixelRatio(qApp->devicePixelRatio());
    QPainter painter(&panels);
    const std::pair<QColor, QColor> grounds[] = {{QColor(24, 24, 24), QColor(235, 235, 235)},
                                                 {QColor(238, 238, 238), QColor(40, 40, 40)}};
    // Row 0 is a dark ground with a light text colour, row 1 a light ground with a dark one.
    for (int row = 0; row < 2; ++row) {
        const auto& [ground, text] = grounds[row];
        painter.fillRect(QRect(0, 32 * row, 220, 32), ground);
        int x = 8;
        // Each icon is centred in its 32-high row (a 22 icon sits 5 down), and x advances by side
        // + 16: 8, 40, 78, ending at 118. The template then goes at x 142, 7 down.
        for (const int side : {16, 22, 24}) {
            Icons::applicationIcon().paint(&painter, QRect(x, 32 * row + (32 - side) / 2, side, side));
            x += side + 16;
        }
        Icons::menuBarIcon(text).paint(&painter, QRect(x + 24, 32 * row + 7, 18, 18));
    }
    painter.end();
    // The pixmap goes in a QLabel, so look can show, grab and check it like any window.
    QLabel shown;
    shown.setPixmap(panels);
    look(shown, u"tray-icon"_s);
}

} // namespace
