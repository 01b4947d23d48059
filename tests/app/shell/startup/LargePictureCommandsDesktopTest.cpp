// What a person does with a picture as large as the limits allow once it is open, in the
// program on a desktop: "Esporta come guida" as a PDF and as a Markdown folder, «Metti sul
// leggio» and «Salva progetto», each on a 16384 × 16384 picture and a 5120 × 40000 page of a
// long scrolling capture. The interface keeps answering the window manager's pings while
// each runs, the outputs hold the picture's pixels exactly, and the guides and the pin take
// little more memory than the decoded picture.

#include "app/editor/document/ProjectDocument.h"
#include "app/editor/window/EditorCommands.h"
#include "app/editor/window/EditorWindow.h"
#include "app/editor/window/GuideExportDialog.h"
#include "app/shell/pins/PinWindowController.h"
#include "app/shell/startup/AppShell.h"
#include "app/support/DefaultsStore.h"
#include "app/support/NotificationCenter.h"
#include "app/support/Settings.h"
#include "app/support/UpdateSettings.h"
#include "core/formats/ProjectPackageWriter.h"
#include "core/imaging/ImageCoding.h"
#include "platform/PlatformSession.h"
#include "support/LargePicture.h"
#include "support/desktop/DesktopTools.h"
#include "support/desktop/InterfaceProbe.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QScreen>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

// The goal is an answer within 200 ms. The processor time the interface thread takes
// while one ping waits, which load does not move, is bounded at the goal; the waits
// themselves, which a loaded machine of two processors lengthens (its X server starved
// too), only where they show the interface thread held for seconds without working.
constexpr auto longestBusy = std::chrono::milliseconds(200);
constexpr auto longestWait = std::chrono::milliseconds(3000);
// Above the decoded picture, which the open document holds already: a few groups of rows,
// the encoders' buffers, the file's bytes.
constexpr double allowedAboveDecodedMiB = 150;

QImage decodedFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ImageCoding::decode(file.readAll()).convertToFormat(QImage::Format_RGB32);
}

// The picture pdfimages wrote at `path` as a binary PPM (P6, 8 bits a channel), which it
// writes in a moment where its PNG took minutes; null when it is not one.
QImage ppmFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> header = file.read(64).simplified().split(' ');
    if (header.size() < 4 || header[0] != "P6" || header[3] != "255")
        return {};
    const int width = header[1].toInt();
    const int height = header[2].toInt();
    // The header's four fields and the one white space after each.
    const qint64 start = header[0].size() + header[1].size() + header[2].size() + header[3].size() + 4;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull() || !file.seek(start))
        return {};
    QByteArray row(qsizetype(width) * 3, Qt::Uninitialized);
    for (int y = 0; y < height; ++y) {
        if (file.read(row.data(), row.size()) != row.size())
            return {};
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* in = reinterpret_cast<const uchar*>(row.constData());
        for (int x = 0; x < width; ++x)
            out[x] = qRgb(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
    }
    return image;
}

struct LargePictureCommands : testing::Test {
    QTemporaryDir folder;
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    PlatformSession session;
    std::unique_ptr<AppShell> shell;

    void SetUp() override
    {
        static const bool identified = [] {
            AppShell::setApplicationIdentity();
            return true;
        }();
        (void)identified;
        settings.set(setting::checksForUpdates, false);
        session = makePlatformSession();
        shell = std::make_unique<AppShell>(settings, *session.screens, *session.hotkeys, session.clipboard.get());
        shell->start();
    }

