/*
 * Drives the canvas with real mouse and key events and checks what each gesture leaves in the
 * document: drawing, placing, moving, resizing and bending annotations, selecting with clicks and
 * marquees, moving and scaling panels, cancelling with Escape, picking colours, repainting,
 * scrolling during a drag and typing text. `PointerCanvas` builds an editor over a given model,
 * gives every panel a flat light picture, counts undo steps from the editor's change notifications
 * and shows the view at magnification 2, centred on the document. Each test presses, moves and
 * releases through the `CanvasInput` helpers, then compares `steps()`, `lastStep()` and the model,
 * often undoing and redoing with `expectUndoRedo`. The helpers below the fixture only pick inputs:
 * annotations of every kind, tools by gesture, grab points and handle offsets.
 */
#include "CanvasInput.h"

#include "app/editor/canvas/CanvasHandles.h"
#include "app/editor/canvas/CanvasView.h"

#include "app/support/Beeper.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Settings.h"
#include "core/document/DocumentAnnotations.h"
#include "core/model/DocumentEditor.h"
#include "core/model/PanelGeometry.h"
#include "core/shapes/ShapeGeometry.h"

#include "support/AnnotationSamples.h"
#include "support/CanvasOwnerHooks.h"
#include "support/EventLoopWaits.h"
#include "support/ModelBuilders.h"
#include "support/RenderFixtures.h"
#include "support/TestClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace vorlix;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

constexpr double zoom = 2; // every pointer test runs magnified: tolerances are screen points

// The image id is the panel number plus 100, so it stays apart from the panel ids and from the
// annotation ids that start at 10. One pixel per point makes the pixel size the panel's size in
// canvas points, so `frame` gives back the rectangle passed in.
Panel panel(int n, Rect frame)
{
    Panel p;
    p.id = test::uuid(n);
    p.imageID = test::uuid(100 + n);
    p.pixelSize = frame.size;
    p.pixelsPerPoint = 1;
    p.origin = frame.origin;
    p.isManuallyPositioned = true;
    return p;
}

// A 300 x 200 point panel at the origin, with a padding of 24 points and a dark background; the
// given annotations go onto that panel.
DocumentModel onePanel(std::vector<Annotation> annotations = {})
{
    DocumentModel d;
    d.panels = {panel(1, {0, 0, 300, 200})};
    d.panels[0].annotations = std::move(annotations);
    d.padding = 24;
    d.background = ColorBackground{RGBAColor::hex("#20242A")};
    return d;
}

struct PointerCanvas : test::CanvasInput {
    // The members are declared with `settings` before `editor` and `view`, so both exist by the
    // time this initialiser list hands them to the view.
    explicit PointerCanvas(DocumentModel model, QSize size = {900, 700})
        : editor(std::move(model)), view(editor, images, settings, test::clipboard())
    {
        view.canvas().setOwner(&owner);
        // Every panel gets an opaque picture of its own pixel size in one light colour. The colour
        // picker test reads this same colour back as #F0F0EB, and the highlighter test relies on
        // the picture being light.
        for (const Panel& p : editor.model().panels) {
            QImage image(int(p.pixelSize.width), int(p.pixelSize.height), QImage::Format_RGB32);
            image.fill(QColor(240, 240, 235));
            images.add(p.imageID, image);
        }
        // Only the causes that leave a step on the undo stack raise the count: a perform, the end
        // of an interaction or a redo. An undo lowers it and a replacement resets it. Updates and
        // cancels change nothing, so a drag of many moves counts once, when it ends, and a
        // cancelled drag not at all.
        subscription = editor.subscribe([this](const DocumentChange& change) {
            switch (change.cause) {
            case ChangeCause::perform:
            case ChangeCause::interactionEnd:
            case ChangeCause::redo:
                ++recorded;
                break;
            case ChangeCause::undo:
                --recorded;
                break;
            case ChangeCause::replacement:
                recorded = 0;
                break;
            case ChangeCause::interactionUpdate:
            case ChangeCause::interactionCancel:
                break;
            }
        });
        // The view is shown and magnified before the events are processed, so the first layout and
        // paint have run before any test presses.
        view.resize(size);
        view.show();
        view.setMagnification(zoom);
        view.centreOn(canvasBounds(editor.model()).center());
        test::processEventsFor(10ms);
    }

    // Undo steps recorded and not undone.
    std::size_t steps() const { return recorded; }
    // The name of the step that an undo would take back, such as "Sposta rettangolo".
    QString lastStep() const { return editor.history().undoActionName(); }
    // Dereferences the lookup without a check, so the id must name a shape that is in the model.
    CanvasShape shape(const QUuid& id) const { return *canvasShape(editor.model(), id); }

    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    DocumentEditor editor;
    test::TestImages images;
    test::CanvasOwnerHooks owner;
    CanvasView view;
    Subscription subscription;
    std::size_t recorded = 0;

private:
    // The hook through which `CanvasInput` sends its presses, moves, keys and releases to this
    // view.
    CanvasView& inputView() override { return view; }
};

