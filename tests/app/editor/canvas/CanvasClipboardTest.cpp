/*
 * Checks canvas copy, cut and paste through CanvasClipboard. A copy puts the private annotations
 * type on the clipboard, plus a PNG when one can be made. Repeated pastes cascade by 12 points and
 * restart on any new copy or clipboard change. Pastes are tested across documents, into view when
 * they would land out of sight, as a picture panel without the private type, and with malformed
 * payloads that are refused. The Clipboard fixture adds a styled, selected rectangle, waits for a
 * copy to land because its PNG is encoded on a worker thread, and reads shapes back from the
 * model.
 */
#include "DocumentCanvas.h"

#include "app/support/CopyNotice.h"
#include "app/support/Pasteboard.h"
#include "core/document/AnnotationClipboard.h"
#include "core/document/DocumentAnnotations.h"
#include "core/imaging/ImageCoding.h"

#include "support/EventLoopWaits.h"
#include "support/ModelBuilders.h"
#include "support/OutsidePictures.h"
#include "support/TestClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

const QString privateType = CanvasClipboard::annotationsPasteboardType();

// Dereferences the clipboard's data, so it assumes the clipboard has some.
const QMimeData& clipboardData() { return *QGuiApplication::clipboard()->mimeData(); }

QString noticeText()
{
    // Reads the label inside the current copy notice, or gives an empty string when no notice
    // shows.
    const QLabel* label = CopyNotice::current() ? CopyNotice::current()->findChild<QLabel*>() : nullptr;
    return label ? label->text() : QString();
}

// Another program puts `data` on the clipboard.
void setClipboardFromElsewhere(const QString& type, const QByteArray& bytes)
{
    auto* data = new QMimeData;
    data->setData(type, bytes);
    // QClipboard takes ownership of the QMimeData passed to setMimeData, so no delete is needed.
    QGuiApplication::clipboard()->setMimeData(data);
}

struct Clipboard : DocumentCanvas {
    // Each test starts with an empty clipboard, so no earlier copy can leak in.
    Clipboard() { QGuiApplication::clipboard()->clear(); }

    // A rectangle with a style off its defaults, selected.
    QUuid addRectangle(Rect rect, CanvasView& on)
    {
        Style style = Style::defaults(AnnotationKind::rectangle);
        // A width and colour off the defaults prove that the copy carries the whole style, not
        // just the geometry.
        style.lineWidth = 6;
        style.strokeColor = RGBAColor{0.2, 0.4, 0.6, 1};
        // The shape is given by its origin and its far corner; the undo step is named "Aggiungi".
        return on.canvas().place(
            CanvasShape{AnnotationKind::rectangle, {rect.origin, {rect.maxX(), rect.maxY()}}, {}, style},
            u"Aggiungi"_s);
    }
    QUuid addRectangle(Rect rect) { return addRectangle(rect, *view); }
    // Copy or Cut, and the wait until the copy is on the clipboard: its picture is made on
    // a worker thread.
    static void landed(CanvasView& on, void (CanvasClipboard::*edit)())
    {
        // The clipboard's change count before the copy; the wait ends once it moves.
        const std::int64_t before = test::clipboard().changeCount();
        (on.canvas().clipboard().*edit)();
        EXPECT_TRUE(waitUntil([&] { return test::clipboard().changeCount() != before; }));
    }
    void copy() { landed(*view, &CanvasClipboard::copy); }
    void cut() { landed(*view, &CanvasClipboard::cut); }
    // Dereferences the lookup, so the id must exist in the model.
    CanvasShape shape(const QUuid& id) const { return *canvasShape(document.editor().model(), id); }
    CanvasShape selectedShape() const
    {
        EXPECT_EQ(view->canvas().state().selection.size(), 1u);
        // With anything but one selected shape this returns an empty shape, so the comparison
        // fails without a crash.
        return view->canvas().state().selection.size() == 1 ? shape(*view->canvas().state().selection.begin())
                                                            : CanvasShape{};
    }
    static CanvasShape moved(CanvasShape s, double by)
    {
        // Shifts every point by the same amount on both axes, as a cascaded paste does.
        for (Point& p : s.points)
            p = p + Point{by, by};
        return s;
    }
};

} // namespace