    void TearDown() override
    {
        shell->pins().closeAll();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* editor = dynamic_cast<EditorWindow*>(widget))
                editor->close();
        runDeferredDeletes();
        shell.reset();
        runDeferredDeletes();
    }

    // A project of one panel showing the large picture of `size`, opened as a later start
    // opens it: its editor, once the picture is decoded.
    EditorWindow* opened(QSize size)
    {
        const QString picture = folder.filePath(u"grande.png"_s);
        if (!writeLargePicture(picture, size))
            return nullptr;
        QFile file(picture);
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        DocumentModel model;
        Panel panel;
        panel.id = QUuid::createUuid();
        panel.imageID = QUuid::createUuid();
        panel.pixelSize = {double(size.width()), double(size.height())};
        model.panels = {panel};
        ImageStore images;
        images.add({file.readAll(), u"png"_s}, panel.imageID);
        const QString project = folder.filePath(u"grande.vorlix"_s);
        ProjectPackage::write(model, images, project);
        shell->handleArguments({project});
        EditorWindow* editor = nullptr;
        const bool shown = waitUntil(
            [&] {
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (auto* window = dynamic_cast<EditorWindow*>(widget); window && window->isVisible())
                        editor = window;
                return editor && !editor->document().images().keptImage(panel.imageID).isNull();
            },
            120s);
        return shown ? editor : nullptr;
    }

    // Times `act` and what it starts until `finished` holds: the longest unanswered ping,
    // the interface thread's longest work meanwhile, and the peak memory above the
    // program's before.
    static InterfaceProbe::Figures phase(const std::string& what, QWidget& window, const std::function<void()>& act,
                                         const std::function<bool()>& finished)
    {
        const double before = residentMiB(getpid());
        InterfaceProbe probe(getpid(), std::uint32_t(window.winId()));
        probe.start();
        act();
        EXPECT_TRUE(waitUntil(finished, 300s)) << what << " never finished";
        InterfaceProbe::Figures figures = probe.stop();
        figures.peakMiB -= before;
        std::printf("[figures] %s: longest wait %lld ms, busy %lld ms, %d pings, peak %+.0f MiB\n", what.c_str(),
                    static_cast<long long>(figures.longestWait.count()),
                    static_cast<long long>(figures.longestBusy.count()), figures.answered, figures.peakMiB);
        EXPECT_LT(figures.longestBusy, longestBusy) << what;
        EXPECT_LT(figures.longestWait, longestWait) << what;
        return figures;
    }

    // "Esporta come guida" to `path` in `format`, from the menu's command and its dialog.
    static bool exportGuide(EditorWindow& editor, GuideExportDialog::Format format, const QString& path)
    {
        editor.commands().trigger(EditorCommand::exportGuide);
        GuideExportDialog* dialog = nullptr;
        if (!waitUntil([&] { return (dialog = editor.findChild<GuideExportDialog*>()) && dialog->isVisible(); }))
            return false;
        dialog->formatBox()->setCurrentIndex(format == GuideExportDialog::Format::pdf ? 0 : 1);
        auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
        if (!name)
            return false;
        name->setText(path);
        // As the dialog's "Salva" button confirms it.
        return QMetaObject::invokeMethod(dialog, "accept");
    }

    static bool exportFinished(EditorWindow& editor)
    {
        const QProgressDialog* progress = editor.findChild<QProgressDialog*>();
        return !editor.findChild<GuideExportDialog*>() && (!progress || !progress->isVisible());
    }
};

