#pragma once
// What the canvas shows of the pointer while no button is held: the cursor that says what
// a click would do, the automatic ruler under it, and the colour under it. It keeps the
// sampler that answers the colours and the ruler's edges from rows of the document's
// picture, kept until the document changes.

#include "app/editor/canvas/CanvasState.h"
#include "core/imaging/PixelSampler.h"
#include "core/model/Geometry.h"
#include "core/model/Style.h"

#include <QCursor>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace vorlix {

class CanvasHost;
class CanvasSessions;
class DocumentEditor;
class ImageProviding;
class ImagesAtHand;

// The canvas as its pointer feedback sees it: the tool and marks it reads, and the two
// marks it sets. The canvas implements it.
class PointerFeedbackCanvas {
public:
    virtual const CanvasState& state() const = 0;
    // The automatic ruler under the pointer, none where it finds no edges or the tool is
    // not the ruler.
    virtual void setAutoRuler(std::optional<AutoRuler> ruler) = 0;
    // The colour under the pointer; the owner hears it.
    virtual void setHoveredColor(std::optional<RGBAColor> color) = 0;

protected:
    ~PointerFeedbackCanvas() = default;
};

class CanvasPointerFeedback {
public:
    // All of them outlive the feedback; `host` takes the cursor, `sessions` says which
    // session's cursor shows.
    CanvasPointerFeedback(const DocumentEditor& editor, const ImagesAtHand& images, CanvasHost& host,
                          const CanvasSessions& sessions, PointerFeedbackCanvas& canvas)
        : m_editor(editor), m_images(images), m_host(host), m_sessions(sessions), m_canvas(canvas)
    {
    }
    CanvasPointerFeedback(const CanvasPointerFeedback&) = delete;
    CanvasPointerFeedback& operator=(const CanvasPointerFeedback&) = delete;

    // The pointer moved with no button held.
    void hover(Point point);
    // The cursor that says what a click at the canvas point would do.
    QCursor cursorAt(Point point) const;
    // The colour drawn at a canvas point; nothing where nothing is drawn.
    std::optional<RGBAColor> colorAt(Point point);
    // The colour picker's click: the colour at the point becomes the hovered one, told
    // to the owner even when it stays the same.
    void pickColor(Point point);
    // The document changed: the sampler's picture is dropped, and an automatic ruler still
    // being measured is not shown.
    void documentChanged()
    {
        m_sampler.invalidate();
        ++m_rulerAsked;
    }

private:
    // The cursor of an edit gesture at a canvas point: a selected annotation's handle, or
    // a corner of the selected panel with the select tool.
    std::optional<QCursor> editCursorAt(Point point) const;
    // The automatic ruler at the point: at once when its runs are near, else measured on
    // the work pool and shown when it arrives, unless the pointer or the document moved on.
    void showAutoRuler(Point point);
    void measureElsewhere(Point point, std::shared_ptr<const ImageProviding> images);
    void autoRulerMeasured(std::uint64_t asked, Point point, std::optional<Rect> edges);

    const DocumentEditor& m_editor;
    const ImagesAtHand& m_images;
    CanvasHost& m_host;
    const CanvasSessions& m_sessions;
    PointerFeedbackCanvas& m_canvas;
    PixelSampler m_sampler;
    // Counts the rulers asked for, so that one measured elsewhere shows only if it is the last.
    std::uint64_t m_rulerAsked = 0;
    // Whether a ruler is measured elsewhere now, and the one asked for after it (its point
    // and count).
    bool m_rulerMeasuring = false;
    std::optional<std::pair<Point, std::uint64_t>> m_rulerNext;
    // What a measurement elsewhere finds its way back by; gone with the feedback.
    std::shared_ptr<CanvasPointerFeedback*> m_self = std::make_shared<CanvasPointerFeedback*>(this);
};

} // namespace vorlix
