// Changes of the document that land while a person is in the middle of something, in an
// editor window built by its constructor and shown: a picture added by "Aggiungi
// immagine", dropped, pasted or captured into the document, and a key, arriving during a
// rectangle being drawn, a panel being moved or shapes being moved. What the gesture did
// so far is kept as an undo step of its own, before the change; a crop or a text being
// typed goes on as it was.

#include "EditorWindowFixture.h"
#include "app/editor/canvas/CanvasView.h"
#include "app/editor/window/EditorCommands.h"
#include "app/editor/window/EditorWindow.h"
#include "core/document/DocumentAnnotations.h"
#include "core/model/PanelGeometry.h"
#include "support/EventLoopWaits.h"
#include "support/ImageFixtures.h"

#include "../canvas/CanvasInput.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

using namespace vorlix;
using namespace vorlix::test;
using C = EditorCommand;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

struct EditorChangesDuringGestures : EditorWindowFixture, CanvasInput {
    void open()
    {
        EditorWindowFixture::open(2);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    CanvasView& inputView() override { return window->canvas(); }
    Canvas& canvas() { return window->canvas().canvas(); }
    const DocumentModel& model() { return window->document().model(); }
    const DocumentHistory& history() { return window->document().editor().history(); }

    QString picturePath()
    {
        const QString path = folder.filePath(u"aggiunta.png"_s);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pngOf(filledImage(90, 60, Qt::red)));
        return path;
    }

    // Drags the data over the canvas and drops it there, as the window system does.
    void drop(const QMimeData& data)
    {
        QWidget* viewport = window->canvas().viewport();
        const QPoint at = viewport->rect().bottomRight() - QPoint(5, 5);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &dropped);
    }

    // The names of the undo steps, most recent first, undoing them all and redoing them.
    std::vector<QString> undoNames()
    {
        std::vector<QString> names;
        while (history().canUndo()) {
            names.push_back(history().undoActionName());
            canvas().undo();
        }
        while (history().canRedo())
            canvas().redo();
        return names;
    }
};

// A road that adds a picture to the document, at once or a moment later.
struct Road {
    const char* name;
    std::function<void(EditorChangesDuringGestures&)> bring;
    const char16_t* step;
};

const Road addingRoads[] = {
    {"Aggiungi immagine",
     [](EditorChangesDuringGestures& f) {
         f.host.imagesToAdd = {f.picturePath()};
         f.window->commands().trigger(C::addImageFromFile);
     },
     u"Aggiungi immagine"},
    {"a dropped file",
     [](EditorChangesDuringGestures& f) {
         QMimeData data;
         data.setUrls({QUrl::fromLocalFile(f.picturePath())});
         f.drop(data);
     },
     u"Aggiungi immagine"},
    {"image data pasted from the clipboard",
     [](EditorChangesDuringGestures& f) {
         auto* data = new QMimeData;
         data->setData(u"image/png"_s, pngOf(filledImage(90, 60, Qt::red)));
         QGuiApplication::clipboard()->setMimeData(data);
         f.window->commands().trigger(C::addFromClipboard);
     },
     u"Aggiungi immagine"},
    {"a shot captured into the document",
     [](EditorChangesDuringGestures& f) {
         f.window->document().addImage(admitted(pngOf(filledImage(90, 60, Qt::red))), u"png"_s, 1,
                                       u"Aggiungi scatto"_s);
     },
     u"Aggiungi scatto"},
};

// A gesture left under way: its press and a few moves, with the button still held.
struct Gesture {
    const char* name;
    std::function<void(EditorChangesDuringGestures&)> begin;
    const char16_t* step;
    // What its work left in the document, checked once it is undone back to its own step.
    std::function<void(EditorChangesDuringGestures&, const DocumentModel& before)> kept;
};

const Gesture gestures[] = {
    {"a rectangle being drawn",
     [](EditorChangesDuringGestures& f) {
         f.canvas().setTool(Tool::rectangle);
         const Point at = frame(f.model().panels[0]).origin + Point{10, 10};
         f.press(at);
         f.moveTo(at + Point{20, 15});
         f.moveTo(at + Point{60, 40});
     },
     u"Disegna rettangolo",
     [](EditorChangesDuringGestures& f, const DocumentModel&) {
         ASSERT_EQ(f.model().panels[0].annotations.size(), 1u);
         EXPECT_EQ(f.model().panels[0].annotations[0].kind, AnnotationKind::rectangle);
     }},
    {"a panel being moved",
     [](EditorChangesDuringGestures& f) {
         f.canvas().setTool(Tool::select);
         const Point at = frame(f.model().panels[1]).center();
         f.press(at);
         f.moveTo(at + Point{30, 0});
         f.moveTo(at + Point{60, 0});
     },
     u"Sposta pannello",
     [](EditorChangesDuringGestures& f, const DocumentModel& before) {
         EXPECT_GT(f.model().panels[1].origin.x, before.panels[1].origin.x + 50);
     }},
};

} // namespace