// The guides, the pin and the save of each picture, each while the program answers.
TEST_F(LargePictureCommands, GuidesPinAndSaveLeaveTheInterfaceAnswering)
{
    for (const QSize size : {QSize(16384, 16384), QSize(5120, 40000)}) {
        const std::string what = std::to_string(size.width()) + " x " + std::to_string(size.height());
        SCOPED_TRACE(what);
        EditorWindow* editor = opened(size);
        ASSERT_TRUE(editor) << "the picture never opened";

        const QString pdf = folder.filePath(u"guida.pdf"_s);
        const InterfaceProbe::Figures pdfFigures = phase(
            what + " guide as PDF", *editor,
            [&] { ASSERT_TRUE(exportGuide(*editor, GuideExportDialog::Format::pdf, pdf)); },
            [&] { return QFileInfo(pdf).size() > 0 && exportFinished(*editor); });
        EXPECT_LT(pdfFigures.peakMiB, allowedAboveDecodedMiB);
        ASSERT_EQ(runTool(u"pdfimages"_s, {pdf, folder.filePath(u"pdf"_s)}, 300s).exitCode, 0);
        const QImage embedded = ppmFile(folder.filePath(u"pdf-000.ppm"_s));
        QFile::remove(folder.filePath(u"pdf-000.ppm"_s));
        ASSERT_EQ(embedded.size(), size);
        EXPECT_EQ(pixelsOtherThanTheLargePicture(embedded), 0);

        const QString markdown = folder.filePath(u"guida"_s);
        const InterfaceProbe::Figures markdownFigures = phase(
            what + " guide as Markdown", *editor,
            [&] { ASSERT_TRUE(exportGuide(*editor, GuideExportDialog::Format::markdown, markdown)); },
            [&] { return QFile::exists(markdown + u"/guida.md"_s) && exportFinished(*editor); });
        EXPECT_LT(markdownFigures.peakMiB, allowedAboveDecodedMiB);
        const QImage step = decodedFile(markdown + u"/passaggio-01.png"_s);
        ASSERT_EQ(step.size(), size);
        EXPECT_EQ(pixelsOtherThanTheLargePicture(step), 0);

        // The pin shows the picture, sharing the document's decode of it.
        const std::size_t pins = shell->pins().open().size();
        const InterfaceProbe::Figures pinFigures = phase(
            what + " pin", *editor,
            [&] {
                editor->commands().trigger(EditorCommand::pinImage);
                ASSERT_EQ(shell->pins().open().size(), pins + 1) << "the pin opens at once";
                const QWidget* window = shell->pins().open().back()->window();
                EXPECT_TRUE(window->isVisible());
                EXPECT_EQ(window->size(), PinWindowController::openingSize(
                                              size, 1, QGuiApplication::primaryScreen()->availableGeometry().size()));
            },
            [&] { return shell->pins().open().size() > pins && !shell->pins().open().back()->image().isNull(); });
        EXPECT_LT(pinFigures.peakMiB, allowedAboveDecodedMiB);
        EXPECT_EQ(pixelsOtherThanTheLargePicture(shell->pins().open().back()->image()), 0);
        shell->pins().closeAll();
        runDeferredDeletes();

        // Drawn over, the pin shows it reduced rather than holding a second picture as large;
        // its copy draws it whole again.
        ProjectDocument& document = editor->document();
        document.change(u"Linea"_s, [](DocumentModel& model) {
            model.panels[0].annotations.push_back(
                Annotation::make(QUuid::createUuid(), AnnotationKind::line, {{10, 10}, {900, 700}}));
        });
        const InterfaceProbe::Figures drawnPinFigures = phase(
            what + " pin of the picture drawn over", *editor,
            [&] { editor->commands().trigger(EditorCommand::pinImage); },
            [&] { return !shell->pins().open().empty() && !shell->pins().open().back()->image().isNull(); });
        EXPECT_LT(drawnPinFigures.peakMiB, allowedAboveDecodedMiB);
        const QImage shown = shell->pins().open().back()->image();
        EXPECT_LE(qsizetype(shown.width()) * shown.height(), pinHeldPixels);
        EXPECT_NEAR(double(shown.width()) / shown.height(), double(size.width()) / size.height(), 0.01);
        shell->pins().closeAll();
        runDeferredDeletes();

        // Changed, then saved into its own package.
        document.change(u"Didascalia"_s, [](DocumentModel& model) { model.panels[0].caption = u"Salvata"_s; });
        ASSERT_TRUE(editor->isWindowModified());
        phase(
            what + " save", *editor, [&] { editor->commands().trigger(EditorCommand::saveDocument); },
            [&] { return !editor->isWindowModified(); });
        QFile saved(*document.filePath() + u"/document.json"_s);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_TRUE(saved.readAll().contains("Salvata"));

        QPointer<EditorWindow> closing(editor);
        editor->close();
        ASSERT_TRUE(waitUntil([&] { return !closing || !closing->isVisible(); }));
        runDeferredDeletes();
        QFile::remove(pdf);
        QDir(markdown).removeRecursively();
        QDir(folder.filePath(u"grande.vorlix"_s)).removeRecursively();
    }
}

} // namespace
