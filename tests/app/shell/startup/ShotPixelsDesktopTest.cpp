// A shot's pixels from the screen to every place it goes, on a real desktop: the program
// built as its executable builds it, over the X server's screens and hot keys, captures a
// screen painted by other clients (a window the server paints from a picture, a
// message of another program, a window of the test's own), through each road a person
// takes (hot keys, the tray menu's capture items, links, a scrolling capture); each shot
// goes on to the history, the editor's copy read by another program, "Esporta" as PNG
// and JPEG, the guides as PDF (rasterised) and Markdown, a pin's window, a project saved
// and opened again, the file a drag offers, the quick preview's copy and drag, and the
// text and code reader. Everywhere the person saw the screen the output holds the
// screen's pixels, opaque: exactly in PNG files, pins and copies, within the tolerance of
// JPEG and of the PDF rasteriser. A failure names the road, the output and the share of
// wrong pixels. The hot keys' road runs on screens of depth 16 and 30 too, whose pixels
// every output holds as the screen shows them, each channel at its nearest 8-bit level.

#include "app/capture/SelectionView.h"
#include "app/editor/window/DragButton.h"
#include "app/editor/window/EditorCommands.h"
#include "app/editor/window/EditorWindow.h"
#include "app/editor/window/GuideExportDialog.h"
#include "app/editor/window/ImageExportPanel.h"
#include "app/shell/panels/PreviewThumbnail.h"
#include "app/shell/startup/AppShell.h"
#include "app/support/CaptureSettings.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Settings.h"
#include "app/support/TextResultPanel.h"
#include "app/support/UpdateSettings.h"
#include "core/document/DocumentAnnotations.h"
#include "core/imaging/GuideExporter.h"
#include "core/imaging/ImageCoding.h"
#include "core/model/PanelGeometry.h"
#include "platform/ForeignWindow.h"
#include "platform/PlatformSession.h"
#include "support/GoldenImage.h"
#include "support/ScrollingPage.h"
#include "support/desktop/ChildProcess.h"
#include "support/desktop/DesktopTools.h"
#include "support/desktop/FixtureWindow.h"
#include "support/desktop/ProgramDesktop.h"
#include "support/desktop/ProgramHome.h"
#include "support/desktop/ServerPixels.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <iostream>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

const std::string qrPayload = "vorlix-pixels-51";

// A page of varied pixels: colour ramps, a QR code and a line of text.
QImage pagePicture()
{
    QImage page(360, 250, QImage::Format_RGB32);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            page.setPixel(
                x, y, qRgb(x * 255 / page.width(), std::abs((y * 3 + x) % 510 - 255), 255 - y * 255 / page.height()));
    QPainter painter(&page);
    const ZXing::BitMatrix code =
        ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(4).encode(qrPayload, 0, 0);
    constexpr int module = 4;
    const QRect codeRect(8, 110, code.width() * module, code.height() * module);
    painter.fillRect(codeRect, Qt::white);
    for (int y = 0; y < code.height(); ++y)
        for (int x = 0; x < code.width(); ++x)
            if (code.get(x, y))
                painter.fillRect(codeRect.x() + x * module, codeRect.y() + y * module, module, module, Qt::black);
    painter.fillRect(QRect(160, 150, 190, 60), Qt::white);
    QFont font = painter.font();
    font.setPixelSize(26);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(160, 150, 190, 60), Qt::AlignCenter, u"Cattura 2026"_s);
    return page;
}

// How close an output must come to the screen: each channel within `channel`, at most
// `share` of the pixels further.
struct Tolerance {
    int channel = 0;
    double share = 0;
};
constexpr Tolerance exact{};
// JPEG at the export's quality, its colours subsampled: edges of text and codes move.
constexpr Tolerance jpeg{48, 0.03};
// The PDF's picture drawn by the rasteriser at one pixel a point.
constexpr Tolerance rasterised{48, 0.10};

// Where a shot came from on the screen and what of it the person saw: the screen's pixels
// there, opaque, and the part of them that every output must hold (shot coordinates).
struct Seen {
    QImage expected;
    QRegion compared;
};

// A window that takes what is dropped on it, as a file manager does.
class DropTarget : public QWidget {
public:
    DropTarget()
    {
        setAcceptDrops(true);
        setGeometry(900, 560, 260, 160);
    }
    bool dropped = false;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        dropped = true;
        event->acceptProposedAction();
    }
};

// The program built as its executable builds it, on this desktop, with its folders in a
// temporary one, before a screen of known windows of other clients.
struct ShotPixels : testing::Test {
    QTemporaryDir folder;
    QString historyFolder = folder.filePath(u"scatti"_s);
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    PlatformSession session;
    std::unique_ptr<AppShell> shell;