TEST_F(Clipboard, RepeatedPastesCascadeBy12PointsAndANewCopyStartsAgain)
{
    const QUuid id = addRectangle(Rect(40, 40, 60, 30));
    const CanvasShape original = shape(id);
    copy();
    EXPECT_EQ(noticeText(), u"Oggetto copiato"_s);
    // The private type must decode to exactly what a direct copy of the same id gives.
    EXPECT_EQ(AnnotationClipboard::decode(clipboardData().data(privateType)),
              AnnotationClipboard::copy(editor().model(), {id}));

    // Each paste of the same copy lands 12 points further along: 12, 24, then 36 from the
    // original.
    for (const double offset : {12.0, 24.0, 36.0}) {
        view->canvas().clipboard().paste();
        EXPECT_EQ(selectedShape(), moved(original, offset));
    }
    const std::set<QUuid> thirdID = view->canvas().state().selection;
    const CanvasShape third = selectedShape();
    // The undo names are listed newest first: three pastes after the rectangle was added.
    EXPECT_EQ(undoNames(), (std::vector{u"Incolla"_s, u"Incolla"_s, u"Incolla"_s, u"Aggiungi"_s}));

    // A copy here starts again from the copied shape.
    view->canvas().setSelection(thirdID);
    copy();
    view->canvas().clipboard().paste();
    // After a new copy the next paste is 12 points from that copy, not 48 from the original.
    EXPECT_EQ(selectedShape(), moved(third, 12));

    // So does any change of the clipboard elsewhere, even to the same content.
    const QByteArray json = clipboardData().data(privateType);
    // This paste cascades to +24 from the third shape. The bytes are then put back from outside,
    // and the following paste is again at +12.
    view->canvas().clipboard().paste();
    setClipboardFromElsewhere(privateType, json);
    view->canvas().clipboard().paste();
    EXPECT_EQ(selectedShape(), moved(third, 12));
}

TEST_F(Clipboard, CopiesTravelExactlyBetweenDocumentsAndCutIsOneStep)
{
    const QUuid a = addRectangle(Rect(40, 40, 60, 30));
    document.change(u"Testo"_s, [](DocumentModel& doc) {
        Style style = Style::defaults(AnnotationKind::text);
        style.fontSize = 31;
        insert(doc, CanvasShape{AnnotationKind::text, {{200, 100}}, u"Ciao\nmondo"_s, style}, uuid(77));
    });
    view->canvas().setSelection({a, uuid(77)});
    const DocumentModel before = editor().model();
    copy();
    EXPECT_EQ(noticeText(), u"2 oggetti copiati"_s);
    // Emptied first, so what the other document pastes can only have come from the cut.
    QGuiApplication::clipboard()->clear();
    cut();
    EXPECT_EQ(editor().model().panels[0].annotations.size(), 0u);
    EXPECT_TRUE(view->canvas().state().selection.empty());
    // Both annotations go in one step, named for several objects.
    EXPECT_EQ(editor().history().undoActionName(), u"Taglia oggetti"_s);
    const CanvasShape rectangle = *canvasShape(before, a);
    const CanvasShape text = *canvasShape(before, uuid(77));

    ProjectDocument other{settings};
    // A second document with its own 500 × 400 black panel and view, reading the same test
    // clipboard.
    other.addImage(test::admitted(solidPng(Qt::black, 500, 400)), u"png"_s, 1, u"Aggiungi"_s);
    CanvasView otherView(other, settings, test::clipboard());
    otherView.resize(700, 500);
    otherView.show();
    processEventsFor(std::chrono::milliseconds(20));
    otherView.canvas().clipboard().paste();
    ASSERT_EQ(otherView.canvas().state().selection.size(), 2u);
    const std::vector<QUuid> pasted = annotationIDsInDrawOrder(other.editor().model());
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(*canvasShape(other.editor().model(), pasted[0]), moved(rectangle, 12));
    // Draw order survives the trip: the rectangle, then the text, each moved 12 points.
    EXPECT_EQ(*canvasShape(other.editor().model(), pasted[1]), moved(text, 12));
    EXPECT_EQ(other.editor().history().undoActionName(), u"Incolla"_s);

    // A single undo restores the whole model, so the cut was one step.
    view->canvas().undo();
    EXPECT_EQ(editor().model(), before);
}

