// The editor window on a real desktop with a window manager, driven through xdotool: a
// project package opens in a window sized to it, keys zoom, a narrow window sends tools to
// "Altri", Ctrl+S saves, closing an edited document asks first, shapes drawn with the
// pointer survive undo and a save as they should, undo while typing undoes the typing,
// a picture cropped and cut out with the pointer and keys keeps exactly the pixels chosen,
// choosing tools, selecting objects and starting sessions never move the window or the
// picture, Paste takes what another program holds, Ctrl+V while typing takes text from
// any holder, and a holder that never answers holds up no key nor menu.

#include "app/editor/canvas/CanvasState.h"
#include "app/editor/canvas/CanvasView.h"
#include "app/editor/canvas/TextSessionEditor.h"
#include "app/editor/inspectors/ColumnButton.h"
#include "app/editor/inspectors/PropertyBar.h"
#include "app/editor/inspectors/PropertyColumn.h"
#include "app/editor/tools/Tool.h"
#include "app/editor/window/CanvasBadge.h"
#include "app/editor/window/EditorToolbar.h"
#include "app/editor/window/EditorWindow.h"
#include "app/editor/window/ToolButton.h"
#include "app/support/Beeper.h"
#include "app/support/DefaultsStore.h"
#include "app/support/ForeignText.h"
#include "app/support/Pasteboard.h"
#include "app/support/Settings.h"
#include "app/support/StyleSettings.h"
#include "core/document/AnnotationClipboard.h"
#include "core/document/DocumentAnnotations.h"
#include "core/imaging/Exporter.h"
#include "support/ImageFixtures.h"
#include "support/OutsidePictures.h"
#include "support/RecordingEditorHost.h"
#include "support/SavedProjects.h"
#include "support/TestClipboard.h"
#include "support/desktop/ChildProcess.h"
#include "support/desktop/Desktop.h"
#include "support/desktop/DesktopTools.h"
#include "support/desktop/ForeignDrag.h"
#include "support/desktop/InterfaceProbe.h"
#include "support/desktop/SlowClipboardHolder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorSpace>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

using namespace vorlix;
using namespace vorlix::test;

namespace {

struct EditorOnDesktop : testing::Test {
    QTemporaryDir folder;
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    RecordingEditorHost host{settings};

    QImage picture = [] {
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        return image;
    }();

    // A package holding one 800 × 600 picture.
    QString fixturePackage()
    {
        ProjectDocument document(settings);
        document.addImage(test::admitted(pngOf(picture)), "png", 1.0, "Aggiungi immagine");
        const QString path = folder.filePath("fixture.vorlix");
        EXPECT_FALSE(savedAs(document, path));
        return path;
    }

    std::unique_ptr<EditorWindow> openWindow(const QString& path)
    {
        auto opened = ProjectDocument::open(path, settings);
        EXPECT_TRUE(std::holds_alternative<std::unique_ptr<ProjectDocument>>(opened));
        auto window =
            std::make_unique<EditorWindow>(std::move(std::get<std::unique_ptr<ProjectDocument>>(opened)), settings,
                                           host, [](ProjectDocument&, auto done) { done(std::nullopt); });
        window->show();
        EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow() && window->windowHandle()->isExposed(); }));
        return window;
    }

    static void edit(EditorWindow& window)
    {
        window.document().change("Cambia ombra", [](DocumentModel& model) { model.panelShadow = !model.panelShadow; });
    }

    // Where a point of the canvas, counted from the top left of the document, is on the screen.
    static QPoint onScreen(EditorWindow& window, double x, double y)
    {
        const Point origin = canvasBounds(window.document().model()).origin;
        const QPointF inViewport = window.canvas().toViewport(origin + Point{x, y});
        return window.canvas().viewport()->mapToGlobal(inViewport).toPoint();
    }

    // Chooses the tool as a person does, with its toolbar button.
    static bool chooseTool(EditorWindow& window, Tool tool)
    {
        const ToolButton* button = window.toolbar().toolButton(tool);
        const QPoint centre = button->mapToGlobal(button->rect().center());
        return movePointer(centre.x(), centre.y()) && click() &&
               waitUntil([&] { return window.canvas().canvas().tool() == tool; });
    }

    static bool drag(QPoint from, QPoint to)
    {
        const auto at = [](QPoint p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
        const QStringList arguments = QStringList{"mousemove"} + at(from) + QStringList{"mousedown", "1", "mousemove"} +
                                      at((from + to) / 2) + QStringList{"mousemove"} + at(to) +
                                      QStringList{"mouseup", "1"};
        return runTool("xdotool", arguments).exitCode == 0;
    }

    static std::vector<Annotation> annotations(const DocumentModel& model)
    {
        std::vector<Annotation> all = model.annotations;
        for (const Panel& panel : model.panels)
            all.insert(all.end(), panel.annotations.begin(), panel.annotations.end());
        return all;
    }

    // The window's action with `text` ("Annulla", "Ripeti"), as a menu would trigger it.
    static QAction* windowAction(EditorWindow& window, const QString& text)
    {
        for (QAction* action : window.actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // Opens in-place text with the text tool at a point of the picture.
    static TextSessionEditor* startTyping(EditorWindow& window, double x, double y)
    {
        if (!chooseTool(window, Tool::text))
            return nullptr;
        const QPoint spot = onScreen(window, x, y);
        if (!movePointer(spot.x(), spot.y()) || !click())
            return nullptr;
        TextSessionEditor* typing = nullptr;
        waitUntil([&] {
            typing = window.canvas().textEditor();
            return typing && typing->hasFocus();
        });
        return typing;
    }

    static bool type(const QString& text) { return runTool("xdotool", {"type", "--delay", "30", text}).exitCode == 0; }

    static bool clickAt(QPoint at, int count = 1)
    {
        return movePointer(at.x(), at.y()) &&
               runTool("xdotool", {"click", "--repeat", QString::number(count), "--delay", "60", "1"}).exitCode == 0;
    }
};

// A picture whose every pixel differs from its neighbours, but for a flat stage holding a
// red square with two pockets of the stage's colour that no edge of the square reaches.
struct StagedPicture {
    static constexpr QRect stage{250, 150, 300, 300};
    static constexpr QRect square{300, 200, 200, 200};
    static constexpr QRect pocketA{330, 230, 50, 50};
    static constexpr QRect pocketB{420, 320, 50, 50};
    static constexpr QRgb flat = qRgb(230, 230, 230);
    static constexpr QRgb red = qRgb(200, 30, 30);

    static QImage make()
    {
        QImage image(800, 600, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 60 + (y / 256) * 20));
        const auto fill = [&](const QRect& r, QRgb colour) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    image.setPixel(x, y, colour);
        };
        fill(stage, flat);
        fill(square, red);
        fill(pocketA, flat);
        fill(pocketB, flat);
        return image;
    }
};