    // The screen: a page the server paints from its pixels (a window of another program,
    // as far as the program can tell), another program's message, and a window of the
    // test's own; what the screen showed once they were up.
    ForeignClient& other = foreignClient();
    xcb_window_t page = XCB_WINDOW_NONE;
    QRect pageRect;
    std::optional<ChildProcess> message;
    QRect messageRect;
    std::unique_ptr<FixtureWindow> quadrants;
    QRegion scene;
    QImage screen;

    // Guarded: a closed editor is deleted, and a new one may be given its address.
    std::vector<QPointer<const EditorWindow>> editorsSeen;
    QStringList shotsSeen;
    int outputs = 0;

    static ForeignClient& foreignClient()
    {
        static ForeignClient client;
        return client;
    }

    void SetUp() override
    {
        // The files a drag offers go into the system's temporary folder.
        ASSERT_TRUE(QDir().mkpath(folder.filePath(u"tmp"_s)));
        qputenv("TMPDIR", folder.filePath(u"tmp"_s).toUtf8());
        static const bool identified = [] {
            AppShell::setApplicationIdentity();
            return true;
        }();
        (void)identified;
        // A capture that ends without a shot says why on the test's output.
        QLoggingCategory::setFilterRules(u"vorlix.capture.info=true"_s);
        settings.set(setting::checksForUpdates, false);
        settings.set(setting::captureDelay, 1);
        ASSERT_TRUE(QDir().mkpath(folder.filePath(u"progetti"_s)));
        ASSERT_TRUE(settings.projectsBookmark().set(folder.filePath(u"progetti"_s)));
        session = makePlatformSession();
        shell = std::make_unique<AppShell>(settings, *session.screens, *session.hotkeys, session.clipboard.get());
        ASSERT_TRUE(QDir().mkpath(historyFolder));
        ASSERT_TRUE(shell->commands().setHistoryFolder(historyFolder));

        const QImage pixels = pictureWithout0xFF(pagePicture());
        page = other.showPicture(QRect({40, 90}, pixels.size()), pixels, std::uint8_t(other.rootDepth()),
                                 ForeignClient::Managed::framed, u"Pagina"_s, 4321);
        pageRect = other.rootRect(page);
        message.emplace(
            "xmessage",
            std::vector<std::string>{"-geometry", "+40+440", "-buttons", "", "Una finestra di un altro programma"},
            ChildProcess::Options{.environment = {"DISPLAY=" + processDesktop().displayName().toStdString()}});
        const std::optional<std::uint32_t> shown = waitForWindow(u"xmessage"_s);
        ASSERT_TRUE(shown.has_value());
        ASSERT_TRUE(waitUntil([&] { return clientPlace(QString::number(*shown)).has_value(); }));
        messageRect = *clientPlace(QString::number(*shown));
        quadrants =
            std::make_unique<FixtureWindow>(FixtureWindow::quadrants({200, 120}), QPoint(40, 620), u"Quadranti"_s);
        quadrants->setFlags(quadrants->flags() | Qt::X11BypassWindowManagerHint);
        ASSERT_TRUE(quadrants->showAndWait());
        scene = QRegion(pageRect) + messageRect + QRect(40, 620, 200, 120);
        processEventsFor(300ms);
        screen = screenPixels(QRect(0, 0, programDesktop.width, programDesktop.height));
        ASSERT_FALSE(screen.isNull());
        // On a screen of fewer than 8 bits a channel, as the nearest levels it has.
        ASSERT_EQ(screen.copy(pageRect).convertToFormat(QImage::Format_ARGB32),
                  asShown(pagePicture(), other.screenVisual()).convertToFormat(QImage::Format_ARGB32))
            << "the page shows as painted";

        shell->start();
    }

    void TearDown() override
    {
        closeEverything();
        shell.reset();
        runDeferredDeletes();
        if (page != XCB_WINDOW_NONE)
            other.destroy(page);
    }

    // ---- Roads -----------------------------------------------------------------------------

