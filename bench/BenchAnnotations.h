#pragma once
// The annotations of the benchmarks' documents, as a typical annotated screenshot holds
// them: bent arrows, outlined shapes, texts and callouts, highlighter strokes, badges.
// Ids are numbered, so a document is the same on every run.

#include "core/model/Annotation.h"
#include "core/model/DocumentModel.h"
#include "core/model/EnumerationTable.h"

#include "support/ModelBuilders.h"

#include <QString>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace vorlix::bench {

// The document's n-th annotation.
inline Annotation annotation(int n, AnnotationKind kind, std::vector<Point> points, QString text = {})
{
    return Annotation::make(test::uuid(1000 + n), kind, std::move(points), std::move(text));
}

// An annotation as the mixes below place it, drawn on a road the renderer takes often.
enum class Sample : std::uint8_t {
    bentArrow,
    outlinedRectangle,
    text,
    callout,
    chalkEllipse,
    highlighterStroke,
    numberBadge,
    outlinedBentArrow,
    measuredLine,
};

// The document's n-th annotation: `sample` placed at (x, y).
inline Annotation sampleAnnotation(int n, Sample sample, double x, double y)
{
    switch (sample) {
    case Sample::bentArrow:
        return annotation(n, AnnotationKind::arrow, {{x, y}, {x + 420, y + 300}, {x + 120, y + 260}});
    case Sample::outlinedRectangle: {
        Annotation r = annotation(n, AnnotationKind::rectangle, {{x, y}, {x + 480, y + 320}});
        r.style.shapeOutline = true;
        return r;
    }
    case Sample::text:
        return annotation(n, AnnotationKind::text, {{x, y}}, QStringLiteral("Fare clic qui\npoi su Salva"));
    case Sample::callout:
        return annotation(n, AnnotationKind::callout, {{x, y}, {x + 240, y + 400}, {x + 440, y + 180}},
                          QStringLiteral("Una nota sul passaggio"));
    case Sample::chalkEllipse: {
        Annotation e = annotation(n, AnnotationKind::ellipse, {{x, y}, {x + 400, y + 280}});
        e.style.chalk = true;
        return e;
    }
    case Sample::highlighterStroke:
        return annotation(n, AnnotationKind::highlighter, {{x, y + 80}, {x + 480, y + 80}});
    case Sample::numberBadge:
        return annotation(n, AnnotationKind::number, {{x + 40, y + 40}});
    case Sample::outlinedBentArrow: {
        Annotation arrow = annotation(n, AnnotationKind::arrow, {{x, y}, {x + 400, y + 100}, {x + 200, y - 120}});
        arrow.style.shapeOutline = true;
        return arrow;
    }
    case Sample::measuredLine: {
        Annotation line = annotation(n, AnnotationKind::line, {{x, y}, {x + 500, y + 200}});
        line.style.showsMeasure = true;
        return line;
    }
    }
    return annotation(n, AnnotationKind::arrow, {});
}

// The canvas benchmarks' mix, taken in turn across a grid.
inline constexpr std::array canvasMix = {Sample::bentArrow, Sample::outlinedRectangle, Sample::text,
                                         Sample::callout,   Sample::highlighterStroke, Sample::numberBadge};
// The renderer's mix: every sample in declaration order, for the less common roads too.
inline constexpr std::array everySample = allEnumerators<Sample>();

// The frame of a typical canvas: padding, shadowed rounded panels on a dark background.
inline void withCanvasLook(DocumentModel& document)
{
    document.padding = 24;
    document.panelShadow = true;
    document.panelCornerRadius = 10;
    document.background = ColorBackground{RGBAColor::hex("#20242A")};
}

} // namespace vorlix::bench