TEST_F(EditorOnDesktop, KeysZoomAndSaveAndANarrowWindowKeepsEveryTool)
{
    const QString path = fixturePackage();
    const std::unique_ptr<EditorWindow> window = openWindow(path);
    EXPECT_EQ(window->canvas().magnification(), 1) << "an 800 × 600 picture fits at 100 %";
    EXPECT_GE(window->width(), 900);

    ASSERT_TRUE(sendKeys("ctrl+equal"));
    EXPECT_TRUE(waitUntil([&] { return window->canvas().magnification() == 1.25; }));
    ASSERT_TRUE(sendKeys("ctrl+minus"));
    ASSERT_TRUE(sendKeys("ctrl+minus"));
    EXPECT_TRUE(waitUntil([&] { return window->canvas().magnification() == 0.8; }));
    ASSERT_TRUE(sendKeys("ctrl+0"));
    EXPECT_TRUE(waitUntil([&] { return window->canvas().magnification() == 1; }));

    const QString id = QString::number(window->winId());
    ASSERT_EQ(runTool("xdotool", {"windowsize", id, "600", "500"}).exitCode, 0);
    EXPECT_TRUE(waitUntil([&] { return !window->toolbar().hiddenTools().empty(); }))
        << "a narrow window sends tools to Altri";
    ASSERT_EQ(runTool("xdotool", {"windowsize", id, "1800", "900"}).exitCode, 0);
    EXPECT_TRUE(waitUntil([&] { return window->toolbar().hiddenTools().empty(); })) << "and takes them back";

    edit(*window);
    EXPECT_TRUE(window->document().isEdited());
    ASSERT_TRUE(sendKeys("ctrl+s"));
    EXPECT_TRUE(waitUntil([&] { return !window->document().isEdited(); }));
    auto reopened = ProjectDocument::open(path, settings);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ProjectDocument>>(reopened));
    EXPECT_EQ(std::get<std::unique_ptr<ProjectDocument>>(reopened)->model(), window->document().model());
}

TEST_F(EditorOnDesktop, ClosingAnEditedDocumentAsksAndDontSaveLeavesThePackage)
{
    const QString path = fixturePackage();
    const std::unique_ptr<EditorWindow> window = openWindow(path);
    edit(*window);

    ASSERT_TRUE(sendKeys("ctrl+w"));
    QMessageBox* question = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                question = box;
        return question != nullptr;
    }));
    EXPECT_EQ(question->text(), "Salvataggio progetto");
    EXPECT_TRUE(window->isVisible()) << "nothing closes before the answer";
    ASSERT_TRUE(waitUntil([&] { return question->windowHandle() && question->windowHandle()->isExposed(); }));
    ASSERT_TRUE(sendKeys("ctrl+d")); // Non salvare
    EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }));

    auto reopened = ProjectDocument::open(path, settings);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ProjectDocument>>(reopened));
    EXPECT_FALSE(std::get<std::unique_ptr<ProjectDocument>>(reopened)->model().panelShadow) << "nothing was saved";
}

TEST_F(EditorOnDesktop, DrawnShapesAndTextSurviveUndoAndASaveAsUndoLeftThem)
{
    const QString path = fixturePackage();
    const std::unique_ptr<EditorWindow> window = openWindow(path);
    const auto count = [&] { return annotations(window->document().model()).size(); };

    ASSERT_TRUE(chooseTool(*window, Tool::arrow));
    ASSERT_TRUE(drag(onScreen(*window, 100, 100), onScreen(*window, 300, 160)));
    ASSERT_TRUE(waitUntil([&] { return count() == 1; })) << "the arrow is drawn";
    ASSERT_TRUE(chooseTool(*window, Tool::rectangle));
    ASSERT_TRUE(drag(onScreen(*window, 420, 300), onScreen(*window, 580, 420)));
    ASSERT_TRUE(waitUntil([&] { return count() == 2; })) << "the rectangle is drawn";
    ASSERT_NE(startTyping(*window, 120, 480), nullptr);
    ASSERT_TRUE(type("Ciao"));
    ASSERT_TRUE(sendKeys("Return"));
    ASSERT_TRUE(waitUntil([&] { return count() == 3 && !window->canvas().textEditor(); })) << "Return keeps the text";

    std::vector<AnnotationKind> kinds;
    for (const Annotation& annotation : annotations(window->document().model()))
        kinds.push_back(annotation.kind);
    EXPECT_EQ(kinds, (std::vector{AnnotationKind::arrow, AnnotationKind::rectangle, AnnotationKind::text}));
    EXPECT_EQ(annotations(window->document().model()).back().text, "Ciao");

    ASSERT_TRUE(sendKeys("ctrl+z"));
    ASSERT_TRUE(sendKeys("ctrl+z"));
    ASSERT_TRUE(waitUntil([&] { return count() == 1; })) << "two undos take the text and the rectangle";
    const DocumentModel drawn = window->document().model();
    EXPECT_EQ(annotations(drawn).front().kind, AnnotationKind::arrow);

    ASSERT_TRUE(sendKeys("ctrl+s"));
    ASSERT_TRUE(waitUntil([&] { return !window->document().isEdited(); }));
    auto opened = ProjectDocument::open(path, settings);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ProjectDocument>>(opened));
    const ProjectDocument& reopened = *std::get<std::unique_ptr<ProjectDocument>>(opened);
    EXPECT_EQ(reopened.model(), drawn) << "the package holds the arrow alone";

    const QImage stored = reopened.images().image(reopened.model().panels.front().imageID);
    EXPECT_EQ(stored.convertToFormat(QImage::Format_RGB32), picture) << "the panel's pixels are unchanged";
    const auto savedPicture =
        Exporter::renderImage(reopened.model(), reopened.images(), ProjectDocument::pictureOptions());
    const auto shownPicture =
        Exporter::renderImage(drawn, window->document().images(), ProjectDocument::pictureOptions());
    ASSERT_TRUE(savedPicture && shownPicture);
    EXPECT_EQ(*savedPicture, *shownPicture);
}

