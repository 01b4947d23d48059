// The colour and width of a shape changed on a real desktop, as a person changes them:
// from a swatch of the property column, from the colour ring a right click opens, and
// with the column's slider by keys and by a drag. Each change is one undo step.

#include "app/editor/canvas/CanvasView.h"
#include "app/editor/inspectors/ColumnButton.h"
#include "app/editor/inspectors/PropertyBar.h"
#include "app/editor/inspectors/PropertyColumn.h"
#include "app/editor/inspectors/RadialColorMenu.h"
#include "app/editor/inspectors/SwatchButton.h"
#include "app/editor/window/EditorToolbar.h"
#include "app/editor/window/EditorWindow.h"
#include "app/editor/window/ToolButton.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Settings.h"
#include "app/support/StyleSettings.h"
#include "core/document/DocumentAnnotations.h"
#include "support/EventLoopWaits.h"
#include "support/ImageFixtures.h"
#include "support/OutsidePictures.h"
#include "support/RecordingEditorHost.h"
#include "support/desktop/DesktopTools.h"

#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

// The fixture keeps settings in an in-memory defaults store and gives a RecordingEditorHost to the
// window, and the test reads the radial menu back from that host. openWindow puts an 800×600
// light-grey picture into a new document and shows the EditorWindow, then waits until the window
// is active and exposed, because until then real pointer and key events may not reach it. The test
// then acts through the desktop: xdotool scripts for drags, movePointer and click for clicks,
// sendKeys for keys. After each action it polls the document with waitUntil, since the events
// arrive asynchronously. onScreen, shape and history turn picture coordinates into screen points
// and read the one drawn arrow and its undo history.
struct ColumnOnDesktop : testing::Test {
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    RecordingEditorHost host{settings};

    std::unique_ptr<EditorWindow> openWindow()
    {
        QImage picture(800, 600, QImage::Format_RGB32);
        picture.fill(QColor(230, 230, 230));
        auto document = std::make_unique<ProjectDocument>(settings);
        document->addImage(test::admitted(pngOf(picture)), "png", 1.0, "Aggiungi immagine");
        auto window = std::make_unique<EditorWindow>(std::move(document), settings, host);
        window->show();
        // EXPECT rather than ASSERT because ASSERT_* returns from the function, which gtest allows
        // only in functions returning void; a window that never shows still fails the test here.
        EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow() && window->windowHandle()->isExposed(); }));
        return window;
    }

    static QPoint onScreen(EditorWindow& window, double x, double y)
    {
        // x and y are offsets from the canvas origin, so onScreen(w, 300, 200) is 300 right and
        // 200 down of it, mapped through the viewport's zoom and scroll and then to global
        // coordinates for the desktop tools.
        const Point origin = canvasBounds(window.document().model()).origin;
        return window.canvas().viewport()->mapToGlobal(window.canvas().toViewport(origin + Point{x, y})).toPoint();
    }
    static QPoint centreOf(const QWidget& widget) { return widget.mapToGlobal(widget.rect().center()); }
    static QStringList at(QPoint p) { return {QString::number(p.x()), QString::number(p.y())}; }
    // Buttons use xdotool numbering: 1 is left, 3 is right. If the move fails, && skips the click
    // and false comes back.
    static bool clickAt(QPoint p, int button = 1) { return movePointer(p.x(), p.y()) && click(button); }

    // Indexes the first annotation of the first panel unchecked, so it may only be called once the
    // wait after the draw has seen an annotation there.
    static const Annotation& shape(EditorWindow& window) { return window.document().model().panels[0].annotations[0]; }
    static const DocumentHistory& history(EditorWindow& window) { return window.document().editor().history(); }
    // Undoes the last step, which must be named `name`, with the keys, until `undone`.
    static bool undoStep(EditorWindow& window, const QString& name, const std::function<bool()>& undone)
    {
        // A wrong name is recorded but the undo still goes ahead, so the later steps are still
        // checked.
        EXPECT_EQ(history(window).undoActionName(), name);
        // The keys go to the focused widget, which is why the canvas is given focus before the
        // first undo.
        return sendKeys("ctrl+z") && waitUntil(undone);
    }
};

