/*
 * Tests how the canvas removes panels and changes document-wide settings, using the DocumentCanvas
 * fixture's document, view, beep counter and undo names. Each test checks both the model and the
 * undo history. A change must land as exactly one named step, and undoing it must fully revert the
 * model.
 */
#include "app/editor/canvas/CanvasView.h"

#include "DocumentCanvas.h"
#include "support/OutsidePictures.h"

#include <gtest/gtest.h>

using namespace vorlix;
using namespace Qt::StringLiterals;

namespace {

using CanvasPanelsTest = test::DocumentCanvas;

TEST_F(CanvasPanelsTest, RemovingAPanelIsOneStepAndTheLastPanelStays)
{
    // Adding a second picture gives the document two panels; resetting the history leaves the
    // removal as the only undoable step.
    document.addImage(test::admitted(test::solidPng(Qt::blue, 200, 100)), u"png"_s, 1, u"Aggiungi"_s);
    document.resetHistory();
    const DocumentModel before = editor().model();
    const QUuid first = before.panels[0].id;
    const QUuid second = before.panels[1].id;
    // The first panel is the default target until another one is selected.
    EXPECT_EQ(view->canvas().selection().targetPanelID(), first);
    view->canvas().setSelectedPanel(second);
    EXPECT_EQ(view->canvas().selection().targetPanelID(), second);
    EXPECT_EQ(view->canvas().selection().selectedPanelModel()->id, second);

    view->canvas().selection().removeSelectedPanel(second);
    ASSERT_EQ(editor().model().panels.size(), 1u);
    EXPECT_EQ(editor().model().panels[0].id, first);
    EXPECT_EQ(view->canvas().state().selectedPanel, std::nullopt);
    EXPECT_EQ(undoNames(), std::vector<QString>{u"Rimuovi pannello"_s});
    EXPECT_EQ(beeps, 0);

    // Removing the only remaining panel is refused: it beeps, keeps the panel and adds no step.
    view->canvas().selection().removeSelectedPanel(first);
    EXPECT_EQ(editor().model().panels.size(), 1u);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(undoNames().size(), 1u);
    view->canvas().undo();
    EXPECT_EQ(editor().model(), before);
}

TEST_F(CanvasPanelsTest, DocumentSettingsChangeInOneStepAlsoWhenASliderIsDragged)
{
    const DocumentModel before = editor().model();
    // Builds an edit that sets the padding to the given value.
    const auto padding = [](double value) { return [value](DocumentModel& doc) { doc.padding = value; }; };
    // Passing true keeps the change going, as with a slider held: the model updates live, but no
    // step is recorded until a call with false.
    view->canvas().changeDocument(u"Cambia margine"_s, true, padding(10));
    view->canvas().changeDocument(u"Cambia margine"_s, true, padding(20));
    EXPECT_EQ(editor().model().padding, 20);
    EXPECT_TRUE(editor().isInteracting());
    EXPECT_FALSE(editor().history().canUndo());
    // The call with false ends the interaction and records all three calls as one step.
    view->canvas().changeDocument(u"Cambia margine"_s, false, padding(30));
    EXPECT_FALSE(editor().isInteracting());
    EXPECT_EQ(editor().model().padding, 30);

    view->canvas().changeDocument(u"Cambia sfondo"_s, false, [](DocumentModel& doc) {
        doc.background = ColorBackground{RGBAColor::hex("#336699")};
    });
    EXPECT_EQ(undoNames(), (std::vector<QString>{u"Cambia sfondo"_s, u"Cambia margine"_s}));
    // Two undos, one per step, return to the original model.
    view->canvas().undo();
    view->canvas().undo();
    EXPECT_EQ(editor().model(), before);
}

TEST_F(CanvasPanelsTest, DocumentSettingsShowWhenNothingIsSelectedOrUnderWay)
{
    EXPECT_TRUE(view->canvas().showsDocumentSettings());
    view->canvas().setSelectedPanel(editor().model().panels[0].id);
    EXPECT_FALSE(view->canvas().showsDocumentSettings());
    view->canvas().setTool(Tool::arrow);
    // A text session under way also hides the settings.
    view->canvas().sessions().beginNewText({50, 50}, AnnotationKind::text, std::nullopt);
    EXPECT_FALSE(view->canvas().showsDocumentSettings());

    // Asking for them anyway switches to the select tool and ends the text session.
    view->canvas().showDocumentSettings();
    EXPECT_EQ(view->canvas().tool(), Tool::select);
    EXPECT_FALSE(view->canvas().session<TextSession>());
    EXPECT_TRUE(view->canvas().showsDocumentSettings());
}

} // namespace