TEST_F(EditorOnDesktop, UndoAndRedoWhileTypingActOnTheTypingAlone)
{
    const std::unique_ptr<EditorWindow> window = openWindow(fixturePackage());
    edit(*window);
    const DocumentModel before = window->document().model();
    QAction* undo = windowAction(*window, "Annulla");
    QAction* redo = windowAction(*window, "Ripeti");
    ASSERT_TRUE(undo && redo);

    TextSessionEditor* typing = startTyping(*window, 200, 200);
    ASSERT_NE(typing, nullptr);
    ASSERT_TRUE(type("Uno"));
    ASSERT_TRUE(waitUntil([&] { return typing->text() == "Uno"; }));

    // The keys, then the window's actions as its menu would trigger them.
    struct Way {
        const char* name;
        std::function<void()> undo, redo;
    };
    const Way ways[] = {
        {"keys", [] { EXPECT_TRUE(sendKeys("ctrl+z")); }, [] { EXPECT_TRUE(sendKeys("ctrl+shift+z")); }},
        {"actions", [&] { undo->trigger(); }, [&] { redo->trigger(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.undo();
        EXPECT_TRUE(waitUntil([&] { return typing->text().isEmpty(); })) << "undo takes the typing";
        EXPECT_EQ(window->document().model(), before) << "and leaves the document alone";
        way.redo();
        EXPECT_TRUE(waitUntil([&] { return typing->text() == "Uno"; })) << "redo brings it back";
        EXPECT_EQ(window->document().model(), before);
        EXPECT_EQ(window->canvas().textEditor(), typing) << "the typing goes on";
    }

    ASSERT_TRUE(sendKeys("Return"));
    ASSERT_TRUE(waitUntil([&] { return annotations(window->document().model()).size() == 1; }));
    undo->trigger();
    EXPECT_EQ(window->document().model(), before) << "once committed, the text is one document step";
    undo->trigger();
    EXPECT_NE(window->document().model().panelShadow, before.panelShadow) << "and the step before it comes next";
    redo->trigger();
    EXPECT_EQ(window->document().model(), before);
}

TEST_F(EditorOnDesktop, UndoDuringADragEndsTheDragBeforeItUndoes)
{
    const std::unique_ptr<EditorWindow> window = openWindow(fixturePackage());
    edit(*window);
    const DocumentModel before = window->document().model();
    ASSERT_TRUE(chooseTool(*window, Tool::arrow));
    ASSERT_TRUE(drag(onScreen(*window, 100, 100), onScreen(*window, 300, 100)));
    // The arrow as the release left it: it shows from the first move on.
    ASSERT_TRUE(waitUntil([&] {
        return annotations(window->document().model()).size() == 1 && !window->document().editor().isInteracting();
    }));
    const DocumentModel drawn = window->document().model();
    ASSERT_TRUE(chooseTool(*window, Tool::select));

    const QPoint grip = onScreen(*window, 200, 100);
    const QPoint away = onScreen(*window, 200, 300);
    const QPoint further = onScreen(*window, 250, 400);
    ASSERT_EQ(runTool("xdotool", {"mousemove", QString::number(grip.x()), QString::number(grip.y()), "mousedown", "1",
                                  "mousemove", QString::number(away.x()), QString::number(away.y())})
                  .exitCode,
              0);
    ASSERT_TRUE(waitUntil([&] { return window->document().editor().isInteracting(); })) << "the arrow is being bent";
    ASSERT_TRUE(sendKeys("ctrl+z"));
    ASSERT_TRUE(waitUntil([&] { return window->document().model() == drawn; }))
        << "the bend, kept as its own step, is undone";
    EXPECT_EQ(window->document().editor().history().redoActionName(), "Curva freccia");
    ASSERT_EQ(
        runTool("xdotool", {"mousemove", QString::number(further.x()), QString::number(further.y()), "mouseup", "1"})
            .exitCode,
        0);
    processEventsFor(300ms);
    EXPECT_EQ(window->document().model(), drawn) << "the rest of the drag does not bend the arrow again";
    EXPECT_FALSE(window->document().editor().isInteracting());
    ASSERT_TRUE(sendKeys("ctrl+z"));
    EXPECT_TRUE(waitUntil([&] { return window->document().model() == before; })) << "then the drawing is undone";
}

TEST_F(EditorOnDesktop, ACropAndACutOutMadeWithThePointerKeepExactlyTheChosenPixels)
{
    picture = StagedPicture::make();
    const QString path = fixturePackage();
    const std::unique_ptr<EditorWindow> window = openWindow(path);
    ASSERT_EQ(window->canvas().magnification(), 1);
    const CanvasView& canvas = window->canvas();

    // The crop: its key, the top-left handle dragged in to leave room for a new rectangle,
    // which is then drawn from outside the first, and Return.
    ASSERT_TRUE(sendKeys("c"));
    ASSERT_TRUE(
        waitUntil([&] { return canvas.canvas().tool() == Tool::crop && canvas.canvas().session<CropSession>(); }));
    const QRect chosen(100, 100, 600, 400);
    ASSERT_TRUE(drag(onScreen(*window, 0, 0), onScreen(*window, 400, 300)));
    ASSERT_TRUE(waitUntil([&] { return canvas.canvas().session<CropSession>()->rect() == Rect(400, 300, 400, 300); }))
        << "the top-left handle follows the pointer";
    ASSERT_TRUE(drag(onScreen(*window, chosen.left(), chosen.top()),
                     onScreen(*window, chosen.right() + 1, chosen.bottom() + 1)));
    ASSERT_TRUE(waitUntil([&] {
        return canvas.canvas().session<CropSession>()->rect() == Rect::fromQt(QRectF(chosen));
    })) << "the new rectangle is where the pointer drew it";
    ASSERT_TRUE(sendKeys("Return"));
    ASSERT_TRUE(waitUntil([&] { return !canvas.canvas().session<CropSession>(); }));
    EXPECT_EQ(window->document().model().panels.front().crop, Rect::fromQt(QRectF(chosen)));
    EXPECT_EQ(window->document().editor().history().undoActionName(), "Ritaglia");
    EXPECT_EQ(canvas.canvas().tool(), Tool::select);
    processEventsFor(300ms);

    // The cut-out: its key, a region around the square, a click in one pocket and a
    // double click in the other, Return. The picture now starts at the crop's corner.
    const auto inCrop = [&](QPoint p) { return onScreen(*window, p.x() - chosen.left(), p.y() - chosen.top()); };
    ASSERT_TRUE(sendKeys("b"));
    ASSERT_TRUE(waitUntil([&] { return canvas.canvas().tool() == Tool::cutOut; }));
    ASSERT_TRUE(drag(inCrop({270, 170}), inCrop({530, 430})));
    ASSERT_TRUE(waitUntil([&] { return canvas.canvas().session<CutOutSession>(); }));
    const auto result = [&] { return canvas.canvas().session<CutOutSession>()->result(); };
    ASSERT_TRUE(result());
    const QPoint inRegion = StagedPicture::square.topLeft() - QPoint(270, 170);
    const auto alphaAt = [&](QPoint p) {
        const QPoint at = p - StagedPicture::square.topLeft();
        return qAlpha(result()->image.pixel(at));
    };
    EXPECT_EQ(result()->bounds, Rect(inRegion.x(), inRegion.y(), 200, 200)) << "the edges take the stage away";
    EXPECT_EQ(alphaAt(StagedPicture::pocketA.center()), 255) << "but reach no pocket";

    ASSERT_TRUE(clickAt(inCrop(StagedPicture::pocketA.center())));
    ASSERT_TRUE(waitUntil([&] { return canvas.canvas().session<CutOutSession>()->holes().size() == 1; }));
    EXPECT_EQ(alphaAt(StagedPicture::pocketA.center()), 0);
    EXPECT_EQ(alphaAt(StagedPicture::pocketB.center()), 255) << "a click empties its own pocket alone";
    ASSERT_TRUE(clickAt(inCrop(StagedPicture::pocketB.center()), 2));
    ASSERT_TRUE(waitUntil([&] {
        const std::vector<CutOut::Hole>& holes = canvas.canvas().session<CutOutSession>()->holes();
        return holes.size() == 2 && holes.back().everywhere && !holes.front().everywhere;
    })) << "the double click replaces its first click's seed";
    EXPECT_EQ(alphaAt(StagedPicture::pocketB.center()), 0);
    const std::optional<CanvasSessions::CutOutPNG> png = canvas.canvas().sessions().cutOutPNG();
    ASSERT_TRUE(png);
    EXPECT_EQ(png->fileName, window->document().imageName() + " scontornato");
    ASSERT_TRUE(sendKeys("Return"));
    ASSERT_TRUE(waitUntil([&] { return window->document().model().panels.size() == 2; }));
    EXPECT_EQ(window->document().editor().history().undoActionName(), "Scontorna");
    EXPECT_FALSE(canvas.canvas().session<CutOutSession>());
    EXPECT_EQ(canvas.canvas().tool(), Tool::select);
    EXPECT_EQ(canvas.canvas().state().selectedPanel, window->document().model().panels.back().id);

    ASSERT_TRUE(sendKeys("ctrl+s"));
    ASSERT_TRUE(waitUntil([&] { return !window->document().isEdited(); }));
    auto opened = ProjectDocument::open(path, settings);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ProjectDocument>>(opened));
    const ProjectDocument& reopened = *std::get<std::unique_ptr<ProjectDocument>>(opened);
    ASSERT_EQ(reopened.model().panels.size(), 2u);

    DocumentModel croppedAlone = reopened.model();
    croppedAlone.panels.pop_back();
    const auto cropped = Exporter::renderImage(croppedAlone, reopened.images(), ProjectDocument::pictureOptions());
    ASSERT_TRUE(cropped);
    QImage expected = picture.copy(chosen);
    expected.setColorSpace(cropped->colorSpace()); // the export tags its colours, the fixture does not
    EXPECT_EQ(cropped->convertToFormat(QImage::Format_RGB32), expected)
        << "the cropped panel shows the chosen rectangle's pixels, no more, no less";

    const QImage cutOut =
        reopened.images().image(reopened.model().panels.back().imageID).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(cutOut.size(), StagedPicture::square.size());
    int wrong = 0;
    for (int y = 0; y < cutOut.height(); ++y)
        for (int x = 0; x < cutOut.width(); ++x) {
            const QPoint p = StagedPicture::square.topLeft() + QPoint(x, y);
            const bool pocket = StagedPicture::pocketA.contains(p) || StagedPicture::pocketB.contains(p);
            const QRgb expected = pocket ? qRgba(0, 0, 0, 0) : StagedPicture::red;
            const QRgb got = cutOut.pixel(x, y);
            wrong += pocket ? qAlpha(got) != 0 : got != expected;
        }
    EXPECT_EQ(wrong, 0) << "the square stays opaque and its pockets are transparent";
}

TEST_F(EditorOnDesktop, ChoosingToolsSelectingObjectsAndStartingSessionsMoveNeitherTheWindowNorThePicture)
{
    picture = QImage(650, 325, QImage::Format_RGB32);
    picture.fill(QColor(200, 60, 40));
    const std::unique_ptr<EditorWindow> window = openWindow(fixturePackage());
    EditorWindow& w = *window;
    CanvasView& canvas = w.canvas();
    // One object of each kind, side by side on the picture.
    std::vector<std::pair<AnnotationKind, QUuid>> objects;
    w.document().change("Aggiungi", [&](DocumentModel& model) {
        for (const auto& [kind, name] : EnumTexts<AnnotationKind>::table) {
            const double x = 10 + 40 * double(objects.size());
            const Annotation object = Annotation::make(QUuid::createUuid(), kind, {{x, 40}, {x + 30, 90}},
                                                       isTextual(kind) ? QStringLiteral("Ciao") : QString());
            objects.emplace_back(kind, object.id);
            model.panels.front().annotations.push_back(object);
        }
    });
    // Every part the column shows is wholly in view, none cut by the window's edge.
    const auto columnWhole = [&] {
        for (const QWidget* part : w.column().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (part->isVisible() && part->visibleRegion().boundingRect() != part->rect())
                return false;
        return true;
    };

    struct Place {
        QRect frame;
        QRect client;
        QPoint picture; // the picture's top-left corner on the screen
        bool operator==(const Place&) const = default;
    };
    const auto place = [&] { return Place{w.frameGeometry(), w.geometry(), onScreen(w, 0, 0)}; };
    // Once the window manager has placed it and it stays.
    Place opened;
    ASSERT_TRUE(waitUntil([&] {
        const Place before = place();
        processEventsFor(100ms);
        opened = place();
        return opened == before;
    }));
    // The rulers the ruler tool shows take their room from the view, which moves its
    // canvas by as much: the picture stays where it was.
    const auto text = [](QRect r) {
        return QString("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    const auto expectStill = [&](const QString& what) {
        processEventsFor(80ms);
        const Place now = place();
        EXPECT_EQ(now.frame, opened.frame) << what.toStdString() << ": " << text(now.frame).toStdString();
        EXPECT_EQ(now.client, opened.client) << what.toStdString() << ": " << text(now.client).toStdString();
        EXPECT_EQ(now.picture, opened.picture)
            << what.toStdString() << ": " << now.picture.x() << ", " << now.picture.y();
        EXPECT_TRUE(columnWhole()) << what.toStdString();
    };

    // As the person of the report did: Freccia by its key.
    ASSERT_TRUE(sendKeys("a"));
    ASSERT_TRUE(waitUntil([&] { return canvas.canvas().tool() == Tool::arrow; }));
    expectStill("a");
    for (const Tool tool : allTools()) {
        canvas.canvas().setTool(tool);
        expectStill(rawValue(tool));
    }
    canvas.canvas().setTool(Tool::select);
    for (const auto& [kind, id] : objects) {
        canvas.canvas().setSelection({id});
        expectStill(displayName(kind));
    }
    canvas.canvas().setSelection({});
    canvas.canvas().setSelectedPanel(w.document().model().panels.front().id);
    expectStill("panel");
    canvas.canvas().setSelectedPanel(std::nullopt);

    // The sessions that add buttons to the column.
    canvas.canvas().setTool(Tool::ruler);
    canvas.canvas().setMeasurement(Measurement{{20, 200}, {400, 200}});
    ASSERT_TRUE(waitUntil([&] { return w.column().pinMeasureButton()->isVisible(); }));
    expectStill("measurement");
    canvas.canvas().setTool(Tool::cutOut);
    canvas.canvas().sessions().beginCutOut(Rect(100, 100, 200, 150));
    ASSERT_TRUE(waitUntil([&] { return w.column().cutOutButtons().front()->isVisible(); }));
    expectStill("cut-out");
    canvas.canvas().setTool(Tool::crop);
    ASSERT_TRUE(waitUntil([&] { return w.column().applyCropButton()->isVisible(); }));
    expectStill("crop");
    ASSERT_TRUE(sendKeys("Escape"));
    ASSERT_NE(startTyping(w, 300, 250), nullptr);
    expectStill("typing");
}

// Pixels far enough from grey to count as colour.
int colourfulPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60;
        }
    return count;
}

// What the screen shows of a widget.
QImage onScreenPixels(const QWidget& widget)
{
    const QRect r(widget.mapToGlobal(QPoint()), widget.size());
    return widget.screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

TEST_F(EditorOnDesktop, AWideShotOpensWhollyInViewInsideTheWindowManagersFrame)
{
    picture = QImage(1400, 500, QImage::Format_RGB32);
    picture.fill(QColor(90, 140, 60));
    const std::unique_ptr<EditorWindow> window = openWindow(fixturePackage());
    // (The window manager may place the frame a pixel off the centre asked for.)
    const QRect area = window->screen()->availableGeometry().adjusted(29, 29, -29, -29);
    // Once the window manager has framed it, the window is sized again to its frame.
    EXPECT_TRUE(waitUntil([&] { return area.contains(window->frameGeometry()); }))
        << window->frameGeometry().x() << ", " << window->frameGeometry().y() << ", " << window->frameGeometry().width()
        << " × " << window->frameGeometry().height();
    processEventsFor(100ms);
    const CanvasView& canvas = window->canvas();
    EXPECT_LT(canvas.magnification(), 1) << "the screen is 1280 wide";
    EXPECT_FALSE(canvas.horizontalScrollBar()->isVisible() || canvas.verticalScrollBar()->isVisible());
    EXPECT_TRUE(canvas.visibleRect().contains(canvasBounds(window->document().model()))) << "the whole canvas shows";
    EXPECT_GT(window->frameGeometry().height(), window->height()) << "the window manager's frame is known";
}

TEST_F(EditorOnDesktop, StampsShowTheirEmojiInTheBarAndOnTheCanvas)
{
    const std::unique_ptr<EditorWindow> window = openWindow(fixturePackage());
    ASSERT_TRUE(chooseTool(*window, Tool::stamp));
    const QWidget* options = window->column().optionsButton();
    ASSERT_TRUE(clickAt(options->mapToGlobal(options->rect().center())));
    QToolButton* thumbsUp = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QToolButton* button : window->propertyBar().findChildren<QToolButton*>())
            if (button->text() == QString::fromUtf8("👍") && button->isVisible())
                thumbsUp = button;
        return thumbsUp && thumbsUp->window()->windowHandle()->isExposed();
    }));
    processEventsFor(200ms);
    EXPECT_GT(colourfulPixels(onScreenPixels(*thumbsUp)), 40) << "the bar's button shows the emoji";
    ASSERT_TRUE(clickAt(thumbsUp->mapToGlobal(thumbsUp->rect().center())));
    ASSERT_TRUE(waitUntil([&] { return settings.get(setting::currentStamp) == QString::fromUtf8("👍"); }));
    ASSERT_TRUE(sendKeys("Escape"));

    const QPoint spot = onScreen(*window, 400, 300);
    ASSERT_TRUE(clickAt(spot));
    ASSERT_TRUE(waitUntil([&] { return annotations(window->document().model()).size() == 1; }));
    processEventsFor(200ms);
    const QImage around = window->screen()->grabWindow(0, spot.x() - 30, spot.y() - 30, 60, 60).toImage();
    // The picture is plain blue: a thumb is yellow.
    int yellow = 0;
    for (int y = 0; y < around.height(); ++y)
        for (int x = 0; x < around.width(); ++x) {
            const QColor c = around.pixelColor(x, y);
            yellow += c.red() > 180 && c.green() > 120 && c.blue() < 100;
        }
    EXPECT_GT(yellow, 40) << "the canvas shows the emoji";
}