// Undo brings back `before`, redo `after`.
void expectUndoRedo(PointerCanvas& canvas, const DocumentModel& before, const DocumentModel& after)
{
    // `after` must be a copy of the model taken before this call, because the editor's model
    // changes under the undo. Callers therefore pass `DocumentModel(canvas.editor.model())` rather
    // than the reference itself.
    canvas.editor.undo();
    EXPECT_EQ(canvas.editor.model(), before);
    canvas.editor.redo();
    EXPECT_EQ(canvas.editor.model(), after);
}

// One annotation of every kind, each in a cell of its own on a grid of five columns over
// the panel.
std::vector<Annotation> everyKind()
{
    std::vector<Annotation> out;
    for (const AnnotationKind kind : allCases<AnnotationKind>()) {
        // The cell is the number of annotations made so far. Columns are 58 points apart and rows
        // 64, starting at 12; cell 7, for example, is column 2, row 1, with its origin at (128,
        // 76).
        const int cell = int(out.size());
        const Point o{12 + (cell % 5) * 58.0, 12 + (cell / 5) * 64.0};
        test::AnnotationSample sample = test::sampleOf(kind);
        // The sample's points are relative, so each one is shifted into its cell.
        for (Point& p : sample.points)
            p = o + p;
        // Ids run from uuid(10) in the order of `allCases`.
        out.push_back(Annotation::make(test::uuid(10 + cell), kind, sample.points, sample.text));
    }
    return out;
}

// The tools whose press does `gesture`, each with the kind it makes.
std::vector<std::pair<Tool, AnnotationKind>> toolsThat(ToolGesture gesture)
{
    std::vector<std::pair<Tool, AnnotationKind>> out;
    for (const ToolRow& row : toolRows())
        if (row.gesture == gesture && row.kind)
            out.emplace_back(row.tool, *row.kind);
    return out;
}

// A point that grabs the annotation itself: it hits it and no handle of it.
std::optional<Point> grabPoint(const DocumentModel& model, const QUuid& id)
{
    // Scans the shape's bounds row by row in one-point steps from the top-left corner and returns
    // the first point that hits this annotation on top, within 5 screen points (2.5 canvas
    // points), while missing all of its handles. It returns nullopt if no such point exists.
    const Rect b = canvasShape(model, id)->bounds();
    for (double y = b.minY(); y <= b.maxY(); y += 1)
        for (double x = b.minX(); x <= b.maxX(); x += 1)
            if (topmostAnnotation(model, {x, y}, 5 / zoom) == id && !handle(model, {id}, {x, y}, zoom))
                return Point{x, y};
    return std::nullopt;
}

// The viewport rectangles painted while it lives.
class PaintRecorder : public QObject {
public:
    // Watches the widget from construction on, so only paints that happen after it is made are
    // gathered.
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Collects the region of every paint event, and returns false so that the widget still
        // paints.
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion painted;
};

// Six points away from the shape's middle, so that the handle surely changes the shape:
// across the line for a bend handle, which bends only beyond 3 points.
Point outwards(const CanvasShape& shape, const Handle& handle, Point at)
{
    // By default the push points away from the bounds' centre.
    Point direction = at - shape.bounds().center();
    if (handle.kind == HandleKind::bend)
        direction = {shape.points[0].y - shape.points[1].y, shape.points[1].x - shape.points[0].x};
    const double length = std::hypot(direction.x, direction.y);
    // The direction is scaled to a length of 6: an offset of (3, 4), of length 5, becomes (3.6,
    // 4.8). A handle within half a point of the centre has no usable direction, so it falls back
    // to (6, 4).
    return length < 0.5 ? Point{6, 4} : direction * (6 / length);
}

} // namespace

TEST(CanvasGestures, EveryDrawingToolDrawsOneNamedStepAndSelectsIt)
{
    const auto tools = toolsThat(ToolGesture::draw);
    ASSERT_FALSE(tools.empty());
    // Each tool gets a fresh canvas, so one step and a selection of exactly one annotation can be
    // checked without anything left over from the tool before.
    for (const auto& [tool, kind] : tools) {
        SCOPED_TRACE(displayName(kind).toStdString());
        PointerCanvas canvas(onePanel());
        canvas.view.canvas().setTool(tool);
        const DocumentModel before = canvas.editor.model();
        // 80 x 50 canvas points, well past the threshold for starting a drawing.
        canvas.drag({40, 40}, {120, 90});
        ASSERT_EQ(canvas.steps(), 1u);
        EXPECT_EQ(canvas.lastStep(), u"Disegna "_s + displayName(kind));
        ASSERT_EQ(canvas.view.canvas().state().selection.size(), 1u);
        const std::optional<Annotation> drawn =
            annotation(canvas.editor.model(), *canvas.view.canvas().state().selection.begin());
        ASSERT_TRUE(drawn);
        EXPECT_EQ(drawn->kind, kind);
        EXPECT_FALSE(canvas.editor.isInteracting());
        expectUndoRedo(canvas, before, DocumentModel(canvas.editor.model()));
    }
}