    static SelectionView* overlay()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* view = dynamic_cast<SelectionView*>(widget); view && view->isVisible())
                return view;
        return nullptr;
    }

    // Waits until the overlay is up and has the keyboard, as a person waits to see it.
    static bool overlayShown()
    {
        const bool shown = waitUntil([] { return overlay() && QWidget::keyboardGrabber(); }, 5s);
        processEventsFor(200ms);
        return shown;
    }

    // Presses the hot key until the overlay shows: the keys are grabbed a moment after start.
    static bool hotkeyOpensOverlay(const QString& keys)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
            if (sendKeys(keys) && overlayShown())
                return true;
        return false;
    }

    static bool drag(QRect area)
    {
        const auto at = [](QPoint p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
        const QPoint end = area.topLeft() + QPoint(area.width(), area.height());
        return runTool(u"xdotool"_s, QStringList{u"mousemove"_s} + at(area.topLeft()) +
                                         QStringList{u"mousedown"_s, u"1"_s, u"mousemove"_s} +
                                         at((area.topLeft() + end) / 2) + QStringList{u"mousemove"_s} + at(end) +
                                         QStringList{u"mouseup"_s, u"1"_s})
                   .exitCode == 0;
    }

    static bool clickAt(QPoint point) { return movePointer(point.x(), point.y()) && click(); }

    // The item of `menu` titled `title`.
    static QAction* itemOf(const QMenu& menu, const QString& title)
    {
        for (QAction* action : menu.actions())
            if (action->text().section(u'\t', 0, 0) == title)
                return action;
        return nullptr;
    }

    // Opens the tray menu and chooses the item titled `title` with the pointer, in the
    // submenu titled `submenu` when one is given.
    bool chooseInTrayMenu(const QString& title, const QString& submenu = {})
    {
        if (!openTrayMenu(getpid()))
            return false;
        QMenu* menu = nullptr;
        if (!waitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }))
            return false;
        processEventsFor(200ms); // the menu takes the pointer once it shows
        if (!submenu.isEmpty()) {
            QAction* opener = itemOf(*menu, submenu);
            if (!opener || !opener->menu() ||
                !movePointer(menu->mapToGlobal(menu->actionGeometry(opener).center()).x(),
                             menu->mapToGlobal(menu->actionGeometry(opener).center()).y()) ||
                !waitUntil([&] { return opener->menu()->isVisible(); }))
                return false;
            menu = opener->menu();
            processEventsFor(200ms);
        }
        QAction* action = itemOf(*menu, title);
        if (!action) {
            ADD_FAILURE() << "no item " << title.toStdString() << " in the tray menu";
            sendKeys(u"Escape"_s);
            return false;
        }
        return clickAt(menu->mapToGlobal(menu->actionGeometry(action).center()));
    }

    // Hands a link over as a later start does; a question for it is answered "Cattura".
    void followLink(const QString& url, bool confirmed)
    {
        static std::optional<QElapsedTimer> sinceLastLink;
        // Links are taken at most once a second.
        if (sinceLastLink)
            processEventsFor(std::chrono::milliseconds(std::max<qint64>(0, 1100 - sinceLastLink->elapsed())));
        shell->handleArguments({url});
        sinceLastLink.emplace();
        sinceLastLink->start();
        if (!confirmed)
            return;
        QAbstractButton* capture = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                        for (QAbstractButton* button : box->buttons())
                            if (button->text() == u"Cattura"_s && button->isVisible())
                                capture = button;
                return capture && capture->window()->windowHandle()->isExposed();
            },
            5s))
            << "no question for " << url.toStdString();
        processEventsFor(300ms);
        ASSERT_TRUE(clickAt(capture->mapToGlobal(capture->rect().center())));
    }

    // ---- The shot and where it came from --------------------------------------------------

    // The screen where nothing but the scene's windows show: every window the program
    // opened is gone and the screen is as it first was.
    void closeEverything()
    {
        if (!shell || screen.isNull())
            return;
        shell->pins().closeAll();
        shell->preview().close();
        if (QWidget* panel = TextResultPanel::current())
            panel->close();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* editor = dynamic_cast<EditorWindow*>(widget); editor && editor->isVisible())
                editor->close();
        runDeferredDeletes();
        const bool bare = waitUntil(
            [&] {
                const QImage now = screenPixels(QRect(0, 0, programDesktop.width, programDesktop.height));
                return differingPixels(now, screen, 0, scene).differing == 0;
            },
            5s);
        EXPECT_TRUE(bare) << "the scene shows again once the program's windows are gone";
    }

    // The shot's file that came into the history since the last call.
    QString newShot()
    {
        QString added;
        const bool written = waitUntil(
            [&] {
                for (const QString& name : QDir(historyFolder).entryList({u"*.png"_s}, QDir::Files))
                    if (!shotsSeen.contains(name) && !ImageCoding::decode(read(historyFolder + u'/' + name)).isNull())
                        added = name;
                return !added.isEmpty();
            },
            15s);
        if (!written)
            return {};
        shotsSeen << added;
        return historyFolder + u'/' + added;
    }

    EditorWindow* newEditor()
    {
        EditorWindow* found = nullptr;
        waitUntil(
            [&] {
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (auto* editor = dynamic_cast<EditorWindow*>(widget);
                        editor && editor->isVisible() && !seenBefore(editor) && editor->windowHandle() &&
                        editor->windowHandle()->isExposed())
                        found = editor;
                return found != nullptr;
            },
            10s);
        if (found)
            editorsSeen.emplace_back(found);
        else
            ADD_FAILURE() << "no new editor showed within 10 s; the editors: " << editorsNow();
        return found;
    }

    bool seenBefore(const EditorWindow* editor) const
    {
        return std::find(editorsSeen.begin(), editorsSeen.end(), editor) != editorsSeen.end();
    }

    // Each editor window as visible or not, exposed or not, and seen before or new.
    std::string editorsNow() const
    {
        std::string list;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* editor = dynamic_cast<EditorWindow*>(widget))
                list += std::string(list.empty() ? "" : ", ") + (editor->isVisible() ? "visible" : "hidden") +
                        (editor->windowHandle() && editor->windowHandle()->isExposed() ? " exposed" : " unexposed") +
                        (seenBefore(editor) ? " seen" : " new");
        return list.empty() ? "none" : list;
    }

    // What the screen showed in `source`, and which of it the scene holds: the part every
    // output must carry. A window's shot is drawn with rounded corners in the editor, so
    // its corners are left out.
    Seen seen(QRect source, bool window = false) const
    {
        Seen out{screen.copy(source), (scene & source).translated(-source.topLeft())};
        if (window) {
            constexpr int corner = 16;
            for (const QPoint at :
                 {QPoint(0, 0), QPoint(source.width() - corner, 0), QPoint(0, source.height() - corner),
                  QPoint(source.width() - corner, source.height() - corner)})
                out.compared -= QRect(at, QSize(corner, corner));
        }
        return out;
    }

    // The output holds the shot at `at` (give or take `slack` pixels each way, for a
    // rasteriser that places it on its own grid): the person's pixels, within the tolerance.
    void expectShot(const QString& road, const QString& output, const QImage& picture, QPoint at, const Seen& seen,
                    Tolerance tolerance = exact, int slack = 0)
    {
        ++outputs;
        const std::string where = road.toStdString() + " → " + output.toStdString() + ": ";
        if (picture.isNull()) {
            ADD_FAILURE() << where << "nothing came out";
            return;
        }
        const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
        QImage part;
        PixelDifference difference;
        for (int dy = -slack; dy <= slack; ++dy)
            for (int dx = -slack; dx <= slack; ++dx) {
                const QImage candidate = argb.copy(QRect(at + QPoint(dx, dy), seen.expected.size()));
                PixelDifference found = differingPixels(candidate, seen.expected, tolerance.channel, seen.compared);
                if (part.isNull() || found.differing < difference.differing) {
                    part = candidate;
                    difference = std::move(found);
                }
            }
        EXPECT_LE(difference.differingShare(), tolerance.share) << where << difference.summary();
        if (difference.differingShare() > tolerance.share) {
            // Beside the test program and named after it: each desktop's program keeps its own.
            const QString failures = QCoreApplication::applicationFilePath() + u"-failures"_s;
            const QString stem = QDir(failures).filePath(QString::number(outputs));
            QDir().mkpath(failures);
            part.save(stem + u"-actual.png"_s);
            seen.expected.save(stem + u"-expected.png"_s);
            difference.diff.save(stem + u"-diff.png"_s);
            std::cerr << where << "pictures in " << stem.toStdString() << "-{actual,expected,diff}.png\n";
        }
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // ---- Outputs ----------------------------------------------------------------------------

    // Where the shot's first pixel lies in a rendering of the editor's document.
    static QPoint shotInRendering(EditorWindow& editor)
    {
        const DocumentModel& model = editor.document().model();
        const Rect bounds = canvasBounds(model);
        const Rect panel = frame(model.panels.front());
        return QPoint(qRound(panel.origin.x - bounds.origin.x), qRound(panel.origin.y - bounds.origin.y));
    }

    static bool activate(QWidget& window)
    {
        runTool(u"xdotool"_s, {u"windowactivate"_s, u"--sync"_s, QString::number(window.winId())});
        return waitUntil([&] { return window.isActiveWindow(); });
    }

    // The picture another program reads from the clipboard as PNG, once `copy` put it there.
    static QImage copiedPng(const std::function<void()>& copy)
    {
        QGuiApplication::clipboard()->clear();
        copy();
        std::optional<QByteArray> png;
        waitUntil([&] { return (png = readClipboard(u"image/png"_s)).has_value() && !png->isEmpty(); }, 5s);
        return png ? ImageCoding::decode(*png) : QImage();
    }

    QImage editorCopy(EditorWindow& editor)
    {
        return copiedPng([&] {
            if (activate(editor))
                sendKeys(u"ctrl+shift+c"_s);
        });
    }

    // Writes `path` into a file dialog's name box and confirms it with Return, as a person
    // does. Not with selectFile: on a shown dialog it leaves the box alone while the box
    // has the keyboard, which it takes whenever the dialog becomes active, so the name
    // would depend on whether the window manager was quicker than the test.
    static bool confirmFile(QFileDialog& dialog, const QString& path)
    {
        // The dialog may delete itself once it closes.
        const QPointer<QFileDialog> shown(&dialog);
        auto* name = dialog.findChild<QLineEdit*>(u"fileNameEdit"_s);
        const bool active = waitUntil([&] { return dialog.isActiveWindow(); }, 2s) || activate(dialog);
        if (!name || !active)
            return false;
        name->setFocus();
        name->setText(path);
        return dialog.selectedFiles().value(0) == path && sendKeys(u"Return"_s) &&
               waitUntil([&] { return !shown || !shown->isVisible(); }, 5s);
    }

    // "Esporta" with the keys, to a file of `type` named in the dialog.
    QImage exported(EditorWindow& editor, ImageType type)
    {
        if (!activate(editor) || !sendKeys(u"ctrl+shift+e"_s))
            return {};
        ImageExportPanel* panel = nullptr;
        if (!waitUntil([&] { return (panel = editor.findChild<ImageExportPanel*>()) && panel->isVisible(); }))
            return {};
        panel->formatBox()->setCurrentIndex(panel->formatBox()->findData(int(type)));
        const QString path = folder.filePath(
            u"esportata-%1.%2"_s.arg(outputs).arg(QStringView(imageTypeRow(type).suffixes.front()).toString()));
        if (!confirmFile(*panel, path))
            return {};
        waitUntil([&] { return QImageReader(path).canRead(); }, 10s);
        return QImage(path);
    }

    // The guide of the editor's document as a PDF, its first page rasterised at a pixel a
    // point, and where the shot's picture lies on it; or as a Markdown folder and its
    // first step's picture.
    struct GuidePage {
        QImage page;
        QPoint shotAt;
    };
    GuidePage guide(EditorWindow& editor, GuideExportDialog::Format format)
    {
        editor.commands().trigger(EditorCommand::exportGuide);
        GuideExportDialog* dialog = nullptr;
        if (!waitUntil([&] { return (dialog = editor.findChild<GuideExportDialog*>()) && dialog->isVisible(); }))
            return {};
        dialog->formatBox()->setCurrentIndex(format == GuideExportDialog::Format::pdf ? 0 : 1);
        const QString name = u"guida-%1"_s.arg(outputs);
        const QString path = folder.filePath(format == GuideExportDialog::Format::pdf ? name + u".pdf"_s : name);
        if (!confirmFile(*dialog, path))
            return {};
        if (format == GuideExportDialog::Format::markdown) {
            const QString picture = path + u"/passaggio-01.png"_s;
            waitUntil([&] { return QFile::exists(path + u"/guida.md"_s); }, 10s);
            return {QImage(picture), {}};
        }
        if (!waitUntil([&] { return QFileInfo(path).size() > 0; }, 10s))
            return {};
        const QString raster = folder.filePath(name);
        runTool(u"pdftoppm"_s,
                {u"-r"_s, u"72"_s, u"-png"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-singlefile"_s, path, raster}, 10s);
        const std::vector<GuideExporter::Step> steps =
            GuideExporter::steps(editor.document().model(), editor.document().images());
        for (const GuideExporter::PdfBlock& block : GuideExporter::pdfLayout(name, steps))
            if (block.kind == GuideExporter::PdfBlock::Kind::image && block.page == 0)
                return {QImage(raster + u".png"_s), QPoint(qRound(block.rect.origin.x), qRound(block.rect.origin.y))};
        return {};
    }

    // The pin's window as the X server holds it, where it shows the picture.
    QImage pinned(EditorWindow& editor)
    {
        const std::size_t before = shell->pins().open().size();
        if (!activate(editor) || !sendKeys(u"ctrl+alt+p"_s) ||
            !waitUntil([&] { return shell->pins().open().size() > before; }))
            return {};
        QWidget* window = shell->pins().open().back()->window();
        if (!waitUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }))
            return {};
        processEventsFor(300ms); // painted, and shown by a compositing manager
        // The view of the picture: the pin's largest part.
        QWidget* view = window;
        for (QWidget* child : window->findChildren<QWidget*>())
            if (child->isVisible() &&
                child->width() * child->height() > (view == window ? 0 : view->width() * view->height()))
                view = child;
        return windowPixels(window->winId(), QRect(view->mapTo(window, QPoint()), view->size()));
    }

    // Drags from `source` (a button or thumbnail that drags its picture) over a window that
    // takes drops; the picture in the file the drag offered.
    static QImage draggedFile(QWidget& source)
    {
        const QDir offered(QDir::tempPath() + u"/Trascinamenti"_s);
        const QStringList before = offered.entryList(QDir::Files);
        DropTarget target;
        target.show();
        if (!waitUntil([&] { return target.windowHandle() && target.windowHandle()->isExposed(); }))
            return {};
        processEventsFor(200ms);
        const QPoint from = source.mapToGlobal(source.rect().center());
        const QPoint to = target.mapToGlobal(target.rect().center());
        const auto moveTo = [](QPoint p) {
            return QStringList{u"mousemove"_s, QString::number(p.x()), QString::number(p.y())};
        };
        const QStringList pause{u"sleep"_s, u"0.3"_s};
        QProcess hand;
        hand.start(u"xdotool"_s, moveTo(from) + QStringList{u"mousedown"_s, u"1"_s} + pause +
                                     moveTo(from + QPoint(6, 0)) + pause + moveTo(to - QPoint(4, 0)) + pause +
                                     moveTo(to) + pause + QStringList{u"mouseup"_s, u"1"_s});
        waitUntil([&] { return hand.state() == QProcess::NotRunning; }, 10s);
        if (!waitUntil([&] { return target.dropped; }, 2s))
            sendKeys(u"Escape"_s); // a drag the receiver never answered ends
        QStringList added = offered.entryList(QDir::Files);
        for (const QString& name : before)
            added.removeAll(name);
        return added.size() == 1 ? QImage(offered.filePath(added.front())) : QImage();
    }

    // The project saved with the keys into the projects folder, its window closed, and the
    // project opened again as a later start opens it: the reopened editor.
    EditorWindow* savedAndReopened(EditorWindow& editor)
    {
        const QString path = folder.filePath(u"progetti/progetto-%1.vorlix"_s.arg(outputs));
        if (!activate(editor) || !sendKeys(u"ctrl+s"_s))
            return nullptr;
        QFileDialog* dialog = nullptr;
        if (!waitUntil([&] {
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (auto* shown = qobject_cast<QFileDialog*>(widget); shown && shown->isVisible())
                        dialog = shown;
                return dialog != nullptr;
            }))
            return nullptr;
        if (!confirmFile(*dialog, path))
            return nullptr;
        if (!waitUntil([&] { return QFile::exists(path + u"/document.json"_s) && !editor.isWindowModified(); }, 10s))
            return nullptr;
        QPointer<EditorWindow> closing(&editor);
        editor.close();
        if (!waitUntil([&] { return !closing || !closing->isVisible(); }))
            return nullptr;
        shell->handleArguments({path});
        return newEditor();
    }

    // Every output of the editor's document holds the shot.
    void expectEditorOutputs(const QString& road, EditorWindow& editor, const Seen& seen)
    {
        const QPoint at = shotInRendering(editor);
        expectShot(road, u"editor copy"_s, editorCopy(editor), at, seen);
        expectShot(road, u"\"Esporta\" PNG"_s, exported(editor, ImageType::png), at, seen);
        expectShot(road, u"\"Esporta\" JPEG"_s, exported(editor, ImageType::jpeg), at, seen, jpeg);
        const GuidePage pdf = guide(editor, GuideExportDialog::Format::pdf);
        expectShot(road, u"PDF guide"_s, pdf.page, pdf.shotAt, seen, rasterised, 1);
        const GuidePage markdown = guide(editor, GuideExportDialog::Format::markdown);
        expectShot(road, u"Markdown guide"_s, markdown.page, markdown.shotAt, seen);
        expectShot(road, u"pin"_s, pinned(editor), {}, seen);
        shell->pins().closeAll();
        EditorWindow* reopened = savedAndReopened(editor);
        expectShot(road, u"project saved and opened again"_s, reopened ? editorCopy(*reopened) : QImage(), at, seen);
        if (!reopened)
            return;
        // DragButton has no meta-object of its own: findChild would take any widget.
        DragButton* button = nullptr;
        for (QWidget* child : reopened->findChildren<QWidget*>())
            if (auto* found = dynamic_cast<DragButton*>(child); found && found->isVisible())
                button = found;
        if (button)
            expectShot(road, u"dragged file"_s, draggedFile(*button), at, seen);
        else
            ADD_FAILURE() << "no drag button";
    }

    // The history's file and the editor's copy hold the shot.
    void expectHistoryAndCopy(const QString& road, const Seen& seen)
    {
        expectShot(road, u"history PNG"_s, ImageCoding::decode(read(newShot())), {}, seen);
        EditorWindow* editor = newEditor();
        expectShot(road, u"editor copy"_s, editor ? editorCopy(*editor) : QImage(),
                   editor ? shotInRendering(*editor) : QPoint(), seen);
    }

    // The reader read the code in the pixels it was given.
    void expectRead(const QString& road)
    {
        std::optional<QByteArray> text;
        const bool read = waitUntil(
            [&] {
                text = readClipboard();
                return TextResultPanel::current() && text && text->contains(qrPayload.c_str());
            },
            30s);
        ++outputs;
        EXPECT_TRUE(read) << road.toStdString() << " → text and code reader: read «"
                          << (text ? text->constData() : "nothing") << "», not the code " << qrPayload;
    }
};

