// Cutting strips out of a panel and putting them back keeps every annotation, of every
// kind, on the picture it was drawn on, whether the panel or the document owns it.

#include "core/document/CropAndStrips.h"

#include "core/document/DocumentAnnotations.h"
#include "core/document/PanelComposition.h"
#include "core/model/EnumerationTable.h"
#include "core/model/PanelGeometry.h"
#include "support/AnnotationSamples.h"

#include <gtest/gtest.h>

using namespace vorlix;

namespace {

// The canvas points of an annotation, counted from its panel's top-left corner.
std::vector<Point> onPanel(const DocumentModel& doc, const QUuid& id, const Panel& panel)
{
    std::vector<Point> points = canvasShape(doc, id)->points;
    for (Point& p : points)
        p = p - frame(panel).origin;
    return points;
}

void expectShifted(const std::vector<Point>& before, const std::vector<Point>& after, Point by)
{
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(after[i].x, before[i].x + by.x, 1e-9) << i;
        EXPECT_NEAR(after[i].y, before[i].y + by.y, 1e-9) << i;
    }
}

} // namespace

TEST(CropAndStrips, EveryKindRightOfAColumnCutMovesWithThePicture)
{
    for (const double density : {1.0, 2.0}) {
        for (const AnnotationKind kind : allEnumerators<AnnotationKind>()) {
            SCOPED_TRACE(testing::Message() << enumText(kind).data() << " at " << density);
            DocumentModel doc;
            const QUuid panelID =
                addPanel(doc, QUuid::createUuid(), {800, 600}, density, PanelOrientation::identity()).id;
            const test::AnnotationSample sample = test::sampleOf(kind);
            const Point cell{250, 120};
            std::vector<Point> points;
            for (Point p : sample.points)
                points.push_back(p + cell);
            const QUuid id = QUuid::createUuid();
            insert(doc, CanvasShape{kind, points, sample.text, Style::defaults(kind)}, id);
            ASSERT_EQ(owner(doc, id), AnnotationOwner::panel(panelID));
            const std::vector<Point> before = onPanel(doc, id, doc.panels[0]);

            // 100 points of columns to its left, then 50 of rows above it.
            ASSERT_TRUE(removeStrip(doc, panelID, {100, 300}, {200, 300}));
            expectShifted(before, onPanel(doc, id, doc.panels[0]), {-100, 0});
            ASSERT_TRUE(removeStrip(doc, panelID, {20, 40}, {20, 90}));
            expectShifted(before, onPanel(doc, id, doc.panels[0]), {-100, -50});
            restoreStrips(doc, panelID);
            expectShifted(before, onPanel(doc, id, doc.panels[0]), {0, 0});
        }
    }
}

// On two panels, one above the other, a document-level annotation on the lower one moves
// with its picture as columns are cut out of it and put back. A text or a callout goes with
// the content under its box even where the box's corner lies in the gap above the panel,
// as it does when the text was typed just under the panel's top edge.
TEST(CropAndStrips, DocumentAnnotationsOfEveryKindStayOnTheirPictureAsColumnsGo)
{
    struct Case {
        AnnotationKind kind;
        double top; // where the sample's cell starts, from the lower panel's top edge
    };
    std::vector<Case> cases;
    for (const AnnotationKind kind : allEnumerators<AnnotationKind>())
        if (!isPanelFilter(kind))
            cases.push_back({kind, 80});
    cases.push_back({AnnotationKind::text, -8});
    cases.push_back({AnnotationKind::callout, -8});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << enumText(c.kind).data() << " at " << c.top);
        DocumentModel doc;
        addPanel(doc, QUuid::createUuid(), {400, 300}, 1, PanelOrientation::identity());
        const QUuid lower = addPanel(doc, QUuid::createUuid(), {400, 300}, 1, PanelOrientation::identity()).id;
        layoutAutomaticPanels(doc);
        const Point cell = frame(doc.panels[1]).origin + Point{250, c.top};
        ASSERT_GT(frame(doc.panels[1]).minY(), frame(doc.panels[0]).maxY() + 8) << "the box's corner in the gap";
        const test::AnnotationSample sample = test::sampleOf(c.kind);
        std::vector<Point> points;
        for (Point p : sample.points)
            points.push_back(p + cell);
        const QUuid id = QUuid::createUuid();
        insert(doc, Annotation::make(id, c.kind, points, sample.text), AnnotationOwner::document());
        const std::vector<Point> before = canvasShape(doc, id)->points;

        ASSERT_TRUE(removeStrip(doc, lower, cell - Point{150, -20}, cell - Point{100, -20}));
        expectShifted(before, canvasShape(doc, id)->points, {-50, 0});
        restoreStrips(doc, lower);
        expectShifted(before, canvasShape(doc, id)->points, {0, 0});
    }
}