TEST_F(Clipboard, APasteThatWouldLandOutOfSightIsCentredInTheVisibleArea)
{
    const QUuid id = addRectangle(Rect(10, 10, 40, 20));
    copy();
    view->setMagnification(4);
    view->scrollVisibleOriginTo({250, 200});
    const Rect visible = view->visibleRect();
    // At magnification 4 and scrolled to (250, 200), the usual +12 offset would fall outside the
    // visible area, which the assertion confirms.
    ASSERT_FALSE(shape(id).bounds().offsetBy(12, 12).intersects(visible));
    view->canvas().clipboard().paste();
    const Rect pasted = selectedShape().bounds();
    // Instead the pasted bounds are centred on the visible area.
    EXPECT_NEAR(pasted.midX(), visible.midX(), 1e-9);
    EXPECT_NEAR(pasted.midY(), visible.midY(), 1e-9);
}

TEST_F(Clipboard, WithoutOurTypeAPictureBecomesAPanelAndAnythingElseBeeps)
{
    setClipboardFromElsewhere(u"image/png"_s, solidPng(Qt::red, 50, 40));
    // Without the private type a PNG still enables Paste and becomes a second panel.
    EXPECT_TRUE(view->canvas().clipboard().validateMenuItem(CanvasClipboard::EditAction::paste));
    view->canvas().clipboard().paste();
    EXPECT_EQ(editor().model().panels.size(), 2u);
    EXPECT_EQ(editor().history().undoActionName(), u"Aggiungi immagine"_s);
    EXPECT_EQ(beeps, 0);

    QGuiApplication::clipboard()->setText(u"testo"_s);
    // Plain text enables nothing; pasting it anyway leaves the model alone and beeps once.
    EXPECT_FALSE(view->canvas().clipboard().validateMenuItem(CanvasClipboard::EditAction::paste));
    const DocumentModel before = editor().model();
    view->canvas().clipboard().paste();
    EXPECT_EQ(editor().model(), before);
    EXPECT_EQ(beeps, 1);
}

// Our type may come from any program: whatever it holds, nothing breaks and nothing is added.
TEST_F(Clipboard, AHostilePayloadOfOurTypeIsRefused)
{
    const QUuid id = addRectangle(Rect(10, 10, 40, 20));
    const std::string valid = AnnotationClipboard::copy(editor().model(), {id}).encoded().toStdString();
    // Builds a payload from the valid encoding with one substring replaced.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = valid;
        s.replace(s.find(from), from.size(), to);
        return QByteArray::fromStdString(s);
    };
    // Covers an empty payload, non-JSON bytes, JSON null, 200000 nested brackets, an unknown
    // format version, a huge line width, an unknown kind, a huge coordinate, a point given as an
    // object, and a point ten arrays deep.
    const QByteArray payloads[] = {
        "",
        "\x89PNG garbage",
        "null",
        QByteArray(200000, '['),
        replaced("\"formatVersion\":1", "\"formatVersion\":99"),
        replaced("\"lineWidth\":6", "\"lineWidth\":1e300"),
        replaced("\"kind\":\"rectangle\"", "\"kind\":\"virus\""),
        replaced("\"points\":[", "\"points\":[[1e300,2],"),
        replaced("\"points\":[", "\"points\":[{\"x\":1,\"y\":2},"),
        replaced("\"points\":[", "\"points\":" + std::string(10, '[')),
    };
    const DocumentModel before = editor().model();
    int expectedBeeps = 0;
    for (const QByteArray& payload : payloads) {
        SCOPED_TRACE(payload.left(80).toStdString());
        setClipboardFromElsewhere(privateType, payload);
        view->canvas().clipboard().paste();
        EXPECT_EQ(editor().model(), before);
        // Every refusal leaves the model unchanged and beeps exactly once.
        EXPECT_EQ(beeps, ++expectedBeeps);
    }

    // The farthest points still taken are pasted, and drawn, without harm.
    setClipboardFromElsewhere(privateType, replaced("\"points\":[", "\"points\":[[-9999999,9999999],"));
    view->canvas().clipboard().paste();
    // Grabbing the view paints the far-flung shape, so drawing it is exercised too.
    view->grab();
    EXPECT_EQ(view->canvas().state().selection.size(), 1u);
}