TEST_F(EditorChangesDuringGestures, APictureLandingDuringAGestureKeepsTheGesturesWorkAsItsOwnStep)
{
    for (const Gesture& gesture : gestures) {
        for (const Road& road : addingRoads) {
            SCOPED_TRACE(testing::Message() << gesture.name << ", " << road.name);
            open();
            const DocumentModel before = model();
            gesture.begin(*this);
            ASSERT_TRUE(canvas().isDragging());

            road.bring(*this);
            ASSERT_TRUE(waitUntil([&] { return model().panels.size() == 3; }, 5s)) << "the picture is added";
            // The rest of the gesture moves nothing and records nothing.
            const DocumentModel added = model();
            moveTo(Point{5, 5});
            release(Point{5, 5});
            EXPECT_EQ(model(), added);

            EXPECT_EQ(undoNames(),
                      (std::vector<QString>{QString::fromUtf16(road.step), QString::fromUtf16(gesture.step)}));
            canvas().undo();
            EXPECT_EQ(model().panels.size(), 2u);
            gesture.kept(*this, before);
            canvas().undo();
            EXPECT_EQ(model(), before);
            window.reset();
        }
    }
}

// A key that changes the document during a drag of shapes: the drag is its own step, the
// nudge another, and undoing the nudge leaves the shapes where the drag put them.
TEST_F(EditorChangesDuringGestures, ANudgeDuringAMoveDragKeepsTheDrag)
{
    open();
    canvas().setTool(Tool::rectangle);
    const Point corner = frame(model().panels[0]).origin + Point{10, 10};
    drag(corner, corner + Point{50, 30});
    canvas().setTool(Tool::select);
    const QUuid shape = model().panels[0].annotations.at(0).id;
    const double left = canvasShape(model(), shape)->bounds().minX();

    // On the top side, between the handles of its corner and of its middle.
    press(corner + Point{12, 0});
    moveTo(corner + Point{32, 0});
    moveTo(corner + Point{52, 0});
    key(Qt::Key_Right);
    release(corner + Point{52, 0});

    const double dragged = left + 40;
    EXPECT_NEAR(canvasShape(model(), shape)->bounds().minX(), dragged + 1, 0.5);
    EXPECT_EQ(undoNames(),
              (std::vector<QString>{u"Sposta rettangolo"_s, u"Sposta rettangolo"_s, u"Disegna rettangolo"_s}));
    canvas().undo();
    EXPECT_NEAR(canvasShape(model(), shape)->bounds().minX(), dragged, 0.5);
}

// A crop under way and a text being typed go on when a picture lands: nothing of them is
// committed or lost, and what they make afterwards is whole.
TEST_F(EditorChangesDuringGestures, ACropAndATextUnderWayGoOnWhenAPictureLands)
{
    open();
    canvas().setTool(Tool::crop);
    ASSERT_NE(canvas().session<CropSession>(), nullptr);
    const QUuid cropped = canvas().session<CropSession>()->panelID();
    const Rect rect = canvas().session<CropSession>()->rect();
    canvas().sessions().setCropRect(Rect(rect.minX() + 10, rect.minY() + 10, rect.width() - 20, rect.height() - 20));
    addingRoads[3].bring(*this);
    ASSERT_NE(canvas().session<CropSession>(), nullptr) << "the crop goes on";
    EXPECT_EQ(canvas().session<CropSession>()->panelID(), cropped);
    key(Qt::Key_Return);
    EXPECT_EQ(canvas().session<CropSession>(), nullptr);
    EXPECT_EQ(history().undoActionName(), u"Ritaglia"_s);
    EXPECT_EQ(model().panels.size(), 3u);

    canvas().setTool(Tool::text);
    click(frame(model().panels[0]).origin + Point{20, 20});
    ASSERT_NE(canvas().session<TextSession>(), nullptr);
    QTest::keyClicks(window->canvas().textEditor(), u"Ciao"_s);
    addingRoads[3].bring(*this);
    ASSERT_NE(canvas().session<TextSession>(), nullptr) << "the typing goes on";
    QTest::keyClicks(window->canvas().textEditor(), u"!"_s);
    canvas().sessions().commitTextEditing();
    const auto texts = annotationIDsInDrawOrder(model());
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(annotation(model(), texts.back())->text, u"Ciao!"_s);
    EXPECT_EQ(undoNames().front(), u"Scrivi testo"_s);
}
