#include "core/model/DocumentHistory.h"

#include "support/ModelBuilders.h"

#include <gtest/gtest.h>

using namespace vorlix;
using namespace Qt::StringLiterals;

// A step costs what it changed: the states share every panel and the document-level
// annotations that the step left alone, found by their ids wherever they moved.
TEST(DocumentHistory, AStateSharesWhatItsStepLeftAlone)
{
    DocumentModel d;
    for (int p = 0; p < 3; ++p) {
        Panel panel;
        panel.id = test::uuid(100 + p);
        panel.annotations = {Annotation::make(test::uuid(p), AnnotationKind::arrow, {{0, 0}, {p + 1.0, 1}})};
        d.panels.push_back(panel);
    }
    d.annotations = {Annotation::make(test::uuid(9), AnnotationKind::text, {{1, 1}}, u"Nota"_s)};
    DocumentHistory history(d);
    const StoredDocument first = history.present();

    d.panels[1].annotations[0].points[0].x = 5;
    history.record(d, u"Sposta"_s);
    const StoredDocument second = history.present();
    EXPECT_EQ(second.panels[0], first.panels[0]);
    EXPECT_NE(second.panels[1], first.panels[1]);
    EXPECT_EQ(second.panels[2], first.panels[2]);
    EXPECT_EQ(second.annotations, first.annotations);

    std::swap(d.panels[0], d.panels[2]);
    d.padding = 12;
    history.record(d, u"Scambia"_s);
    EXPECT_EQ(history.present().panels[0], first.panels[2]);
    EXPECT_EQ(history.present().panels[2], first.panels[0]);
    EXPECT_EQ(history.present().model(), d);
    EXPECT_EQ(history.size(), 3u);
}
