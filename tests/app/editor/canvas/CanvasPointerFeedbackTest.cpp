#include "CanvasFixture.h"

#include "app/editor/canvas/EyedropperCursor.h"
#include "core/document/DocumentAnnotations.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vorlix;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

void moveTo(CanvasView& view, Point canvasPoint)
{
    const QPointF at = view.toViewport(canvasPoint);
    QMouseEvent event(QEvent::MouseMove, at, view.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
}

void rightClick(CanvasView& view, Point canvasPoint)
{
    const QPointF at = view.toViewport(canvasPoint);
    QMouseEvent event(QEvent::MouseButtonPress, at, view.viewport()->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
}

void wheel(CanvasView& view, QPointF at, QPoint angleDelta, QPoint pixelDelta, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent event(at, view.viewport()->mapToGlobal(at), pixelDelta, angleDelta, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &event);
}

bool near(const RGBAColor& c, const QColor& q)
{
    const double e = 1.5 / 255;
    return std::abs(c.red - q.redF()) < e && std::abs(c.green - q.greenF()) < e && std::abs(c.blue - q.blueF()) < e;
}

// Places on the fixture's document.
const Point inPanel{60, 150};
const Point alsoInPanel{80, 170};
const Point rightInPanel{230, 150};
const Point outsidePanels{-15, 100}; // in the padding
const Point onText{205, 28};
const Point onArrow{60, 20};

TEST(CanvasPointerFeedback, AfterAReleaseTheCursorTellsAtOnceWhatAClickThereWouldDo)
{
    test::CanvasFixture canvas;
    CanvasView& view = canvas.view;
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    const auto releaseAt = [&](Point from, Point to) {
        canvas.press(from);
        canvas.moveTo(from + (to - from) * 0.5);
        canvas.moveTo(to);
        QCursor::setPos(view.viewport()->mapToGlobal(view.toViewport(to).toPoint()));
        canvas.release(to);
    };

    struct Case {
        Tool tool;
        Point from, to;
    };
    const Case cases[] = {
        {Tool::rectangle, {40, 120}, {100, 160}}, // drawn: its corner handle is under the pointer
        {Tool::select, {70, 120}, {75, 140}},     // its top edge moved: the edge's handle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.tool).toStdString());
        view.setTool(c.tool);
        releaseAt(c.from, c.to);
        const Qt::CursorShape shown = view.viewport()->cursor().shape();
        EXPECT_EQ(shown, view.cursorAt(c.to).shape());
        EXPECT_NE(shown, Qt::ArrowCursor);
        EXPECT_NE(shown, Qt::ClosedHandCursor);
    }
}

} // namespace
