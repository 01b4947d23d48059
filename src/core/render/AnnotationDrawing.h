#pragma once
// Drawing of one annotation shape, already in canvas form, onto a painter whose world
// transform maps canvas points to the device. Every function leaves the painter's state
// as it found it.
//
// How each kind is drawn is its row in AnnotationDrawing.cpp: its own drawing, how the
// renderer draws it among its panel's drawing, and the filter of a kind that works on
// the image under it. The rows follow AnnotationKind one for one, in order, checked when
// compiling; every field of a row is required.

#include "core/render/Filters.h"
#include "core/shapes/CanvasShape.h"

#include <QPainter>
#include <QString>

#include <cstdint>
#include <optional>

namespace vorlix::Renderer {

// How the renderer draws a kind that belongs to a panel. A document's own annotations
// (never panel filters) are all drawn as shapes.
enum class PanelDrawing : std::uint8_t {
    shape,       // by the kind's `draw`, clipped to its crop
    highlighter, // by the kind's `draw`, blended by how dark the image under it is
    filter,      // the panel's image under it through the kind's `filter`
    spotlight,   // dims its panel around it, before the panel's other annotations
    lens,        // magnifies the panel under its source, whatever the crop
};

struct KindDrawing {
    AnnotationKind kind;
    // The kind's own drawing without effects, on a painter whose state may be changed
    // freely. `number` is the value a number badge shows.
    void (*draw)(QPainter& painter, const CanvasShape& shape, std::optional<long long> number);
    PanelDrawing inPanel;
    // What PanelDrawing::filter does to the image under it (null for the other ways).
    Filters::FilterRequest (*filter)(const Style& style, double pointsPerPixel);
};

const KindDrawing& kindDrawing(AnnotationKind kind);

// The filter of the image under an annotation of the kind; nothing for kinds without one.
std::optional<Filters::FilterRequest> filterRequest(AnnotationKind kind, const Style& style, double pointsPerPixel);

// Draws the shape with its effects (measure, outline halo, chalk, opacity layer).
// `number` is the value a number badge shows (nothing shows 1); `highlighterBlend` is
// how a highlighter stroke combines with what is under it (multiply, or normal on
// dark backgrounds).
void draw(QPainter& painter, const CanvasShape& shape, std::optional<long long> number = std::nullopt,
          QPainter::CompositionMode highlighterBlend = QPainter::CompositionMode_Multiply);
// A callout's bubble without its text (the canvas previews it while placing one).
void drawCalloutBubble(QPainter& painter, const CanvasShape& shape);
void drawStamp(QPainter& painter, const QString& text, Point center, double size);
void drawCursorShape(QPainter& painter, const Style& style, Point tip);

} // namespace vorlix::Renderer