TEST_F(EditorOnDesktop, AnArrowKeyRightAfterAnAltWheelChangeStillNudges)
{
    // A menu bar as the application gives its windows: Qt's takes a lone Alt for its own.
    host.menuBars = [](EditorWindow&) {
        auto* bar = new QMenuBar;
        bar->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Chiudi"));
        bar->addMenu(QStringLiteral("Modifica"))->addAction(QStringLiteral("Annulla"));
        return bar;
    };
    const std::unique_ptr<EditorWindow> window = openWindow(fixturePackage());
    ASSERT_TRUE(chooseTool(*window, Tool::rectangle));
    ASSERT_TRUE(drag(onScreen(*window, 100, 100), onScreen(*window, 300, 200)));
    ASSERT_TRUE(waitUntil([&] { return annotations(window->document().model()).size() == 1; }));
    const auto rectangle = [&] { return annotations(window->document().model()).front(); };
    const double width = rectangle().style.lineWidth;
    const Point corner = rectangle().points.front();

    const QPoint over = onScreen(*window, 200, 300);
    ASSERT_TRUE(movePointer(over.x(), over.y()));
    // Button 6 turns the wheel sideways, which Qt takes as a vertical turn with Alt held;
    // the window manager keeps Alt with the vertical wheel to itself.
    ASSERT_EQ(runTool("xdotool", {"keydown", "alt", "click", "6", "keyup", "alt", "key", "Right"}).exitCode, 0);
    EXPECT_TRUE(waitUntil([&] { return rectangle().points.front() == corner + Point{1, 0}; })) << "the nudge";
    EXPECT_NE(rectangle().style.lineWidth, width) << "after the wheel's change";
    EXPECT_EQ(window->menuBar()->activeAction(), nullptr) << "the menu bar took nothing";
}

} // namespace