TEST_F(ColumnOnDesktop, ColourAndWidthChangeFromTheColumnAndTheRingAndUndoStepByStep)
{
    const std::unique_ptr<EditorWindow> window = openWindow();
    EditorWindow& w = *window;
    PropertyColumn& column = w.column();

    const ToolButton* arrowTool = w.toolbar().toolButton(Tool::arrow);
    ASSERT_TRUE(clickAt(centreOf(*arrowTool)));
    ASSERT_TRUE(waitUntil([&] { return w.canvas().canvas().tool() == Tool::arrow; }));
    // Presses at x 100 and releases at x 500 along y 300, with a move in between so the tool sees
    // a drag and not a click, which should give one horizontal arrow.
    const QStringList drawn = QStringList{"mousemove"} + at(onScreen(w, 100, 300)) +
                              QStringList{"mousedown", "1", "mousemove"} + at(onScreen(w, 300, 300)) +
                              QStringList{"mousemove"} + at(onScreen(w, 500, 300)) + QStringList{"mouseup", "1"};
    // Exit code 0 only says xdotool ran; the waits that follow check that the document really got
    // the shape.
    ASSERT_EQ(runTool("xdotool", drawn).exitCode, 0);
    ASSERT_TRUE(waitUntil([&] { return !w.document().model().panels[0].annotations.empty(); }));
    // The column shows swatches and a width slider only for a styled selection, so the new shape
    // must be the whole selection.
    ASSERT_EQ(w.canvas().canvas().state().selection, std::set{shape(w).id}) << "a new shape is selected";
    const Style drawnStyle = shape(w).style;

    // A swatch of the column.
    ASSERT_TRUE(waitUntil([&] { return column.swatches().size() == 10 && column.swatches()[4]->isVisible(); }));
    const RGBAColor swatchColour = column.swatches()[4]->color();
    // If the swatch matched the drawn colour the click would change nothing, and the five undo
    // steps counted at the end would be one short.
    ASSERT_NE(swatchColour, drawnStyle.strokeColor);
    ASSERT_TRUE(clickAt(centreOf(*column.swatches()[4])));
    ASSERT_TRUE(waitUntil([&] { return shape(w).style.strokeColor == swatchColour; }));
    EXPECT_TRUE(column.swatches()[4]->isSelected());

    // The ring, under the pointer on the canvas.
    ASSERT_TRUE(clickAt(onScreen(w, 300, 200), 3));
    ASSERT_TRUE(waitUntil([this] {
        const RadialColorView* ring = host.radialMenu.ring();
        return ring && ring->isVisible() && ring->windowHandle()->isExposed();
    }));
    RadialColorView* ring = host.radialMenu.ring();
    // The ring should be centred under the right click, here within 3 pixels in Manhattan
    // distance.
    EXPECT_LT((ring->geometry().center() - onScreen(w, 300, 200)).manhattanLength(), 3);
    // dotCenter works in the ring's own 170-square coordinates. Dot 6 of 10 is 216° clockwise from
    // the top at radius 58, about (50.9, 131.9), before it is mapped to the screen.
    const QPoint dot = ring->mapToGlobal(RadialRing::dotCenter(6, 10).toPoint());
    ASSERT_TRUE(movePointer(dot.x(), dot.y()));
    // The move alone must set the hovered dot, before any click.
    EXPECT_TRUE(waitUntil([&] { return ring->hovered() == 6u; }));
    // Read before the click, because choosing closes and removes the ring.
    const RGBAColor ringColour = ring->colors()[6];
    ASSERT_TRUE(click());
    ASSERT_TRUE(waitUntil([&] { return shape(w).style.strokeColor == ringColour; }));
    EXPECT_TRUE(waitUntil([this] { return !host.radialMenu.ring(); }));

    // The slider by keys: a step each.
    QSlider& slider = *column.measureSlider();
    ASSERT_TRUE(slider.isVisible());
    EXPECT_EQ(column.measureLabel()->text(), u"Spessore"_s);
    // Focus is given directly, so no click on the slider moves its value before the keys do.
    slider.setFocus();
    ASSERT_TRUE(waitUntil([&] { return slider.hasFocus(); }));
    ASSERT_TRUE(sendKeys("Up"));
    // Each Up is one single step, which the test expects to raise the width by exactly 1.
    ASSERT_TRUE(waitUntil([&] { return shape(w).style.lineWidth == drawnStyle.lineWidth + 1; }));
    ASSERT_TRUE(sendKeys("Up"));
    ASSERT_TRUE(waitUntil([&] { return shape(w).style.lineWidth == drawnStyle.lineWidth + 2; }));
    // The new width is also stored as the arrow tool's default style.
    EXPECT_EQ(settings.get(setting::toolStyles).at(AnnotationKind::arrow).lineWidth, drawnStyle.lineWidth + 2);

    // The slider by a drag: one step however far it goes.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = Qt::Vertical;
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    // For a vertical slider Qt draws the minimum at the bottom unless the appearance is inverted,
    // hence the negation.
    option.upsideDown = !slider.invertedAppearance();
    const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
    const QPoint grip = slider.mapToGlobal(handle.center());
    // Holds the grip and moves it up by 10, 25 and 40 pixels. On this vertical slider, up raises
    // the value. The three moves must still make one undo step.
    const QStringList dragged = QStringList{"mousemove"} + at(grip) + QStringList{"mousedown", "1", "mousemove"} +
                                at(grip - QPoint(0, 10)) + QStringList{"mousemove"} + at(grip - QPoint(0, 25)) +
                                QStringList{"mousemove"} + at(grip - QPoint(0, 40)) + QStringList{"mouseup", "1"};
    const double beforeDrag = shape(w).style.lineWidth;
    ASSERT_EQ(runTool("xdotool", dragged).exitCode, 0);
    // Waits for the release and for a width more than 2 above the start, so the drag has gone
    // further than the two key steps did.
    ASSERT_TRUE(waitUntil([&] { return !slider.isSliderDown() && shape(w).style.lineWidth > beforeDrag + 2; }));
    const double afterDrag = shape(w).style.lineWidth;
    EXPECT_EQ(settings.get(setting::toolStyles).at(AnnotationKind::arrow).lineWidth, afterDrag);

    // Undo, step by step.
    w.canvas().setFocus();
    // The inner lambda copies expected, because a reference to the outer lambda's parameter would
    // dangle once width returns.
    const auto width = [&](double expected) { return [&w, expected] { return shape(w).style.lineWidth == expected; }; };
    // Five steps come off newest first: the drag, the two key steps, the ring colour, then the
    // swatch colour.
    EXPECT_TRUE(undoStep(w, u"Cambia spessore"_s, width(beforeDrag))) << "the whole drag";
    EXPECT_TRUE(undoStep(w, u"Cambia spessore"_s, width(drawnStyle.lineWidth + 1)));
    EXPECT_TRUE(undoStep(w, u"Cambia spessore"_s, width(drawnStyle.lineWidth)));
    EXPECT_TRUE(undoStep(w, u"Cambia colore"_s, [&] { return shape(w).style.strokeColor == swatchColour; }));
    EXPECT_TRUE(undoStep(w, u"Cambia colore"_s, [&] { return shape(w).style.strokeColor == drawnStyle.strokeColor; }));
    // The full style, not only colour and width, must be back to what was drawn.
    EXPECT_EQ(shape(w).style, drawnStyle);

    // "Opzioni" opens the bar in its popover and closes it again.
    w.canvas().canvas().setTool(Tool::select);
    w.canvas().canvas().setSelection({});
    ColumnButton& options = *column.optionsButton();
    ASSERT_TRUE(waitUntil([&] { return options.isEnabled(); })) << "the document's settings";
    // Clicks alternate the popover open, closed and open, leaving it open so that Escape can be
    // tested on it.
    for (const bool open : {true, false, true}) {
        ASSERT_TRUE(clickAt(centreOf(options)));
        EXPECT_TRUE(waitUntil([&] { return column.popover()->isVisible() == open; })) << open;
        QTest::qWait(200);
    }
    // The property bar shows inside the open popover.
    EXPECT_TRUE(column.propertyBar().isVisible());
    ASSERT_TRUE(sendKeys("Escape"));
    EXPECT_TRUE(waitUntil([&] { return !column.popover()->isVisible(); }));
}

} // namespace
