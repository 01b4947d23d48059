// The in-place text session as a value: where a new text begins, what an edit starts
// from, and the one undo step (or none) that ending it makes; no widget.

#include "app/editor/canvas/sessions/TextSession.h"

#include "core/document/DocumentAnnotations.h"
#include "core/shapes/TextLayout.h"

#include "support/ModelBuilders.h"

#include <gtest/gtest.h>

using namespace vorlix;
using namespace Qt::StringLiterals;
using test::uuid;

namespace {

// Fixed ids under which withTexts inserts its text and callout, so the cases can name what they
// edit and find it again after a commit.
const QUuid textID = uuid(20);
const QUuid calloutID = uuid(21);

// A panel with a text and a callout of fixed width (three points).
DocumentModel withTexts()
{
    DocumentModel model;
    Panel panel;
    panel.id = uuid(1);
    panel.imageID = uuid(2);
    panel.pixelSize = {400, 300};
    model.panels = {panel};
    // The text has a single point, (40, 40), and starts with the text "Prova", which the edit
    // cases type over.
    insert(model, CanvasShape{AnnotationKind::text, {{40, 40}}, u"Prova"_s, Style::defaults(AnnotationKind::text)},
           textID);
    insert(model,
           CanvasShape{AnnotationKind::callout,
                       {{60, 140}, {20, 100}, {190, 170}},
                       u"Un fumetto"_s,
                       Style::defaults(AnnotationKind::callout)},
           calloutID);
    return model;
}

TEST(TextSession, ANewTextCentresItsFirstLineOnThePoint)
{
    const Style style = Style::defaults(AnnotationKind::text);
    const TextSession typing = TextSession::newText({100, 100}, AnnotationKind::text, std::nullopt, style);
    // One line's height is measured on a single glyph with no width limit, so for a point at (100,
    // 100) the expected origin is (100 − padding, 100 − height / 2).
    const double lineHeight = TextLayout::size(u"M"_s, style, std::nullopt).height;
    EXPECT_EQ(typing.origin(), (Point{100 - TextLayout::padding(style), 100 - lineHeight / 2}));
    EXPECT_FALSE(typing.annotationID());
    EXPECT_EQ(typing.shape().text, QString());
    // A callout is given its tail point; made new, it has no fixed width and so does not wrap.
    const TextSession callout = TextSession::newText({100, 100}, AnnotationKind::callout, Point{20, 200}, style);
    EXPECT_EQ(callout.shape().text, u" "_s) << "an empty callout still shows its bubble";
    EXPECT_FALSE(callout.wraps());
}

TEST(TextSession, AnEditStartsFromTheAnnotation)
{
    const DocumentModel model = withTexts();
    const std::optional<TextSession> callout = TextSession::editing(model, calloutID);
    ASSERT_TRUE(callout);
    EXPECT_EQ(callout->annotationID(), calloutID);
    EXPECT_EQ(callout->text(), u"Un fumetto"_s);
    EXPECT_EQ(callout->shape().points, canvasShape(model, calloutID)->points);
    EXPECT_TRUE(callout->wraps()) << "a callout of fixed width";
    // Wrapping is checked through the box the session edits in, which must be as wide as the
    // shape's own text frame.
    EXPECT_EQ(callout->textBox().width(), callout->shape().textFrame().width());
    // An id that names no annotation gives no session at all.
    EXPECT_FALSE(TextSession::editing(model, uuid(99)));

    DocumentModel withArrow = model;
    insert(withArrow, CanvasShape{AnnotationKind::arrow, {{0, 0}, {10, 10}}, {}, {}}, uuid(30));
    EXPECT_FALSE(TextSession::editing(withArrow, uuid(30))) << "only texts and callouts are typed into";
}

TEST(TextSession, EndingMakesOneStepAtMost)
{
    struct Case {
        const char* name;
        std::optional<QUuid> edited; // none: a new text, or a callout whose tail is at (50, 250)
        AnnotationKind kind;
        QString typed;
        QString step;                   // empty: none
        std::optional<QString> remains; // the annotation's text after; none when there is none
    };
    const Case cases[] = {
        {"a new text", std::nullopt, AnnotationKind::text, u"Ciao"_s, u"Scrivi testo"_s, u"Ciao"_s},
        {"a new callout", std::nullopt, AnnotationKind::callout, u"Ciao"_s, u"Scrivi fumetto"_s, u"Ciao"_s},
        {"a new blank text", std::nullopt, AnnotationKind::text, u"  \n"_s, {}, std::nullopt},
        {"an edit", textID, AnnotationKind::text, u"Prova 2"_s, u"Modifica testo"_s, u"Prova 2"_s},
        {"an edit that changes nothing", textID, AnnotationKind::text, u"Prova"_s, {}, u"Prova"_s},
        {"an edit to blank", textID, AnnotationKind::text, u""_s, u"Elimina testo"_s, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentEditor editor(withTexts());
        const std::optional<Point> tail =
            c.kind == AnnotationKind::callout ? std::optional(Point{50, 250}) : std::nullopt;
        // Every edited case names textID, which withTexts inserts, so dereferencing the result of
        // editing is valid here.
        TextSession typing = c.edited ? *TextSession::editing(editor.model(), *c.edited)
                                      : TextSession::newText({100, 100}, c.kind, tail, Style::defaults(c.kind));
        typing.setText(c.typed);
        const std::optional<QUuid> placed = typing.commit(editor);

        // An empty history reads as an empty step name, which is how the cases with no step expect
        // nothing recorded.
        EXPECT_EQ(editor.history().canUndo() ? editor.history().undoActionName() : QString(), c.step);
        // Only a new annotation that survives is returned: an edit returns nothing, and so does a
        // new text typed blank, since nothing is placed for it.
        EXPECT_EQ(placed.has_value(), !c.edited && c.remains) << "a new annotation is told, to be selected";
        const std::optional<QUuid> id = c.edited ? c.edited : placed;
        // A blank new text has no id to look up, so `after` is empty, as it also is for an edited
        // text that ending deleted.
        const std::optional<Annotation> after = id ? annotation(editor.model(), *id) : std::nullopt;
        // Texts are compared as optionals, so a deleted annotation and one never made both match a
        // case whose `remains` is none.
        EXPECT_EQ(after ? std::optional(after->text) : std::nullopt, c.remains);
        if (after && c.kind == AnnotationKind::callout) {
            EXPECT_EQ(canvasShape(editor.model(), *id)->points.back(), (Point{50, 250}));
        }
    }
}

} // namespace
