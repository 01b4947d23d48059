/*
 * Exercises the editor that keeps a DocumentModel together with its undo history. One-off changes
 * go through perform, and gestures go through beginInteraction, updateInteraction and
 * endInteraction or cancelInteraction. Each gesture update is replayed on the snapshot taken when
 * the gesture began. A gesture still open when perform, another gesture, undo, redo or
 * replaceModel comes is first recorded as a step under the name its finish returns. The tests also
 * trace onChange counts, subscriber notices with the model before and after, and the modified flag
 * against the saved step.
 */
#include "core/model/DocumentEditor.h"

#include "support/ModelBuilders.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vorlix;
using namespace Qt::StringLiterals;

namespace {

// Every test here checks the number of onChange calls held in changes.
class DocumentEditorTest : public testing::Test {
protected:
    DocumentEditorTest()
    {
        editor.onChange = [this] { ++changes; };
    }

    static DocumentModel start()
    {
        DocumentModel d;
        d.annotations = {Annotation::make(test::uuid(1), AnnotationKind::rectangle, {{0, 0}, {10, 10}})};
        return d;
    }
    // Shifts every point of the first annotation by dx. In an interaction update, dx is measured
    // from the gesture's start, because each update is replayed on the starting snapshot.
    static DocumentEditor::Mutation moveBy(double dx)
    {
        return [dx](DocumentModel& d) {
            for (Point& p : d.annotations[0].points)
                p.x += dx;
        };
    }
    double firstX() const { return editor.model().annotations[0].points[0].x; }
    // The finish of an interaction that ends it as the step `name`.
    static auto endsAs(const QString& name)
    {
        // The returned name is used only when something else closes the gesture; endInteraction
        // supplies its own name, as the drag tests show.
        return [name] { return name; };
    }

    DocumentEditor editor{start()};
    int changes = 0;
};

} // namespace

TEST_F(DocumentEditorTest, PerformThatChangesNothingRecordsNoStep)
{
    // start() already has padding 0, so the model compares equal and neither a step nor a notice
    // follows.
    editor.perform(u"Niente"_s, [](DocumentModel& d) { d.padding = 0; });
    EXPECT_FALSE(editor.history().canUndo());
    EXPECT_EQ(changes, 0);
}

TEST_F(DocumentEditorTest, PerformRecordsOneNamedStepThatUndoesAndRedoes)
{
    editor.perform(u"Sposta"_s, moveBy(5));
    EXPECT_EQ(firstX(), 5);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(editor.history().undoActionName(), "Sposta");
    editor.undo();
    EXPECT_EQ(editor.model(), start());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(editor.history().redoActionName(), "Sposta");
    editor.redo();
    EXPECT_EQ(firstX(), 5);
    EXPECT_EQ(editor.history().undoActionName(), "Sposta");
    EXPECT_FALSE(editor.history().canRedo());
    editor.redo(); // nothing left to redo: nothing changes, nobody is told
    // One notice each for perform, undo and the first redo.
    EXPECT_EQ(changes, 3);
}

TEST_F(DocumentEditorTest, InteractionUpdatesReplayOnTheSnapshot)
{
    editor.beginInteraction(endsAs(u"Trascina"_s));
    editor.updateInteraction(moveBy(10));
    editor.updateInteraction(moveBy(20));
    // The result is 20, not 30: the second update is replayed on the snapshot from
    // beginInteraction, so it replaces the first instead of adding to it.
    EXPECT_EQ(firstX(), 20);
    EXPECT_FALSE(editor.history().canUndo());
    editor.endInteraction(u"Sposta pannello"_s);
    // Each update notifies and the end notifies once more, though only the end records a step; its
    // name wins over the one endsAs would give.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(editor.history().undoActionName(), "Sposta pannello");
    editor.undo();
    EXPECT_EQ(editor.model(), start());
    EXPECT_FALSE(editor.history().canUndo());
    editor.redo();
    EXPECT_EQ(firstX(), 20);
}

