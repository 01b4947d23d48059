// Copies of a large document in the editor window on a real desktop, read by another
// program (xclip) that asks for the picture at once, before it is made: the editor answers
// the window manager's pings throughout (the picture is drawn and encoded on worker
// threads, band by band), and the other program receives exactly the PNG the document's
// export gives, for the whole picture (Ctrl+C with nothing selected, "Copia immagine") and
// for a selection (with our own type beside it). A second copy made meanwhile replaces the
// first; a window closed meanwhile leaves its copy whole.

#include "app/editor/canvas/CanvasClipboard.h"
#include "app/editor/canvas/CanvasView.h"
#include "app/editor/window/EditorWindow.h"
#include "app/support/CopyNotice.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Pasteboard.h"
#include "app/support/Settings.h"
#include "core/document/AnnotationClipboard.h"
#include "core/document/DocumentAnnotations.h"
#include "core/imaging/Exporter.h"
#include "core/imaging/ImageCoding.h"
#include "support/OutsidePictures.h"
#include "support/RecordingEditorHost.h"
#include "support/TestClipboard.h"
#include "support/desktop/DesktopTools.h"
#include "support/desktop/InterfaceProbe.h"

#include <QLabel>
#include <QProcess>
#include <QWindow>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

// A tall picture, as a long scrolling capture makes: 64 million pixels (256 MB decoded),
// with structure on every row so that no band compresses to nothing.
QImage tallPicture()
{
    QImage image(4000, 16000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(x % 256, y % 256, ((x / 64) ^ (y / 64)) & 0xff);
    }
    return image;
}

QString noticeText()
{
    const QLabel* label = CopyNotice::current() ? CopyNotice::current()->findChild<QLabel*>() : nullptr;
    return label ? label->text() : QString();
}

struct EditorCopies : testing::Test {
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    RecordingEditorHost host{settings};
    std::unique_ptr<EditorWindow> openEditor()
    {
        static const QByteArray tallPng = *ImageCoding::encode(tallPicture(), ImageType::png, 1.0, 0.9);
        auto document = std::make_unique<ProjectDocument>(settings);
        document->addImage(test::admitted(tallPng), u"png"_s, 1.0, u"Aggiungi"_s);
        auto window = std::make_unique<EditorWindow>(std::move(document), settings, host);
        window->show();
        EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow() && window->windowHandle()->isExposed(); }, 30s));
        processEventsFor(500ms);
        return window;
    }

    // What copying the whole picture put on the clipboard before it was made off the
    // interface thread: the native export, encoded at once.
    static QByteArray wholePicture(ProjectDocument& document)
    {
        ExportOptions options;
        options.resolution = ExportOptions::Native{};
        const QImage image = *Exporter::renderImage(document.model(), document.images(), options);
        return *ImageCoding::encode(image, ImageType::png, Exporter::pixelsPerPoint(document.model(), options), 0.9);
    }

    // The same of a selection: the shapes alone on nothing, at the document's density.
    static QByteArray selectionPicture(ProjectDocument& document, const std::set<QUuid>& selection)
    {
        ExportOptions native;
        native.resolution = ExportOptions::Native{};
        ExportOptions options;
        options.resolution = ExportOptions::Scale{Exporter::pixelsPerPoint(document.model(), native)};
        options.background = TransparentBackground{};
        const DocumentModel shapes = AnnotationClipboard::copy(document.model(), selection).standaloneDocument();
        const QImage image = *Exporter::renderImage(shapes, document.images(), options);
        return *ImageCoding::encode(image, ImageType::png, Exporter::pixelsPerPoint(shapes, options), 0.9);
    }

    // A rectangle over the whole picture, selected.
    static std::set<QUuid> selectFrame(EditorWindow& window)
    {
        const Rect bounds = canvasBounds(window.document().model());
        Style style = Style::defaults(AnnotationKind::rectangle);
        style.lineWidth = 9;
        const QUuid id = window.canvas().canvas().place(
            CanvasShape{AnnotationKind::rectangle,
                        {{bounds.minX() + 20, bounds.minY() + 20}, {bounds.maxX() - 20, bounds.maxY() - 20}},
                        {},
                        style},
            u"Aggiungi"_s);
        window.canvas().canvas().setSelection({id});
        processEventsFor(300ms);
        return {id};
    }
};

} // namespace