// The hot keys: an area dragged over the page goes on to every output of the editor; the
// whole screen and an all-in-one area to the history and the editor's copy; the text hot
// key's area to the reader.
TEST_F(ShotPixels, HotKeys)
{
    const QRect area = pageRect.adjusted(20, 10, -10, -10);
    ASSERT_TRUE(hotkeyOpensOverlay(u"ctrl+shift+2"_s));
    ASSERT_TRUE(drag(area));
    expectShot(u"hot key area"_s, u"history PNG"_s, ImageCoding::decode(read(newShot())), {}, seen(area));
    EditorWindow* editor = newEditor();
    ASSERT_TRUE(editor);
    expectEditorOutputs(u"hot key area"_s, *editor, seen(area));
    closeEverything();

    ASSERT_TRUE(sendKeys(u"ctrl+shift+1"_s));
    expectHistoryAndCopy(u"hot key full screen"_s, seen(screen.rect()));
    closeEverything();

    const QRect across = pageRect.united(messageRect).adjusted(-10, 30, 10, -5);
    ASSERT_TRUE(hotkeyOpensOverlay(u"ctrl+shift+super+2"_s));
    ASSERT_TRUE(drag(across));
    expectHistoryAndCopy(u"hot key all-in-one area"_s, seen(across));
    closeEverything();

    ASSERT_TRUE(hotkeyOpensOverlay(u"ctrl+alt+super+o"_s));
    ASSERT_TRUE(drag(pageRect.adjusted(-4, -4, 4, 4)));
    expectRead(u"hot key text"_s);
}