TEST_F(DocumentEditorTest, InteractionsThatEndWhereTheyBeganRecordNothing)
{
    editor.beginInteraction(endsAs(u"Trascina"_s));
    editor.endInteraction(u"Niente"_s);
    EXPECT_EQ(changes, 0);

    editor.beginInteraction(endsAs(u"Trascina"_s));
    editor.updateInteraction(moveBy(4));
    // This brings x back to 0, because the update replays on the snapshot with no shift. The end
    // then finds the model equal to the start, so the only two notices come from the updates.
    editor.updateInteraction(moveBy(0));
    editor.endInteraction(u"Niente"_s);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(editor.history().canUndo());
}

TEST_F(DocumentEditorTest, CancelRestoresTheStart)
{
    editor.beginInteraction(endsAs(u"Trascina"_s));
    editor.updateInteraction(moveBy(4));
    editor.cancelInteraction();
    EXPECT_EQ(editor.model(), start());
    // One notice for the update, and one for the cancel that restores the snapshot.
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(editor.isInteracting());
    EXPECT_FALSE(editor.history().canUndo());
}

TEST_F(DocumentEditorTest, AnInteractionIsKeptAsTheStepItsFinishNamesBeforeTheNextChange)
{
    // Each later change (a one-off step, a new gesture) keeps the open change as a step
    // of its own instead of discarding or absorbing it. The finish only names that step:
    // the editor records it.
    struct Case {
        const char* name;
        std::function<void(DocumentEditor&)> next;
        double x;
    };
    // The gesture leaves x at 4. Performing moveBy(100) then acts on that, and a new gesture
    // snapshots x = 4 before its update, so both cases end at 104 with two steps to undo.
    const Case cases[] = {
        {"perform", [](DocumentEditor& e) { e.perform(u"Sposta"_s, moveBy(100)); }, 104},
        {"gesture",
         [](DocumentEditor& e) {
             e.beginInteraction([] { return u"Trascina"_s; });
             e.updateInteraction(moveBy(100));
             e.endInteraction(u"Sposta"_s);
         },
         104},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentEditor e{start()};
        int finished = 0;
        // Counts calls of the finish: it must run exactly once, when the next change closes the
        // gesture.
        e.beginInteraction([&] {
            ++finished;
            return u"Cambia misura"_s;
        });
        e.updateInteraction(moveBy(4));
        c.next(e);
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(e.isInteracting());
        EXPECT_EQ(e.model().annotations[0].points[0].x, c.x);
        EXPECT_EQ(e.history().undoActionName(), "Sposta");
        e.undo();
        EXPECT_EQ(e.model().annotations[0].points[0].x, 4);
        EXPECT_EQ(e.history().undoActionName(), "Cambia misura");
        e.undo();
        EXPECT_EQ(e.model(), start());
        EXPECT_FALSE(e.history().canUndo());
    }

    // Ended or cancelled by its opener, it leaves nothing to call later.
    int finished = 0;
    editor.beginInteraction([&] {
        ++finished;
        return u"Niente"_s;
    });
    editor.cancelInteraction();
    editor.perform(u"Sposta"_s, moveBy(1));
    // After cancelInteraction the editor drops the finish, so the later perform does not call it.
    EXPECT_EQ(finished, 0);
}

