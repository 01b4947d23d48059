#pragma once
// What a canvas asks of its surroundings. The host shows the canvas: it redraws, sets the
// pointer's cursor, refits the frame, holds the focus and the widgets that take typing and
// show a recognition result, and gives the program's clipboard. The owner is the window the canvas works for: it hears that
// the state changed and opens the colour menu. Positions and areas are canvas points.

#include "core/model/Geometry.h"
#include "core/model/Style.h"

#include <QCursor>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vorlix {

namespace TextRecognition {
struct Result;
}
namespace Pasteboard {
class Clipboard;
}

class CanvasHost {
public:
    virtual ~CanvasHost() = default;

    // Screen points per canvas point; tolerances are screen points divided by it.
    virtual double magnification() const = 0;
    // The program's clipboard, which the canvas copies to and pastes from.
    virtual Pasteboard::Clipboard& clipboard() const = 0;
    // The part of the canvas the host shows.
    virtual Rect visibleRect() const = 0;
    // Whether the canvas is on screen.
    virtual bool isShown() const = 0;
    // The pointer's canvas point while the canvas is on screen.
    virtual std::optional<Point> pointerPosition() const = 0;
    // The window copy notices appear over; none when there is no window.
    virtual QWidget* noticeWindow() const = 0;

    virtual void redrawAll() = 0;
    // `area` and `pixelMargin` screen pixels around it.
    virtual void redraw(const Rect& area, int pixelMargin) = 0;
    // What the crop's overlay changes when its rectangle moves from `before` to `after`.
    virtual void redrawCrop(const Rect& before, const Rect& after) = 0;

    // The cursor shown until the pointer moves; none lets the host choose.
    virtual void setCursor(const std::optional<QCursor>& cursor) = 0;
    // The cursor for where the pointer rests now.
    virtual void refreshCursor() = 0;
    virtual void takeFocus(Qt::FocusReason reason) = 0;
    // The frame is fitted to what the canvas shows now.
    virtual void refitFrame() = 0;

    // Typing of the text session: the editing widget opens with `text` (all of it selected
    // with `selectAll`), follows a change of the session's style, and closes, giving back
    // what was typed (nothing when no widget was open).
    virtual void openTextEditor(const QString& text, bool selectAll) = 0;
    virtual void textSessionChanged() = 0;
    virtual std::optional<QString> closeTextEditor() = 0;

    // The recognition region changed; a result shown for another region goes.
    virtual void textRegionChanged(const std::optional<Rect>& region) = 0;
    virtual void showTextResult(const TextRecognition::Result& result, const Rect& region) = 0;
};

class CanvasOwner {
public:
    virtual ~CanvasOwner() = default;

    // Something the window, toolbar or property bar shows may have changed.
    virtual void canvasStateChanged() = 0;
    // The colour under the pointer changed; nothing where nothing is drawn.
    virtual void hoveredColorChanged(std::optional<RGBAColor> color) = 0;
    // Opens the colour menu at a screen position showing the current colour; `choose`
    // takes the colour picked (and may be called after the canvas is gone). False when the
    // owner has no colour menu.
    virtual bool showColorMenu(QPoint globalPosition, RGBAColor current, std::function<void(RGBAColor)> choose) = 0;
};

} // namespace vorlix