TEST(CanvasGestures, OneClickToolsPlaceOneNamedStep)
{
    const auto tools = toolsThat(ToolGesture::place);
    ASSERT_FALSE(tools.empty());
    for (const auto& [tool, kind] : tools) {
        const QString name = u"Aggiungi "_s + displayName(kind); // "Aggiungi numero"
        SCOPED_TRACE(name.toStdString());
        PointerCanvas canvas(onePanel());
        canvas.view.canvas().setTool(tool);
        // A click with a place tool makes a shape of a single point, at the spot that was clicked.
        canvas.click({50, 60});
        ASSERT_EQ(canvas.steps(), 1u);
        EXPECT_EQ(canvas.lastStep(), name);
        const CanvasShape placed = canvas.shape(*canvas.view.canvas().state().selection.begin());
        EXPECT_EQ(placed.kind, kind);
        EXPECT_EQ(placed.points, (std::vector<Point>{{50, 60}}));
    }
}

TEST(CanvasGestures, GesturesThatCreateNothingRecordNothing)
{
    struct Case {
        const char* what;
        Tool tool;
        Point from, to;
    };
    // At magnification 2, one canvas point of travel is 2 screen points, below the threshold that
    // starts a drawing. The hand's click lands on the rectangle at (60, 60), which only selects
    // it. The marquee starts and ends outside the panel and meets no annotation.
    const Case cases[] = {
        {"a click with the rectangle tool", Tool::rectangle, {40, 40}, {40, 40}},
        {"2 screen points of travel", Tool::arrow, {40, 40}, {41, 40}},
        {"a click on an annotation with the hand", Tool::select, {60, 60}, {60, 60}},
        {"a text click (the session adds it)", Tool::text, {40, 40}, {40, 40}},
        {"a callout placed (the session adds it)", Tool::callout, {40, 40}, {90, 20}},
        {"a measurement", Tool::ruler, {40, 40}, {90, 20}},
        {"a marquee outside the panel", Tool::select, {-20, -20}, {-5, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PointerCanvas canvas(
            onePanel({Annotation::make(test::uuid(10), AnnotationKind::rectangle, {{60, 60}, {100, 90}})}));
        canvas.view.canvas().setTool(c.tool);
        const DocumentModel before = canvas.editor.model();
        canvas.drag(c.from, c.to);
        EXPECT_EQ(canvas.steps(), 0u);
        EXPECT_EQ(canvas.editor.model(), before);
        EXPECT_FALSE(canvas.editor.isInteracting());
        // Besides leaving no step behind, no case may leave a drag open in the canvas state.
        EXPECT_FALSE(canvas.view.canvas().state().hasDrag());
    }
}

TEST(CanvasGestures, ADrawingStartsAfterThreeScreenPoints)
{
    PointerCanvas canvas(onePanel());
    canvas.view.canvas().setTool(Tool::rectangle);
    canvas.press({40, 40});
    // One canvas point of travel is 2 screen points at zoom 2, and 1.5 is 3; the drawing must
    // appear only at the second move.
    canvas.moveTo({41, 40}); // 2 screen points
    EXPECT_TRUE(annotationIDsInDrawOrder(canvas.editor.model()).empty());
    canvas.moveTo({41.5, 40}); // 3 screen points
    EXPECT_EQ(annotationIDsInDrawOrder(canvas.editor.model()).size(), 1u);
    canvas.release({41.5, 40});
    EXPECT_EQ(canvas.steps(), 1u);
}

TEST(CanvasGestures, EveryKindMovesAndResizesByEachHandleAsOneNamedStep)
{
    PointerCanvas canvas(onePanel(everyKind()));
    for (const QUuid& id : annotationIDsInDrawOrder(canvas.editor.model())) {
        const AnnotationKind kind = annotation(canvas.editor.model(), id)->kind;
        SCOPED_TRACE(displayName(kind).toStdString());

        // Pressed on itself: selected and moved.
        canvas.view.canvas().setSelection({});
        const DocumentModel before = canvas.editor.model();
        const std::optional<Point> grab = grabPoint(before, id);
        ASSERT_TRUE(grab);
        const std::size_t steps = canvas.steps();
        const std::vector<Point> points = canvas.shape(id).points;
        // The move must shift every point of the shape by exactly (3, 2), whatever its kind.
        canvas.drag(*grab, *grab + Point{3, 2});
        EXPECT_EQ(canvas.view.canvas().state().selection, std::set<QUuid>{id});
        ASSERT_EQ(canvas.steps(), steps + 1);
        EXPECT_EQ(canvas.lastStep(), u"Sposta "_s + displayName(kind));
        std::vector<Point> moved = points;
        for (Point& p : moved)
            p = p + Point{3, 2};
        const std::vector<Point> after = canvas.shape(id).points;
        ASSERT_EQ(after.size(), moved.size());
        for (std::size_t i = 0; i < moved.size(); ++i) {
            EXPECT_NEAR(after[i].x, moved[i].x, 1e-9);
            EXPECT_NEAR(after[i].y, moved[i].y, 1e-9);
        }
        expectUndoRedo(canvas, before, DocumentModel(canvas.editor.model()));

        // Each handle dragged.
        for (const auto& [target, at] : canvas.shape(id).handles()) {
            const DocumentModel start = canvas.editor.model();
            const std::optional<HandleHit> hit = handle(start, {id}, at, zoom);
            ASSERT_TRUE(hit);
            if (hit->handle != target)
                continue; // another handle lies over this one and is the one grabbed
            // The verb in the step's name follows the kind of handle: a bend curves the shape, the
            // magnified part of a lens is moved, and every other handle resizes.
            const QString verb = target.kind == HandleKind::bend            ? u"Curva"_s
                                 : target.kind == HandleKind::moveMagnified ? u"Sposta"_s
                                                                            : u"Ridimensiona"_s;
            const std::size_t count = canvas.steps();
            canvas.drag(at, at + outwards(canvas.shape(id), target, at));
            ASSERT_EQ(canvas.steps(), count + 1);
            EXPECT_EQ(canvas.lastStep(), verb + u' ' + displayName(kind));
            expectUndoRedo(canvas, start, DocumentModel(canvas.editor.model()));
            // `expectUndoRedo` ends on the redone state, so one more undo brings back `start`,
            // where the next handle's position was taken.
            canvas.editor.undo(); // the next handle is where it was
        }
        // Only kinds with a lens geometry have a magnified centre. Dragging that centre must move
        // it by exactly the drag, as a move.
        if (const std::optional<LensGeometry> lens = canvas.shape(id).lens()) {
            const DocumentModel start = canvas.editor.model();
            canvas.drag(lens->magnifiedCenter(), lens->magnifiedCenter() + Point{4, 3});
            EXPECT_EQ(canvas.lastStep(), u"Sposta "_s + displayName(kind));
            EXPECT_EQ(canvas.shape(id).lens()->magnifiedCenter(), (lens->magnifiedCenter() + Point{4, 3}));
            expectUndoRedo(canvas, start, DocumentModel(canvas.editor.model()));
        }
    }
}

TEST(CanvasGestures, ShiftConstrainsBoxesAnglesAndMoves)
{
    struct Case {
        const char* what;
        Tool tool;
        Point offset;
        std::vector<Point> expected; // relative to the start
    };
    // With Shift the box becomes a square on the larger of the two offsets, keeping the sign of
    // each: (10, 4) gives a side of 10, and (-3, 7) gives a side of 7 towards the upper left. The
    // line keeps its length, sqrt(181), about 13.45, and is turned to 45 degrees, so each
    // component is about 9.51.
    const Case cases[] = {
        {"a square box", Tool::rectangle, {10, 4}, {{0, 0}, {10, 10}}},
        {"a square box up and left", Tool::rectangle, {-3, 7}, {{0, 0}, {-7, 7}}},
        {"a line at 45 degrees",
         Tool::line,
         {10, 9},
         {{0, 0}, {std::hypot(10, 9) / std::sqrt(2), std::hypot(10, 9) / std::sqrt(2)}}},
    };
    const Point start{100, 100};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PointerCanvas canvas(onePanel());
        canvas.view.canvas().setTool(c.tool);
        // Shift is held through the whole drag, the press included.
        canvas.drag(start, start + c.offset, Qt::ShiftModifier);
        const CanvasShape drawn = canvas.shape(*canvas.view.canvas().state().selection.begin());
        ASSERT_EQ(drawn.points.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(drawn.points[i].x, start.x + c.expected[i].x, 1e-9);
            EXPECT_NEAR(drawn.points[i].y, start.y + c.expected[i].y, 1e-9);
        }
    }

    // A group moved by (5, 5) with Shift goes straight down.
    PointerCanvas canvas(
        onePanel({Annotation::make(test::uuid(10), AnnotationKind::rectangle, {{20, 20}, {60, 50}}),
                  Annotation::make(test::uuid(11), AnnotationKind::rectangle, {{120, 20}, {160, 50}})}));
    canvas.view.canvas().setSelection({test::uuid(10), test::uuid(11)});
    canvas.press({20, 35}); // Shift on the press would take the annotation out of the selection
    // Both moves carry Shift. The total offset of (5, 5) is equal on both axes, and the result
    // shows the move kept on the vertical axis: both rectangles go down by 5 and none across.
    canvas.moveTo({22, 37}, Qt::ShiftModifier);
    canvas.moveTo({25, 40}, Qt::ShiftModifier);
    canvas.release({25, 40});
    EXPECT_EQ(canvas.shape(test::uuid(10)).points, (std::vector<Point>{{20, 25}, {60, 55}}));
    EXPECT_EQ(canvas.shape(test::uuid(11)).points, (std::vector<Point>{{120, 25}, {160, 55}}));
    // Moving more than one annotation gives a generic name and still makes one step.
    EXPECT_EQ(canvas.lastStep(), u"Sposta oggetti"_s);
    EXPECT_EQ(canvas.steps(), 1u);
}

TEST(CanvasGestures, ShiftClicksToggleTheSelection)
{
    PointerCanvas canvas(
        onePanel({Annotation::make(test::uuid(10), AnnotationKind::rectangle, {{20, 20}, {60, 50}}),
                  Annotation::make(test::uuid(11), AnnotationKind::rectangle, {{120, 20}, {160, 50}})}));
    canvas.view.canvas().setSelection({test::uuid(10), test::uuid(11)});
    // Shift on a selected annotation takes it out and leaves only the other one.
    canvas.press({20, 35}, Qt::ShiftModifier);
    EXPECT_EQ(canvas.view.canvas().state().selection, std::set<QUuid>{test::uuid(11)});
    EXPECT_FALSE(canvas.view.canvas().state().hasDrag()); // deselecting grabs nothing
    canvas.release({20, 35});

    // Added with Shift, the whole selection is dragged.
    canvas.drag({20, 35}, {30, 35}, Qt::ShiftModifier);
    EXPECT_EQ(canvas.view.canvas().state().selection, (std::set<QUuid>{test::uuid(10), test::uuid(11)}));
    EXPECT_EQ(canvas.shape(test::uuid(11)).points, (std::vector<Point>{{130, 20}, {170, 50}}));
}

TEST(CanvasGestures, AMarqueeSelectsWhatItMeetsOnTopOfAShiftKeptSelection)
{
    PointerCanvas canvas(
        onePanel({Annotation::make(test::uuid(10), AnnotationKind::rectangle, {{20, 20}, {60, 50}}),
                  Annotation::make(test::uuid(11), AnnotationKind::rectangle, {{120, 20}, {160, 50}}),
                  Annotation::make(test::uuid(12), AnnotationKind::rectangle, {{20, 120}, {60, 150}})}));
    // The first marquee, from outside the panel, meets only the top-left rectangle.
    canvas.drag({-20, -20}, {70, 60});
    EXPECT_EQ(canvas.view.canvas().state().selection, std::set<QUuid>{test::uuid(10)});
    // The second marquee, with Shift, adds the lower rectangle and keeps the first; selecting
    // never records a step.
    canvas.drag({-20, 210}, {30, 140}, Qt::ShiftModifier);
    EXPECT_EQ(canvas.view.canvas().state().selection, (std::set<QUuid>{test::uuid(10), test::uuid(12)}));
    EXPECT_EQ(canvas.steps(), 0u);
}

TEST(CanvasGestures, APanelDragSnapsWithGuidesThatGoAtTheRelease)
{
    // The same drag is run with snapping and then with Ctrl, which turns snapping off.
    for (const bool free : {false, true}) {
        SCOPED_TRACE(free ? "with Ctrl" : "snapping");
        DocumentModel model;
        model.panels = {panel(1, {0, 0, 100, 80}), panel(2, {200, 0, 100, 80})};
        PointerCanvas canvas(model);
        const DocumentModel before = canvas.editor.model();
        const Qt::KeyboardModifiers modifiers = free ? Qt::ControlModifier : Qt::NoModifier;
        // To a proposed origin of (103, 3): within 8 screen points (4 canvas points) of x = 100, y = 0.
        canvas.press({250, 40}, modifiers);
        EXPECT_EQ(canvas.view.canvas().state().selectedPanel, test::uuid(2));
        canvas.moveTo({200, 42}, modifiers);
        canvas.moveTo({153, 43}, modifiers);
        // The guides run along x = 100, the right edge of panel 1, and y = 0, the top edge of both
        // panels, each reaching 10000 points either way.
        const std::vector<Guide> expected = {{{100, -10000}, {100, 10000}}, {{-10000, 0}, {10000, 0}}};
        EXPECT_EQ(canvas.view.canvas().state().guides, free ? std::vector<Guide>{} : expected);
        canvas.release({153, 43});
        EXPECT_TRUE(canvas.view.canvas().state().guides.empty());
        ASSERT_EQ(canvas.steps(), 1u);
        EXPECT_EQ(canvas.lastStep(), u"Sposta pannello"_s);
        // With snapping the origin goes to (100, 0); with Ctrl it stays at the proposed (103, 3).
        EXPECT_EQ(canvas.editor.model().panels[1].origin, (free ? Point{103, 3} : Point{100, 0}));
        expectUndoRedo(canvas, before, DocumentModel(canvas.editor.model()));
    }
}

TEST(CanvasGestures, ASelectedPanelScalesByItsCorner)
{
    PointerCanvas canvas(onePanel());
    canvas.view.canvas().setSelectedPanel(test::uuid(1));
    const DocumentModel before = canvas.editor.model();
    // The pointer ends at (150, 120), yet the frame comes out 150 x 100: the panel keeps its 3:2
    // proportions, so the pointer's y does not set the height on its own.
    canvas.drag({301, 201}, {150, 120}); // the bottom-right corner, caught 1.4 points off
    ASSERT_EQ(canvas.steps(), 1u);
    EXPECT_EQ(canvas.lastStep(), u"Ridimensiona pannello"_s);
    EXPECT_DOUBLE_EQ(canvas.editor.model().panels[0].scale, 0.5);
    EXPECT_EQ(frame(canvas.editor.model().panels[0]), Rect(0, 0, 150, 100));
    expectUndoRedo(canvas, before, DocumentModel(canvas.editor.model()));
}

TEST(CanvasGestures, EscapeEndsEveryGestureLeavingNothingBehind)
{
    struct Case {
        const char* what;
        Tool tool;
        Point from, to;
        std::optional<QUuid> selectedPanel;
    };
    // The panels here are 100 x 80, so (100, 80) in the scaling case is the bottom-right corner of
    // panel 1, which the case selects. The other cases start on the rectangle, on panel 2 or on
    // empty panel area.
    const Case cases[] = {
        {"drawing", Tool::rectangle, {40, 120}, {90, 160}, {}},
        {"moving an annotation", Tool::select, {20, 35}, {50, 60}, {}},
        {"moving a panel", Tool::select, {250, 40}, {153, 43}, {}},
        {"scaling a panel", Tool::select, {100, 80}, {60, 50}, test::uuid(1)},
        {"cutting a strip", Tool::cutStrip, {40, 20}, {40, 60}, {}},
        {"placing a callout", Tool::callout, {40, 120}, {90, 160}, {}},
        {"measuring", Tool::ruler, {40, 120}, {90, 160}, {}},
        {"choosing a text region", Tool::ocr, {40, 120}, {90, 160}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentModel model;
        model.panels = {panel(1, {0, 0, 100, 80}), panel(2, {200, 0, 100, 80})};
        model.panels[0].annotations = {
            Annotation::make(test::uuid(10), AnnotationKind::rectangle, {{20, 20}, {60, 50}})};
        PointerCanvas canvas(model);
        canvas.view.canvas().setTool(c.tool);
        canvas.view.canvas().setSelectedPanel(c.selectedPanel);
        const DocumentModel before = canvas.editor.model();
        canvas.press(c.from);
        // Two moves, so the gesture is well under way when Escape comes.
        canvas.moveTo(c.from + (c.to - c.from) * 0.5);
        canvas.moveTo(c.to);
        ASSERT_TRUE(canvas.view.canvas().state().hasDrag());
        canvas.key(Qt::Key_Escape);
        // The move and release after Escape must not start the gesture again or record it.
        canvas.moveTo(c.to + Point{5, 5});
        canvas.release(c.to + Point{5, 5});
        EXPECT_EQ(canvas.editor.model(), before);
        EXPECT_EQ(canvas.steps(), 0u);
        EXPECT_FALSE(canvas.editor.isInteracting());
        EXPECT_FALSE(canvas.view.canvas().state().hasDrag());
        EXPECT_TRUE(canvas.view.canvas().state().guides.empty());
        EXPECT_FALSE(canvas.view.canvas().state().measurement);
        EXPECT_FALSE(canvas.view.canvas().state().textRegion);
        EXPECT_EQ(canvas.view.canvas().tool(), c.tool); // the first Escape ends the gesture only
    }
}

TEST(CanvasGestures, AnOpenContinuousChangeBecomesItsOwnStepBeforeADrag)
{
    PointerCanvas canvas(
        onePanel({Annotation::make(test::uuid(10), AnnotationKind::rectangle, {{20, 20}, {60, 50}}),
                  Annotation::make(test::uuid(11), AnnotationKind::rectangle, {{120, 20}, {160, 50}})}));
    // A change that keeps the interaction open, as a wheel gesture does until its timer ends it.
    canvas.editor.beginInteraction([] { return u"Cambia misura"_s; });
    canvas.editor.updateInteraction([](DocumentModel& doc) {
        updateAnnotation(doc, test::uuid(10), [](Annotation& a) { a.style.lineWidth = 9; });
    });
    // Pressing on the second rectangle first closes the open change as a step of its own, then
    // records the move: two steps in all.
    canvas.drag({120, 35}, {130, 45});
    EXPECT_EQ(canvas.steps(), 2u);
    EXPECT_EQ(canvas.lastStep(), u"Sposta rettangolo"_s);
    EXPECT_EQ(annotation(canvas.editor.model(), test::uuid(10))->style.lineWidth, 9);
    EXPECT_EQ(canvas.shape(test::uuid(11)).points, (std::vector<Point>{{130, 30}, {170, 60}}));
    // The undo takes back only the move; the line width from the earlier step stays.
    canvas.editor.undo();
    EXPECT_EQ(annotation(canvas.editor.model(), test::uuid(10))->style.lineWidth, 9);
    EXPECT_EQ(canvas.shape(test::uuid(11)).points, (std::vector<Point>{{120, 20}, {160, 50}}));
}

TEST(CanvasGestures, PanelToolsOutsideEveryPanelBeep)
{
    for (const Tool tool : {Tool::cutStrip, Tool::pixelate, Tool::lens}) {
        SCOPED_TRACE(rawValue(tool).toStdString());
        PointerCanvas canvas(onePanel());
        int beeps = 0;
        // Counts the beeps while it lives, in place of the real sound.
        const Beeper::Override counting([&] { ++beeps; });
        canvas.view.canvas().setTool(tool);
        // The drag runs from x = -15 to -5, left of the panel at x = 0, so the tool has no panel
        // to work on.
        canvas.drag({-15, 40}, {-5, 90});
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(canvas.steps(), 0u);
    }

    PointerCanvas canvas(onePanel());
    canvas.view.canvas().setTool(Tool::cutStrip);
    // Inside the panel the same tool records its step.
    canvas.drag({40, 50}, {40, 90});
    EXPECT_EQ(canvas.steps(), 1u);
    EXPECT_EQ(canvas.lastStep(), u"Taglia una striscia"_s);
}

TEST(CanvasGestures, LensesShortMeasurementsAndDoubleClicksOnText)
{
    {
        SCOPED_TRACE("a lens drawn 3 wide becomes 8 wide about its centre");
        PointerCanvas canvas(onePanel());
        canvas.view.canvas().setTool(Tool::lens);
        // A source 3 points wide becomes 8 wide about its centre at x = 101.5, so it starts at
        // 97.5; the height of 20 stays as drawn.
        canvas.drag({100, 40}, {103, 60});
        const std::optional<LensGeometry> lens = canvas.shape(*canvas.view.canvas().state().selection.begin()).lens();
        ASSERT_TRUE(lens);
        EXPECT_EQ(lens->sourceRect, Rect(97.5, 40, 8, 20));
    }
    {
        SCOPED_TRACE("a highlighter over a light picture is drawn at 0.7");
        PointerCanvas canvas(onePanel());
        canvas.view.canvas().setTool(Tool::highlighter);
        canvas.drag({40, 40}, {120, 40});
        EXPECT_EQ(canvas.shape(*canvas.view.canvas().state().selection.begin()).style.opacity, 0.7);
    }
    {
        SCOPED_TRACE("measurements under 2 screen points go at the release");
        PointerCanvas canvas(onePanel());
        canvas.view.canvas().setTool(Tool::ruler);
        // A diagonal of half a point each way is about 0.71 canvas points, about 1.41 screen
        // points at zoom 2, so it is dropped. The 1-point drag below is 2 screen points, and its
        // measurement stays.
        canvas.drag({40, 40}, {40.5, 40.5});
        EXPECT_FALSE(canvas.view.canvas().state().measurement);
        canvas.drag({40, 40}, {41, 40});
        EXPECT_EQ(canvas.view.canvas().state().measurement, (Measurement{{40, 40}, {41, 40}}));
    }
    {
        SCOPED_TRACE("a double click on text opens it rather than grabbing it");
        PointerCanvas canvas(
            onePanel({Annotation::make(test::uuid(10), AnnotationKind::text, {{40, 40}}, u"Testo"_s)}));
        const std::optional<Point> grab = grabPoint(canvas.editor.model(), test::uuid(10));
        ASSERT_TRUE(grab);
        canvas.click(*grab);
        EXPECT_EQ(canvas.view.canvas().state().selection, std::set<QUuid>{test::uuid(10)});
        // The third argument sets the timing of the press: 100 counts as the quick second press of
        // a double click, and 1000, below, as slow.
        canvas.press(*grab, {}, 100);
        EXPECT_FALSE(canvas.view.canvas().state().hasDrag());
        EXPECT_TRUE(canvas.view.canvas().session<TextSession>());
        canvas.release(*grab);
        canvas.press(*grab, {}, 1000); // a press ends the typing and does nothing else
        EXPECT_FALSE(canvas.view.canvas().session<TextSession>());
        EXPECT_FALSE(canvas.view.canvas().state().hasDrag());
        canvas.release(*grab);
        canvas.press(*grab, {}, 1000); // slow: a single click again
        EXPECT_TRUE(canvas.view.canvas().state().hasDrag());
        canvas.release(*grab);
    }
    {
        SCOPED_TRACE("the window system's double click, its second press a double-click event, opens it too");
        PointerCanvas canvas(
            onePanel({Annotation::make(test::uuid(10), AnnotationKind::text, {{40, 40}}, u"Testo"_s)}));
        const std::optional<Point> grab = grabPoint(canvas.editor.model(), test::uuid(10));
        ASSERT_TRUE(grab);
        canvas.click(*grab);
        // This time the second press reaches the view as a double-click event from the window
        // system rather than as a plain press, and the text session must still open.
        canvas.send(QEvent::MouseButtonDblClick, *grab, Qt::LeftButton, {}, 100);
        EXPECT_TRUE(canvas.view.canvas().session<TextSession>());
    }
}

TEST(CanvasGestures, TheColourPickerCopiesTheColourUnderThePointer)
{
    PointerCanvas canvas(onePanel());
    std::optional<RGBAColor> told;
    canvas.owner.onHoverColor = [&](std::optional<RGBAColor> color) { told = color; };
    canvas.view.canvas().setTool(Tool::colorPicker);
    // The picked colour is the panel's flat fill, reported through the hover hook and copied as
    // hex text. Neither of these is a change to the document.
    canvas.click({50, 50});
    ASSERT_TRUE(told);
    EXPECT_EQ(told->hexString(), u"#F0F0EB"_s);
    EXPECT_EQ(QApplication::clipboard()->text(), u"#F0F0EB"_s);
    EXPECT_EQ(canvas.steps(), 0u);

    int beeps = 0;
    const Beeper::Override counting([&] { ++beeps; });
    // Off the document the hook is told there is no colour, the picker beeps and the clipboard
    // keeps the last colour.
    canvas.click({-60, -60}); // off the document: no colour there
    EXPECT_FALSE(told);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(QApplication::clipboard()->text(), u"#F0F0EB"_s);
}

TEST(CanvasGestures, ADragRepaintsWhereTheShapeWasAndIsOnly)
{
    PointerCanvas canvas(onePanel({Annotation::make(test::uuid(10), AnnotationKind::rectangle, {{20, 20}, {60, 50}})}));
    const Rect before = canvas.shape(test::uuid(10)).bounds();
    canvas.press({20, 35});
    // Made after the press, so only the paints caused by the move are recorded.
    const PaintRecorder recorder(canvas.view.viewport());
    canvas.moveTo({30, 40});
    const Rect after = canvas.shape(test::uuid(10)).bounds();
    // The old and the new bounds, mapped to viewport pixels and rounded outwards, must both lie
    // inside what was painted.
    for (const Rect& r : {before, after}) {
        const QRect shown =
            QRectF(canvas.view.toViewport(r.origin), canvas.view.toViewport({r.maxX(), r.maxY()})).toAlignedRect();
        EXPECT_TRUE(recorder.painted.contains(shown));
    }
    const QRect all = recorder.painted.boundingRect();
    // Everything painted must fit in a box smaller than a tenth of the viewport's area, so the
    // move cannot have repainted the whole view.
    EXPECT_LT(all.width() * all.height(), canvas.view.viewport()->width() * canvas.view.viewport()->height() / 10);
    canvas.release({30, 40});
}

TEST(CanvasGestures, ADragPastTheViewportScrollsAndTheShapeFollows)
{
    PointerCanvas canvas(onePanel({Annotation::make(test::uuid(10), AnnotationKind::rectangle, {{20, 20}, {60, 50}})}),
                         {260, 220});
    // The view, only 260 x 220, is scrolled to the document's padded top-left corner.
    canvas.view.scrollVisibleOriginTo({-24, -24});
    canvas.press({20, 35});
    const QWidget* viewport = canvas.view.viewport();
    // 20 pixels past the right edge of the viewport, halfway down.
    const QPointF outside(viewport->width() + 20, viewport->height() / 2.0);
    canvas.moveToViewport(outside);
    const Point visibleBefore = canvas.view.visibleRect().origin;
    // The view must scroll on its own, more than 20 points to the right, while the pointer stays
    // still outside it.
    ASSERT_TRUE(test::waitUntil([&] { return canvas.view.visibleRect().origin.x > visibleBefore.x + 20; }));
    // The outside point is mapped to the canvas after the scroll, so the release lands further
    // right than the point where the pointer left the view.
    canvas.send(QEvent::MouseButtonRelease, canvas.view.toCanvas(outside), Qt::NoButton, {});
    // The shape's left edge went where the pointer was let go.
    EXPECT_NEAR(canvas.shape(test::uuid(10)).points[0].x, canvas.view.toCanvas(outside).x, 1e-6);
    EXPECT_EQ(canvas.steps(), 1u);
}

// The pointer opens the in-place text session, the keys fill and end it, and a style
// change while typing reaches the text: one step in all.
TEST(CanvasGestures, AClickWithTheTextToolTypesAStyledTextAsOneStep)
{
    PointerCanvas canvas(onePanel());
    canvas.view.canvas().setTool(Tool::text);
    // A click with the text tool opens the in-place editor and adds nothing yet.
    canvas.click({60, 80});
    ASSERT_TRUE(canvas.view.textEditor());
    QTest::keyClicks(canvas.view.textEditor(), u"Ciao"_s);
    // A style change made while the session is open goes into the text being typed, not into a
    // step of its own.
    canvas.view.canvas().styleEditing().changeStyle(u"Cambia misura"_s, false,
                                                    [](Style& style) { style.fontSize = 30; });
    // Return ends the session; the events after it let the editor hand the finished text back to
    // the document.
    QTest::keyClick(canvas.view.textEditor(), Qt::Key_Return);
    test::processEventsFor(10ms);

    EXPECT_FALSE(canvas.view.canvas().session<TextSession>());
    EXPECT_EQ(canvas.steps(), 1u);
    EXPECT_EQ(canvas.lastStep(), u"Scrivi testo"_s);
    ASSERT_EQ(canvas.view.canvas().state().selection.size(), 1u);
    const std::optional<Annotation> typed =
        annotation(canvas.editor.model(), *canvas.view.canvas().state().selection.begin());
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->kind, AnnotationKind::text);
    EXPECT_EQ(typed->text, u"Ciao"_s);
    EXPECT_EQ(typed->style.fontSize, 30);
}