// Every capture item of the tray menu, chosen with the pointer: each shot in the history
// and in the editor's copy; the text item's area to the reader.
TEST_F(ShotPixels, TrayMenu)
{
    const QRect area = pageRect.adjusted(30, 20, -40, -20);
    ASSERT_TRUE(chooseInTrayMenu(u"Cattura area"_s));
    ASSERT_TRUE(overlayShown());
    ASSERT_TRUE(drag(area));
    expectHistoryAndCopy(u"tray \"Cattura area\""_s, seen(area));
    closeEverything();

    ASSERT_TRUE(chooseInTrayMenu(u"Ripeti cattura area"_s, u"Altro"_s));
    expectHistoryAndCopy(u"tray \"Ripeti cattura area\""_s, seen(area));
    closeEverything();

    ASSERT_TRUE(chooseInTrayMenu(u"Cattura schermo intero"_s));
    expectHistoryAndCopy(u"tray \"Cattura schermo intero\""_s, seen(screen.rect()));
    closeEverything();

    ASSERT_TRUE(chooseInTrayMenu(u"Cattura ritardata (1 s)"_s, u"Altro"_s));
    expectHistoryAndCopy(u"tray \"Cattura ritardata\""_s, seen(screen.rect()));
    closeEverything();

    const QRect pageFrame = other.frameRect(page);
    ASSERT_TRUE(chooseInTrayMenu(u"Cattura una finestra (Maiusc per più finestre)"_s, u"Altro"_s));
    ASSERT_TRUE(overlayShown());
    ASSERT_TRUE(clickAt(pageRect.center()));
    expectHistoryAndCopy(u"tray \"Cattura una finestra\""_s, seen(pageFrame, true));
    closeEverything();

    ASSERT_TRUE(chooseInTrayMenu(u"Tutto in uno"_s));
    ASSERT_TRUE(overlayShown());
    ASSERT_TRUE(clickAt(pageRect.center()));
    expectHistoryAndCopy(u"tray \"Tutto in uno\" window"_s, seen(pageFrame, true));
    closeEverything();

    runTool(u"xdotool"_s, {u"windowactivate"_s, u"--sync"_s, QString::number(page)});
    ASSERT_TRUE(chooseInTrayMenu(u"Cattura finestra attiva"_s, u"Altro"_s));
    expectHistoryAndCopy(u"tray \"Cattura finestra attiva\""_s, seen(pageFrame, true));
    closeEverything();

    ASSERT_TRUE(chooseInTrayMenu(u"Riconosci testo/QR"_s));
    ASSERT_TRUE(overlayShown());
    ASSERT_TRUE(drag(pageRect.adjusted(-4, -4, 4, 4)));
    expectRead(u"tray \"Riconosci testo/QR\""_s);
}