TEST(DocumentEditor, UndoAndRedoKeepAnInteractionUnderWayAsAStepOfItsOwnFirst)
{
    // The margin was changed as a step, then a rectangle is dragged when undo or redo
    // comes. The drag becomes its own step first, the history moves from there, and the
    // drag's next move finds nothing to replay over the document the history gave back.
    struct Case {
        const char* name;
        bool marginUndoneBefore;
        // Either undo or redo, called through the pointer below.
        void (DocumentEditor::*move)();
        double padding;
        double x;
        QString undoName;
        QString redoName;
    };
    // For undo, the drag becomes a step and is undone at once. That leaves padding 7 and x 0, with
    // the margin step still to undo and the drag to redo.
    const Case cases[] = {
        {"undo", false, &DocumentEditor::undo, 7, 0, u"Cambia margine"_s, u"Disegna rettangolo"_s},
        // The drag's step drops the margin's redo: nothing is left to redo.
        {"redo", true, &DocumentEditor::redo, 0, 4, u"Disegna rettangolo"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentModel first;
        first.annotations = {Annotation::make(test::uuid(1), AnnotationKind::rectangle, {{0, 0}, {10, 10}})};
        DocumentEditor e{first};
        e.perform(u"Cambia margine"_s, [](DocumentModel& d) { d.padding = 7; });
        if (c.marginUndoneBefore)
            e.undo();
        int finished = 0;
        e.beginInteraction([&] {
            ++finished;
            return u"Disegna rettangolo"_s;
        });
        e.updateInteraction([](DocumentModel& d) { d.annotations[0].points[0].x = 4; });

        (e.*c.move)();
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(e.isInteracting());
        EXPECT_EQ(e.model().padding, c.padding);
        EXPECT_EQ(e.model().annotations[0].points[0].x, c.x);
        EXPECT_EQ(e.history().undoActionName(), c.undoName);
        EXPECT_EQ(e.history().redoActionName(), c.redoName);
        const DocumentModel moved = e.model();
        // The interaction is closed, so this update neither replays nor changes the model.
        e.updateInteraction([](DocumentModel& d) { d.annotations[0].points[0].x = 9; });
        EXPECT_EQ(e.model(), moved) << "the drag's next move";
    }
}

// A document given a new model where it starts (opened again, framed) keeps its editor,
// which whoever shows the document holds: the model is put in place, after the
// interaction under way is kept as its finish names it.
TEST_F(DocumentEditorTest, ReplacingTheModelInPlaceSettlesTheInteractionAndStartsAFreshHistory)
{
    std::vector<bool> modified;
    editor.onModifiedChange = [&](bool m) { modified.push_back(m); };
    std::vector<ChangeCause> heard;
    std::vector<double> heardX;
    Subscription subscription = editor.subscribe([&](const DocumentChange& c) {
        heard.push_back(c.cause);
        heardX.push_back(c.before.annotations[0].points[0].x);
    });
    editor.perform(u"Sposta"_s, moveBy(1));
    int finished = 0;
    editor.beginInteraction([&] {
        ++finished;
        return u"Trascina"_s;
    });
    editor.updateInteraction(moveBy(5));

    DocumentModel framed = start();
    framed.padding = 40;
    heard.clear();
    heardX.clear();
    // replaceModel takes a mutation; here it overwrites the whole model.
    editor.replaceModel([&](DocumentModel& d) { d = framed; });
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(editor.isInteracting());
    EXPECT_EQ(editor.model(), framed);
    EXPECT_FALSE(editor.history().canUndo());
    EXPECT_FALSE(editor.history().canRedo());
    EXPECT_FALSE(editor.isModified());
    // The first perform sets true. The drag's step adds no flip because the document is already
    // modified, and the fresh history sets false.
    EXPECT_EQ(modified, (std::vector<bool>{true, false}));
    // The drag's step, then the new model in place of the drag's result.
    EXPECT_EQ(heard, (std::vector{ChangeCause::interactionEnd, ChangeCause::replacement}));
    // The drag's step is heard with x = 1 before it, from the perform's move. The replacement is
    // heard with x = 6, the drag's result of 1 + 5.
    EXPECT_EQ(heardX, (std::vector<double>{1, 6}));

    editor.updateInteraction(moveBy(9)); // the drag's next move
    EXPECT_EQ(editor.model(), framed);
    editor.perform(u"Sposta"_s, moveBy(2));
    editor.undo();
    // Undo stops at the replaced model, because the history began there.
    EXPECT_EQ(editor.model(), framed);
    EXPECT_FALSE(editor.history().canUndo());
}

TEST_F(DocumentEditorTest, UpdatesWithoutAnInteractionDoNothing)
{
    bool ran = false;
    // With no interaction open, the mutation is not even run and nothing is heard.
    editor.updateInteraction([&](DocumentModel&) { ran = true; });
    editor.endInteraction(u"Niente"_s);
    editor.cancelInteraction();
    EXPECT_FALSE(ran);
    EXPECT_EQ(changes, 0);
}

TEST_F(DocumentEditorTest, SubscribersHearEachChangeWithTheModelBeforeAndAfter)
{
    struct Heard {
        double before;
        double after;
        QString name;
        ChangeCause cause;
        bool operator==(const Heard&) const = default;
    };
    std::vector<Heard> heard;
    std::vector<int> order;
    const auto x = [](const DocumentModel& d) { return d.annotations[0].points[0].x; };
    Subscription first = editor.subscribe([&](const DocumentChange& c) {
        heard.push_back({x(c.before), x(c.after), c.actionName, c.cause});
        order.push_back(1);
    });
    Subscription second = editor.subscribe([&](const DocumentChange&) { order.push_back(2); });

    editor.perform(u"Sposta"_s, moveBy(5));
    editor.beginInteraction(endsAs(u"Trascina"_s));
    editor.updateInteraction(moveBy(1));
    editor.updateInteraction(moveBy(2));
    editor.endInteraction(u"Trascina"_s);
    editor.undo();
    editor.redo();
    editor.beginInteraction(endsAs(u"Trascina"_s));
    editor.updateInteraction(moveBy(3));
    editor.cancelInteraction();
    editor.perform(u"Niente"_s, [](DocumentModel&) {});

    // Updates are reported from model to model, 5→6 then 6→7, although the second replays a shift
    // of 2 on the snapshot at 5. The end spans the whole gesture, 5→7, and the cancel goes from 10
    // back to the snapshot at 7. The final no-op perform is not heard.
    const std::vector<Heard> expected = {
        {0, 5, u"Sposta"_s, ChangeCause::perform},   {5, 6, {}, ChangeCause::interactionUpdate},
        {6, 7, {}, ChangeCause::interactionUpdate},  {5, 7, u"Trascina"_s, ChangeCause::interactionEnd},
        {7, 5, u"Trascina"_s, ChangeCause::undo},    {5, 7, u"Trascina"_s, ChangeCause::redo},
        {7, 10, {}, ChangeCause::interactionUpdate}, {10, 7, {}, ChangeCause::interactionCancel},
    };
    EXPECT_EQ(heard, expected);
    // Both subscribers hear each of the eight changes, first then second, in the order they
    // subscribed.
    EXPECT_EQ(order.size(), 2 * expected.size());
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(order[1], 2);

    // A subscriber that leaves while it is told, and one that goes out of scope.
    int selfCancelling = 0;
    Subscription leaving;
    // Cancels itself inside its first notice, so it hears only one of the two performs.
    leaving = editor.subscribe([&](const DocumentChange&) {
        ++selfCancelling;
        leaving.cancel();
    });
    // Assigning an empty Subscription ends the second subscriber's notices.
    second = Subscription();
    order.clear();
    editor.perform(u"Sposta"_s, moveBy(1));
    editor.perform(u"Sposta"_s, moveBy(1));
    EXPECT_EQ(selfCancelling, 1);
    EXPECT_EQ(order, (std::vector<int>{1, 1}));
}

TEST(DocumentEditor, SubscriptionsMayOutliveTheEditor)
{
    Subscription kept;
    {
        // The editor is destroyed at the closing brace while kept still holds its subscription.
        DocumentEditor editor(DocumentModel{});
        kept = editor.subscribe([](const DocumentChange&) {});
    }
    kept.cancel(); // nothing left to leave
}

TEST_F(DocumentEditorTest, ModifiedFollowsTheSavedStepThroughUndoAndRedo)
{
    std::vector<bool> flips;
    editor.onModifiedChange = [&](bool modified) { flips.push_back(modified); };
    // Each step: what is done, then whether the document differs from the saved one.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool modified;
    };
    // Modified tracks whether the present step is the saved one. After an undo past the saved
    // step, a new perform drops the redo branch that holds it, so no undo or redo returns to
    // unmodified until markSaved.
    const std::vector<Step> steps = {
        {"new document", [] {}, false},
        {"change", [&] { editor.perform(u"Sposta"_s, moveBy(1)); }, true},
        {"save", [&] { editor.markSaved(); }, false},
        {"change", [&] { editor.perform(u"Sposta"_s, moveBy(1)); }, true},
        {"undo to saved", [&] { editor.undo(); }, false},
        {"undo past saved", [&] { editor.undo(); }, true},
        {"redo to saved", [&] { editor.redo(); }, false},
        {"interaction that changes nothing",
         [&] {
             editor.beginInteraction(endsAs(u"Trascina"_s));
             editor.endInteraction(u"X"_s);
         },
         false},
        {"undo", [&] { editor.undo(); }, true},
        {"new branch drops the saved step", [&] { editor.perform(u"Sposta"_s, moveBy(7)); }, true},
        {"undo", [&] { editor.undo(); }, true},
        {"redo", [&] { editor.redo(); }, true},
        {"save again", [&] { editor.markSaved(); }, false},
        {"change", [&] { editor.perform(u"Sposta"_s, moveBy(1)); }, true},
        {"a new start keeps the document and forgets the steps", [&] { editor.resetHistory(); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(editor.isModified(), step.modified);
    }
    // Ten flips: the new branch, its undo and its redo all stay modified and add none.
    EXPECT_EQ(flips, (std::vector<bool>{true, false, true, false, true, false, true, false, true, false}));
    // Two moves of +1, two undos and a redo give 1, another undo gives 0, +7 then undo and redo
    // give 7, and a final +1 makes 8; resetHistory keeps the model.
    EXPECT_EQ(firstX(), 8);
    EXPECT_FALSE(editor.history().canUndo());
}

TEST(DocumentEditor, UndoGivesBackEveryEarlierDocumentExactly)
{
    DocumentModel start;
    for (int p = 0; p < 3; ++p) {
        Panel panel;
        panel.id = test::uuid(100 + p);
        panel.annotations = {Annotation::make(test::uuid(p), AnnotationKind::arrow, {{0, 0}, {p + 1.0, 1}})};
        start.panels.push_back(panel);
    }
    start.annotations = {Annotation::make(test::uuid(9), AnnotationKind::text, {{1, 1}}, u"Nota"_s)};
    DocumentEditor editor(start);
    // Changes that keep, move, drop and add pieces the history may share.
    const std::vector<DocumentEditor::Mutation> changes = {
        [](DocumentModel& d) { d.panels[1].annotations[0].points[0].x = 5; },
        [](DocumentModel& d) { std::swap(d.panels[0], d.panels[2]); },
        [](DocumentModel& d) { d.panels.erase(d.panels.begin()); },
        [](DocumentModel& d) {
            d.annotations.clear();
            d.padding = 12;
        },
        [](DocumentModel& d) {
            d.panels.push_back(d.panels.front());
            d.panels.back().id = test::uuid(200);
        },
    };
    // seen[i] is the model after i changes, and seen[0] is the start.
    std::vector<DocumentModel> seen = {editor.model()};
    for (const auto& change : changes) {
        editor.perform(u"Cambia"_s, change);
        seen.push_back(editor.model());
    }
    // i-- > 0 tests before it decrements, so the first undo is checked against seen[size-2] and
    // the last against seen[0].
    for (std::size_t i = seen.size() - 1; i-- > 0;) {
        editor.undo();
        EXPECT_EQ(editor.model(), seen[i]) << "after undoing to step " << i;
    }
    for (std::size_t i = 1; i < seen.size(); ++i) {
        editor.redo();
        EXPECT_EQ(editor.model(), seen[i]) << "after redoing to step " << i;
    }
}
