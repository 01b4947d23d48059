#pragma once
// Text being typed in place: a new text or callout (no `annotationID`), or an existing
// one's. The session holds what is typed and its style; the canvas draws its shape while
// typing, and the editing widget (TextSessionEditor) lies on its text box. Ending it
// commits the text as one undo step at most.
//
// Canvas points, y downwards. `origin` is the text box's top-left corner, the
// annotation's first point; a callout's `tail` is its tip and `corner` the far corner of
// a box of fixed width, whose lines wrap.

#include "core/model/DocumentEditor.h"
#include "core/model/Style.h"
#include "core/shapes/CanvasShape.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace vorlix {

class TextSession {
public:
    // A new text (kind text, no tail) or callout (kind callout, `tail` its tip) whose first
    // line is centred vertically on `at` and begins at its x.
    static TextSession newText(Point at, AnnotationKind kind, std::optional<Point> tail, const Style& style);
    // The text or callout `id` of the document; none when there is no such annotation.
    static std::optional<TextSession> editing(const DocumentModel& model, const QUuid& id);

    const std::optional<QUuid>& annotationID() const { return m_annotationID; }
    AnnotationKind kind() const { return m_kind; }
    Point origin() const { return m_origin; }
    const Style& style() const { return m_style; }
    // A box of fixed width: its lines break at the box's width.
    bool wraps() const { return m_wraps; }
    const QString& text() const { return m_text; }

    void setText(const QString& text) { m_text = text; }
    void setStyle(const Style& style) { m_style = style; }

    // The shape as the canvas draws it while typing; an empty callout shows its bubble.
    CanvasShape shape() const;
    // Where the renderer draws the text: a fixed-width callout's box is centred vertically
    // in its frame, never above its top.
    Rect textBox() const;

    // Ends the typing as one undo step at most: a new annotation ("Scrivi testo", "Scrivi
    // fumetto"; its id is returned), the annotation's new text and style ("Modifica
    // testo"), or its removal when the text is blank ("Elimina testo").
    std::optional<QUuid> commit(DocumentEditor& editor) const;

    bool operator==(const TextSession&) const = default;

private:
    TextSession() = default;

    std::optional<QUuid> m_annotationID;
    AnnotationKind m_kind = AnnotationKind::text;
    Point m_origin;
    std::optional<Point> m_tail;
    std::optional<Point> m_corner;
    bool m_wraps = false;
    Style m_style;
    QString m_originalText;
    QString m_text;
};

} // namespace vorlix