// Links another program hands over, with the quick preview after each shot: the history,
// the preview's copy and the file its thumbnail drags; "Modifica" goes on to the editor.
TEST_F(ShotPixels, Links)
{
    settings.set(setting::afterCapture, AfterCapture::quickPreview);
    const auto expectPreview = [&](const QString& road, const Seen& shown) {
        expectShot(road, u"history PNG"_s, ImageCoding::decode(read(newShot())), {}, shown);
        ASSERT_TRUE(waitUntil([&] { return shell->preview().thumbnail() && shell->preview().panel()->isVisible(); }));
        std::optional<QByteArray> png;
        waitUntil([&] { return (png = readClipboard(u"image/png"_s)).has_value(); }, 5s);
        expectShot(road, u"quick preview's copy"_s, png ? ImageCoding::decode(*png) : QImage(), {}, shown);
        expectShot(road, u"quick preview's dragged file"_s, draggedFile(*shell->preview().thumbnail()), {}, shown);
    };

    const QRect area = pageRect.adjusted(10, 40, -60, 0);
    followLink(u"vorlix://capture/area"_s, false);
    ASSERT_TRUE(overlayShown());
    ASSERT_TRUE(drag(area));
    expectPreview(u"link capture/area"_s, seen(area));
    closeEverything();

    followLink(u"vorlix://capture/screen"_s, true);
    expectPreview(u"link capture/screen"_s, seen(screen.rect()));
    closeEverything();

    const QRect pageFrame = other.frameRect(page);
    followLink(u"vorlix://capture/window"_s, false);
    ASSERT_TRUE(overlayShown());
    ASSERT_TRUE(clickAt(pageRect.center()));
    expectPreview(u"link capture/window"_s, seen(pageFrame, true));
    // "Modifica": the preview's shot in an editor.
    QPushButton* edit = nullptr;
    for (QPushButton* button : shell->preview().panel()->findChildren<QPushButton*>())
        if (button->text() == u"Modifica"_s)
            edit = button;
    ASSERT_TRUE(edit && clickAt(edit->mapToGlobal(edit->rect().center())));
    EditorWindow* editor = newEditor();
    expectShot(u"link capture/window, \"Modifica\""_s, u"editor copy"_s, editor ? editorCopy(*editor) : QImage(),
               editor ? shotInRendering(*editor) : QPoint(), seen(pageFrame, true));
    closeEverything();

    runTool(u"xdotool"_s, {u"windowactivate"_s, u"--sync"_s, QString::number(page)});
    followLink(u"vorlix://active-window"_s, true);
    expectPreview(u"link active-window"_s, seen(pageFrame, true));
}