TEST_F(Clipboard, ThePictureIsOfferedOnlyWhenOneCouldBeMade)
{
    const QUuid small = addRectangle(Rect(10, 10, 40, 20));
    copy();
    EXPECT_TRUE(clipboardData().hasFormat(privateType));
    const QImage picture = ImageCoding::decode(clipboardData().data(u"image/png"_s));
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.hasAlphaChannel()); // only the shape, on nothing
    // The picture has only the shape on a transparent ground; its corner pixel is fully clear.
    EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0);

    // Far larger than any bitmap may be: our type alone.
    const QUuid huge = addRectangle(Rect(0, 0, 400000, 20));
    copy();
    EXPECT_TRUE(clipboardData().hasFormat(privateType));
    // A 400000 point wide shape gets no PNG, yet the private type alone still pastes it.
    EXPECT_FALSE(clipboardData().hasFormat(u"image/png"_s));
    EXPECT_FALSE(clipboardData().hasImage());
    view->canvas().clipboard().paste();
    EXPECT_EQ(selectedShape(), moved(shape(huge), 12));
    EXPECT_NE(small, huge);
}

TEST_F(Clipboard, CopyWithNothingSelectedTakesTheWholePicture)
{
    addRectangle(Rect(10, 10, 40, 20));
    view->canvas().setSelection({});
    QGuiApplication::clipboard()->setText(u"prima"_s);
    view->canvas().clipboard().copy();
    // The PNG arrives later, so the wait is on its format replacing the earlier text.
    ASSERT_TRUE(waitUntil([] { return clipboardData().hasFormat(u"image/png"_s); })) << "encoded meanwhile";
    EXPECT_FALSE(clipboardData().hasFormat(privateType));
    const QImage picture = ImageCoding::decode(clipboardData().data(u"image/png"_s));
    // With nothing selected, the copy is the whole 400 × 300 picture, without the private type.
    EXPECT_EQ(picture.size(), QSize(400, 300));
}

TEST_F(Clipboard, EditMenuItemsFollowTheSelection)
{
    using A = CanvasClipboard::EditAction;
    // The flags come in the order cut, copy, delete, select all.
    const auto enabled = [&] {
        return std::vector{view->canvas().clipboard().validateMenuItem(A::cut),
                           view->canvas().clipboard().validateMenuItem(A::copy),
                           view->canvas().clipboard().validateMenuItem(A::deleteSelection),
                           view->canvas().clipboard().validateMenuItem(A::selectAll)};
    };
    // Copy is on even with nothing selected, because it then takes the whole picture.
    EXPECT_EQ(enabled(), (std::vector{false, true, false, false}));
    view->canvas().setSelectedPanel(editor().model().panels[0].id); // the only panel is never deleted
    EXPECT_EQ(enabled(), (std::vector{false, true, false, false}));

    const QUuid id = addRectangle(Rect(10, 10, 40, 20));
    EXPECT_EQ(enabled(), (std::vector{true, true, true, true}));
    view->canvas().setSelection({});
    // Deselecting leaves copy and select all on, since a shape still exists to select.
    EXPECT_EQ(enabled(), (std::vector{false, true, false, true}));
    document.addImage(test::admitted(solidPng(Qt::red, 50, 40)), u"png"_s, 1, u"Aggiungi"_s);
    view->canvas().setSelectedPanel(editor().model().panels[0].id);
    // With a second panel, a selected panel can be deleted.
    EXPECT_TRUE(view->canvas().clipboard().validateMenuItem(A::deleteSelection));
    EXPECT_FALSE(id.isNull());
}
