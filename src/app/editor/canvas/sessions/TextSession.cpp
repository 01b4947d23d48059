/*
 * Text typing is run as a session, either started fresh by newText or copied from an annotation by
 * editing. While typing, the session's fields feed shape() for the canvas and textBox() for where
 * the editor lies. At the end, commit turns the session into at most one document edit.
 * m_annotationID tells the two cases apart, and m_originalText lets an untouched edit commit
 * nothing.
 */
#include "app/editor/canvas/sessions/TextSession.h"

#include "core/document/DocumentAnnotations.h"
#include "core/shapes/KindBehaviour.h"
#include "core/shapes/TextLayout.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vorlix {

TextSession TextSession::newText(Point at, AnnotationKind kind, std::optional<Point> tail, const Style& style)
{
    // The height of one line of `style` with no width limit, so `at` can fall on the first line's
    // middle: a 20-point line at y 100 gives an origin y of 90.
    const double lineHeight = TextLayout::size(u"M"_s, style, std::nullopt).height;
    TextSession session;
    session.m_kind = kind;
    // The box's inner margin lies left of the point, so the text itself starts there.
    session.m_origin = {at.x - TextLayout::padding(style), at.y - lineHeight / 2};
    session.m_tail = tail;
    session.m_style = style;
    return session;
}

std::optional<TextSession> TextSession::editing(const DocumentModel& model, const QUuid& id)
{
    const std::optional<Annotation> edited = annotation(model, id);
    const std::optional<CanvasShape> shape = canvasShape(model, id);
    // The first point becomes the origin, so a shape without points, or a missing annotation or
    // shape, gives no session.
    if (!edited || !shape || shape->points.empty())
        return std::nullopt;
    if (!isTextual(edited->kind))
        return std::nullopt;
    const std::vector<Point>& points = shape->points;
    TextSession session;
    session.m_annotationID = id;
    session.m_kind = edited->kind;
    session.m_origin = points[0];
    // Points are read as origin, tail, corner, the same order shape() writes them in.
    session.m_tail = points.size() >= 2 ? std::optional(points[1]) : std::nullopt;
    session.m_corner = points.size() >= 3 ? std::optional(points[2]) : std::nullopt;
    // Only a shape with a callout frame wraps its lines.
    session.m_wraps = shape->hasCalloutFrame();
    session.m_style = edited->style;
    // Kept so commit can tell whether the text was changed.
    session.m_originalText = edited->text;
    session.m_text = edited->text;
    return session;
}

CanvasShape TextSession::shape() const
{
    CanvasShape shape;
    shape.kind = m_kind;
    shape.points = {m_origin};
    if (m_tail) {
        shape.points.push_back(*m_tail);
        // A corner is written only after a tail, so the point order that editing reads back holds.
        if (m_corner)
            shape.points.push_back(*m_corner);
    }
    shape.text = m_text;
    // A callout's bubble is measured from its text: while none is typed, it keeps a line.
    if (kindBehaviour(shape.kind).points == PointLayout::callout && shape.text.isEmpty())
        shape.text = u" "_s;
    shape.style = m_style;
    return shape;
}

Rect TextSession::textBox() const
{
    const CanvasShape typed = shape();
    if (typed.hasCalloutFrame()) {
        const Rect frame = typed.textFrame();
        const Size measured = TextLayout::size(m_text, m_style, frame.width());
        // The measured text is centred in the frame: a frame 100 high with text 40 high starts 30
        // below its top; text 120 high gives max(-10, 0), so it starts at the top.
        return Rect(frame.minX(), frame.minY() + std::max((frame.height() - measured.height) / 2, 0.0), frame.width(),
                    measured.height);
    }
    const Size measured = TextLayout::size(m_text, m_style, std::nullopt);
    // The renderer lays a growing box's lines one point wider than measured; the same
    // width keeps a centred or right-aligned caret on its text.
    return Rect(m_origin, Size{measured.width + 1, measured.height});
}

std::optional<QUuid> TextSession::commit(DocumentEditor& editor) const
{
    const bool blank = m_text.trimmed().isEmpty();
    if (!m_annotationID) {
        if (blank)
            return std::nullopt;
        // newText never sets a corner, so a new annotation gets the origin and, for a callout, its
        // tail.
        CanvasShape typed = shape();
        typed.points = {m_origin};
        if (m_tail)
            typed.points.push_back(*m_tail);
        typed.text = m_text;
        const QUuid id = QUuid::createUuid();
        // The undo step's name joins "Scrivi " with the kind's display name.
        editor.perform(u"Scrivi "_s + displayName(m_kind), [&](DocumentModel& doc) { insert(doc, typed, id); });
        return id;
    }
    const QUuid id = *m_annotationID;
    if (blank) {
        // An edited annotation typed blank is removed rather than kept empty.
        editor.perform(u"Elimina testo"_s, [&](DocumentModel& doc) { removeAnnotations(doc, {id}); });
        return std::nullopt;
    }
    const std::optional<Annotation> current = annotation(editor.model(), id);
    // With the annotation gone, `current` is empty and nothing is performed below, whatever was
    // typed.
    const bool unchanged = m_text == m_originalText && (!current || current->style == m_style);
    if (current && !unchanged) {
        editor.perform(u"Modifica testo"_s, [&](DocumentModel& doc) {
            updateAnnotation(doc, id, [&](Annotation& a) {
                a.text = m_text;
                a.style = m_style;
            });
        });
    }
    // Only a newly inserted annotation's id is returned.
    return std::nullopt;
}

} // namespace vorlix