// Paste takes what another program holds, read while the window goes on answering: its
// picture, the image files it names, our own objects copied in another editor; and only
// beeps for anything else.
TEST_F(EditorOnDesktop, PasteTakesAnotherProgramsPictureFilesAndObjects)
{
    QImage small(64, 48, QImage::Format_RGB32);
    small.fill(QColor(10, 200, 90));
    const QString file = folder.filePath("piccola.png");
    ASSERT_TRUE(small.save(file));
    DocumentModel source;
    const Annotation rectangle =
        Annotation::make(QUuid::createUuid(), AnnotationKind::rectangle, {{10, 10}, {60, 40}}, QString());
    source.annotations.push_back(rectangle);
    const QByteArray objects = AnnotationClipboard::copy(source, {rectangle.id}).encoded();

    struct Case {
        const char* what;
        QString type;
        QByteArray data;
        std::size_t panels;
        std::size_t objects;
        int beeps;
    };
    const Case cases[] = {
        {"a picture", "image/png", pngOf(small), 2, 0, 0},
        {"image files", "text/uri-list", QUrl::fromLocalFile(file).toEncoded() + "\r\n", 2, 0, 0},
        {"objects", CanvasClipboard::annotationsPasteboardType(), objects, 1, 1, 0},
        {"plain text", "UTF8_STRING", "ciao", 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int beeps = 0;
        const Beeper::Override counting([&] { ++beeps; });
        const std::unique_ptr<EditorWindow> window = openWindow(fixturePackage());
        const ClipboardHolder holder(c.type, c.data);

        window->canvas().canvas().clipboard().paste();
        const DocumentModel& model = window->document().model();
        EXPECT_TRUE(waitUntil([&] {
            return model.panels.size() == c.panels && annotations(model).size() == c.objects && beeps == c.beeps;
        })) << model.panels.size()
            << " panels, " << annotations(model).size() << " objects, " << beeps << " beeps";
        if (c.panels == 2) {
            EXPECT_EQ(model.panels.back().pixelSize, (Size{64, 48}));
        }
    }
}

// Ctrl+V while typing takes the clipboard's text, whoever holds it and whatever it holds:
// another program's text or picture, our own picture, a holder gone away, nothing.
TEST_F(EditorOnDesktop, PastingWhileTypingTakesTextFromAnyHolder)
{
    const QString textFile = folder.filePath("testo");
    {
        QFile data(textFile);
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        data.write("incollato");
    }
    const QString pictureFile = folder.filePath("figura.png");
    ASSERT_TRUE(picture.save(pictureFile));
    const std::string display = "DISPLAY=" + processDesktop().displayName().toStdString();
    struct Case {
        const char* what;
        std::function<std::optional<ChildProcess>()> hold;
        QString typed;
    };
    const Case cases[] = {
        {"another program's text",
         [&] {
             return std::optional(ChildProcess("xclip",
                                               {"-quiet", "-selection", "clipboard", "-i", textFile.toStdString()},
                                               {.environment = {display}}));
         },
         "Unoincollato"},
        {"another program's picture",
         [&] {
             return std::optional(ChildProcess(
                 "xclip", {"-quiet", "-selection", "clipboard", "-t", "image/png", "-i", pictureFile.toStdString()},
                 {.environment = {display}}));
         },
         "Uno"},
        {"our picture",
         [&] {
             test::clipboard().copyPNG(pngOf(picture), std::nullopt, std::nullopt, nullptr);
             return std::optional<ChildProcess>();
         },
         "Uno"},
        {"nothing",
         [&] {
             QGuiApplication::clipboard()->clear();
             return std::optional<ChildProcess>();
         },
         "Uno"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<EditorWindow> window = openWindow(fixturePackage());
        TextSessionEditor* typing = startTyping(*window, 200, 200);
        ASSERT_NE(typing, nullptr);
        ASSERT_TRUE(type("Uno"));
        ASSERT_TRUE(waitUntil([&] { return typing->text() == "Uno"; }));
        std::optional<ChildProcess> holder = c.hold();
        processEventsFor(200ms);
        ASSERT_TRUE(sendKeys("ctrl+v"));
        processEventsFor(300ms);
        EXPECT_TRUE(waitUntil([&] { return typing->text() == c.typed; })) << typing->text().toStdString();
        if (holder) {
            holder->stop();
            processEventsFor(100ms);
            ASSERT_TRUE(sendKeys("ctrl+v"));
            processEventsFor(300ms);
            EXPECT_EQ(typing->text(), c.typed) << "a holder gone away gives nothing more";
        }
        ASSERT_TRUE(sendKeys("Escape"));
    }
}

// A clipboard held by a program that never answers holds up neither Ctrl+V nor the add
// menu: whether there is something to paste is known without waiting on the holder.
TEST_F(EditorOnDesktop, AClipboardHolderThatNeverAnswersHoldsUpNoPasteKeyNorMenu)
{
    const std::unique_ptr<EditorWindow> window = openWindow(fixturePackage());
    const HungClipboardHolder holder;
    processEventsFor(200ms); // the program hears of its new holder
    ToolButton* add = nullptr;
    for (ToolButton* button : window->toolbar().allButtons())
        if (button->title() == "Aggiungi")
            add = button;
    ASSERT_NE(add, nullptr);

    InterfaceProbe probe(getpid(), std::uint32_t(window->winId()));
    probe.start();
    ASSERT_TRUE(sendKeys("ctrl+v"));
    processEventsFor(300ms);
    const QPoint centre = add->mapToGlobal(add->rect().center());
    ASSERT_TRUE(movePointer(centre.x(), centre.y()) && click());
    processEventsFor(300ms);
    ASSERT_TRUE(sendKeys("Escape"));
    processEventsFor(200ms);
    EXPECT_LT(probe.stop().longestWait, 500ms);
}

// A paste while typing, with the clipboard (Ctrl+V, «Incolla» in the text's own menu) or the
// text last selected (a middle click) held by a program that never answers, one that answers
// 3 s late and one that dies halfway through handing its text over: every ping of the window manager is answered in
// time, all that is typed meanwhile stays, and the late holder's text lands where the paste
// was asked for, after what was typed since; the others' lands nowhere. "In time" is 0.2 s
// beyond the longest that load alone held up the program just before and just after.
struct PasteWhileTyping : EditorOnDesktop {
    const ForeignText foreignText{test::clipboard()}; // as the program has

    enum class Holder { hung, late, dies };
    enum class Gesture { key, menu, middleClick };

    void paste(Gesture gesture, Holder holder, const QString& typed)
    {
        const char* selection = gesture == Gesture::middleClick ? "PRIMARY" : "CLIPBOARD";
        const std::unique_ptr<EditorWindow> window = openWindow(fixturePackage());
        TextSessionEditor* typing = startTyping(*window, 200, 200);
        ASSERT_NE(typing, nullptr);
        ASSERT_TRUE(type("Uno"));
        ASSERT_TRUE(waitUntil([&] { return typing->text() == "Uno"; }));
        const auto windowId = std::uint32_t(window->winId());
        const std::chrono::milliseconds before = idleLongestWait(windowId, 1500ms);

        std::optional<HungClipboardHolder> hung;
        std::optional<SlowClipboardHolder> slow;
        if (holder == Holder::hung)
            hung.emplace(selection);
        else
            slow.emplace(selection, "incollato",
                         holder == Holder::late ? SlowClipboardHolder::Manner::answersLate
                                                : SlowClipboardHolder::Manner::diesMidTransfer);
        processEventsFor(200ms); // the program hears of its new holder

        InterfaceProbe probe(getpid(), windowId);
        probe.start();
        QTextCursor end(typing->document());
        end.movePosition(QTextCursor::End);
        const QPoint atEnd = typing->viewport()->mapToGlobal(typing->cursorRect(end).center() + QPoint(2, 0));
        switch (gesture) {
        case Gesture::key:
            ASSERT_TRUE(sendKeys("ctrl+v"));
            break;
        case Gesture::middleClick:
            ASSERT_TRUE(movePointer(atEnd.x(), atEnd.y()) && click(2));
            break;
        case Gesture::menu: {
            ASSERT_TRUE(movePointer(atEnd.x(), atEnd.y()) && click(3));
            // The text's menu deletes itself once closed.
            QPointer<QMenu> menu;
            ASSERT_TRUE(waitUntil([&] {
                menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                return menu && menu->isVisible();
            }));
            processEventsFor(300ms); // the menu takes the pointer a moment after it shows
            QAction* pasteItem = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
            ASSERT_TRUE(pasteItem);
            ASSERT_TRUE(pasteItem->isEnabled());
            const QPoint item = menu->mapToGlobal(menu->actionGeometry(pasteItem).center());
            // Over the item in two moves, as a hand does: the menu marks the item under a move.
            ASSERT_TRUE(movePointer(item.x() - 20, item.y()) && movePointer(item.x(), item.y()));
            ASSERT_TRUE(waitUntil([&] { return menu && menu->activeAction() == pasteItem; }));
            ASSERT_TRUE(click(1));
            ASSERT_TRUE(waitUntil([&] { return !menu || !menu->isVisible(); }));
            break;
        }
        }
        // The right click opens the canvas's colour ring too, beneath the menu, which takes
        // the keys once the menu has gone.
        if (gesture != Gesture::menu) {
            ASSERT_TRUE(type("Due"));
        }
        // Long enough for Qt's own road, which held the program from the paste on.
        processEventsFor(1s);
        const std::chrono::milliseconds longest = probe.stop().longestWait;
        EXPECT_TRUE(waitUntil([&] { return typing->text() == typed; }, 10s)) << typing->text().toStdString();
        // Past the time a silent or dead holder is given: nothing more lands.
        processEventsFor(holder == Holder::late ? 500ms : 5s);
        EXPECT_EQ(typing->text(), typed);
        if (holder == Holder::dies) {
            EXPECT_TRUE(slow->died()) << "the holder was asked for its text";
        }
        const std::chrono::milliseconds after = idleLongestWait(windowId, 1500ms);
        EXPECT_LT(longest, std::max(before, after) + 200ms);
        ASSERT_TRUE(sendKeys("Escape"));
    }
};

TEST_F(PasteWhileTyping, CtrlVWaitsOnNoHolder)
{
    paste(Gesture::key, Holder::hung, "UnoDue");
    paste(Gesture::key, Holder::late, "UnoDueincollato");
    paste(Gesture::key, Holder::dies, "UnoDue");
}

TEST_F(PasteWhileTyping, TheMenusPasteWaitsOnNoHolder)
{
    paste(Gesture::menu, Holder::hung, "Uno");
    paste(Gesture::menu, Holder::late, "Unoincollato");
}

TEST_F(PasteWhileTyping, AMiddleClickWaitsOnNoHolder)
{
    paste(Gesture::middleClick, Holder::hung, "UnoDue");
    paste(Gesture::middleClick, Holder::late, "UnoDueincollato");
    paste(Gesture::middleClick, Holder::dies, "UnoDue");
}

// Text from another program while typing, which Qt's own text fields read on the interface
// thread: a middle click pastes the text last selected anywhere, and from a program that
// holds that selection and never answers pastes nothing, the cursor put where the click
// landed; text dragged in by a program that hands it over late lands where it was dropped.
// The editor answers throughout.
TEST_F(EditorOnDesktop, TextFromAnotherProgramWhileTypingHoldsUpNothing)
{
    const ForeignText foreignText{test::clipboard()}; // as the program has
    const std::unique_ptr<EditorWindow> window = openWindow(fixturePackage());
    TextSessionEditor* typing = startTyping(*window, 200, 200);
    ASSERT_NE(typing, nullptr);
    ASSERT_TRUE(type("Uno"));
    ASSERT_TRUE(waitUntil([&] { return typing->text() == "Uno"; }));
    InterfaceProbe probe(getpid(), std::uint32_t(window->winId()));
    probe.start();

    {
        const HungClipboardHolder holder("PRIMARY");
        // Before the first letter.
        const QPoint before =
            typing->viewport()->mapToGlobal(typing->cursorRect(QTextCursor(typing->document())).center());
        ASSERT_TRUE(movePointer(before.x(), before.y()) && click(2));
        processEventsFor(300ms);
        ASSERT_TRUE(type("Due"));
        EXPECT_TRUE(waitUntil([&] { return typing->text() == "DueUno"; })) << typing->text().toStdString();
    }

    ForeignDrag drag("UTF8_STRING", "Tre", ForeignDrag::Manner::answersLate);
    QTextCursor last(typing->document());
    last.movePosition(QTextCursor::End);
    const QPoint end = typing->viewport()->mapToGlobal(typing->cursorRect(last).center() + QPoint(2, 0));
    drag.enter(std::uint32_t(window->winId()), end);
    for (int step = 0; step < 4; ++step) {
        processEventsFor(100ms);
        drag.moveTo(end);
    }
    EXPECT_TRUE(waitUntil([&] { return drag.status() == ForeignDrag::Status::accepted; }));
    drag.drop();
    EXPECT_TRUE(waitUntil([&] { return typing->text() == "DueUnoTre"; }, 8s)) << typing->text().toStdString();
    EXPECT_LT(probe.stop().longestWait, 500ms);
}