// A scrolling capture chosen in the tray menu over a page scrolled with the wheel: the
// stitched page in the history and in every output of the editor.
TEST_F(ShotPixels, Scrolling)
{
    const QRect window(460, 90, 300, 300);
    PageWindow scrolled(window, 1200);
    scrolled.show();
    ASSERT_TRUE(waitUntil([&] { return scrolled.isExposed() && scrolled.painted; }));
    processEventsFor(200ms);
    const QRect area = window.adjusted(10, 10, -10, -10);

    ASSERT_TRUE(chooseInTrayMenu(u"Cattura a scorrimento"_s, u"Altro"_s));
    ASSERT_TRUE(overlayShown());
    ASSERT_TRUE(drag(area));
    const auto count = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                for (QLabel* label : widget->findChildren<QLabel*>())
                    if (label->text().startsWith(u"Raccolti"_s))
                        return true;
        return false;
    };
    ASSERT_TRUE(waitUntil(count, 5s));
    ASSERT_TRUE(movePointer(area.center().x(), area.center().y()));
    const int clicks = (scrolled.pageHeight - scrolled.height()) / rowsPerClick + 1;
    ASSERT_EQ(
        runTool(u"xdotool"_s, {u"click"_s, u"--repeat"_s, QString::number(clicks), u"--delay"_s, u"100"_s, u"5"_s}, 15s)
            .exitCode,
        0);
    processEventsFor(600ms);                                               // the last position is in a frame
    ASSERT_TRUE(chooseInTrayMenu(u"Cattura a scorrimento"_s, u"Altro"_s)); // asked again, it ends the capture

    const QImage page =
        pageRows(area.width(), area.y() - window.y(), scrolled.pageHeight - window.height() + area.height());
    const Seen stitched{page.convertToFormat(QImage::Format_ARGB32), QRegion(page.rect())};
    expectShot(u"tray scrolling"_s, u"history PNG"_s, ImageCoding::decode(read(newShot())), {}, stitched);
    EditorWindow* editor = newEditor();
    ASSERT_TRUE(editor);
    const QPoint at = shotInRendering(*editor);
    expectShot(u"tray scrolling"_s, u"editor copy"_s, editorCopy(*editor), at, stitched);
    expectShot(u"tray scrolling"_s, u"\"Esporta\" PNG"_s, exported(*editor, ImageType::png), at, stitched);
}

} // namespace