TEST_F(EditorCopies, ALargeDocumentsCopyLeavesTheEditorAnsweringAndAnotherProgramGetsItsExactPicture)
{
    const std::unique_ptr<EditorWindow> window = openEditor();
    const QByteArray whole = wholePicture(window->document());
    struct Case {
        const char* what;
        QString keys;
        bool selection;
        QString notice;
    };
    const Case cases[] = {
        {"Ctrl+C with nothing selected", u"ctrl+c"_s, false, u"Immagine copiata"_s},
        {"Copia immagine", u"ctrl+shift+c"_s, false, u"Immagine copiata"_s},
        {"a selection", u"ctrl+c"_s, true, u"Oggetto copiato"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::set<QUuid> selection = c.selection ? selectFrame(*window) : std::set<QUuid>{};
        const QByteArray expected = c.selection ? selectionPicture(window->document(), selection) : whole;
        InterfaceProbe probe(getpid(), std::uint32_t(window->winId()));
        probe.start();
        ASSERT_TRUE(sendKeys(c.keys));
        // Asked for at once, while the picture is still being made.
        const std::unique_ptr<QProcess> xclip = startClipboardRequest(u"image/png"_s);
        const std::optional<QByteArray> png = clipboardRequestResult(*xclip, 120s);
        EXPECT_TRUE(waitUntil([&] { return noticeText() == c.notice; }, 10s)) << noticeText().toStdString();
        const InterfaceProbe::Figures figures = probe.stop();
        EXPECT_GT(figures.answered, 10);
        EXPECT_LT(figures.longestWait, 200ms) << "the editor stopped answering";
        ASSERT_TRUE(png) << "nothing handed over";
        EXPECT_TRUE(*png == expected) << "received " << png->size() << " bytes, the export makes " << expected.size();
        if (c.selection) {
            const std::optional<QByteArray> objects = readClipboard(CanvasClipboard::annotationsPasteboardType());
            ASSERT_TRUE(objects);
            EXPECT_EQ(AnnotationClipboard::decode(*objects),
                      AnnotationClipboard::copy(window->document().model(), selection));
        }
    }
}

// A copy made while the last is still being made replaces it; a window closed while its
// copy is made leaves the copy whole on the clipboard.
TEST_F(EditorCopies, ALaterCopyReplacesOneStillMadeAndClosingTheWindowKeepsIt)
{
    std::unique_ptr<EditorWindow> window = openEditor();
    const std::set<QUuid> selection = selectFrame(*window);
    const QByteArray shapes = selectionPicture(window->document(), selection);
    const QByteArray whole = wholePicture(window->document());

    ASSERT_TRUE(sendKeys(u"ctrl+shift+c"_s)); // "Copia immagine": the whole picture, whatever is selected
    ASSERT_TRUE(sendKeys(u"ctrl+c"_s));
    const std::unique_ptr<QProcess> replaced = startClipboardRequest(u"image/png"_s);
    EXPECT_TRUE(clipboardRequestResult(*replaced, 120s) == shapes) << "the selection's picture, not the whole one";
    EXPECT_TRUE(readClipboard(CanvasClipboard::annotationsPasteboardType()).has_value());

    ASSERT_TRUE(sendKeys(u"ctrl+shift+c"_s));
    ASSERT_TRUE(waitUntil([] {
        const std::optional<Pasteboard::Offered> offered = test::clipboard().offered();
        return offered && !offered->types.contains(CanvasClipboard::annotationsPasteboardType());
    })) << "the whole picture's copy began";
    window.reset();
    const std::unique_ptr<QProcess> afterClosing = startClipboardRequest(u"image/png"_s);
    EXPECT_TRUE(clipboardRequestResult(*afterClosing, 120s) == whole);
}
