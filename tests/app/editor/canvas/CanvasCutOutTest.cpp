#include "app/editor/canvas/CanvasView.h"
#include "app/support/EditorSettings.h"
#include "app/support/Pasteboard.h"
#include "core/model/PanelGeometry.h"

#include "DocumentCanvas.h"
#include "support/OutsidePictures.h"
#include "support/TestClipboard.h"

#include <QClipboard>
#include <QMimeData>
#include <QPainter>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A second panel at two pixels per point: a white picture holding a light grey square ring with a
// white pocket inside, which the fill from the edges cannot reach. `subject` is its frame.
struct CanvasCutOutTest : test::DocumentCanvas {
    CanvasCutOutTest()
    {
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.fillRect(40, 40, 120, 120, QColor(220, 220, 225));
            painter.fillRect(80, 80, 40, 40, Qt::white);
        }
        document.addImage(test::admitted(*ImageCoding::encode(image, ImageType::png, 2, 0.9)), u"png"_s, 2,
                          u"Aggiungi"_s);
        document.resetHistory();
        subject = frame(editor().model().panels.back());
        view->canvas().setTool(Tool::cutOut);
        view->zoomToFit();
    }

    const CutOutSession* session() const { return view->canvas().session<CutOutSession>(); }
    // A canvas point inside the subject, from picture pixels.
    Point at(double x, double y) const { return subject.origin + Point{x / 2, y / 2}; }
    static QRgb pixel(const CutOut::Result& result, int x, int y)
    {
        return result.image.pixel(x - int(result.bounds.minX()), y - int(result.bounds.minY()));
    }

    Rect subject;
};

TEST_F(CanvasCutOutTest, DraggedRegionStartsASessionThatRemovesTheBackground)
{
    view->canvas().sessions().beginCutOut(Rect(subject.origin, Size{3, 50}));
    EXPECT_FALSE(session());

    drag(subject.origin, {subject.maxX(), subject.maxY()});
    ASSERT_TRUE(session());
    EXPECT_EQ(session()->pixelsPerPoint(), 2);
    EXPECT_EQ(session()->source().size(), QSize(200, 200));
    ASSERT_TRUE(session()->result());
    EXPECT_EQ(session()->result()->bounds, Rect(40, 40, 120, 120));
    EXPECT_EQ(qAlpha(pixel(*session()->result(), 100, 100)), 255); // the pocket stays
    EXPECT_EQ(editor().model().panels.size(), 2u);                 // nothing placed yet

    // A press outside the region ends the session.
    click(Point{subject.minX() - 20, subject.minY() - 20});
    EXPECT_FALSE(session());
    EXPECT_FALSE(editor().history().canUndo());
}

TEST_F(CanvasCutOutTest, SeedsAreAddedAndTakenBack)
{
    view->canvas().sessions().beginCutOut(subject);
    ASSERT_TRUE(session() && session()->result());
    const CutOut::Result untouched = *session()->result();
    const Rect region = session()->region();

    key(Qt::Key_Delete);
    EXPECT_EQ(beeps, 1); // no seed to take back

    // A click in the pocket removes it.
    click(at(100.6, 100.2));
    ASSERT_EQ(session()->holes(), (std::vector<CutOut::Hole>{{{100, 100}, false}}));
    EXPECT_EQ(qAlpha(pixel(*session()->result(), 100, 100)), 0);

    // A double click on the ring leaves one seed that removes its colour everywhere.
    click(at(50, 50));
    click(at(50, 50), 50ms);
    ASSERT_EQ(session()->holes().size(), 2u);
    EXPECT_EQ(session()->holes().back(), (CutOut::Hole{{50, 50}, true}));
    EXPECT_FALSE(session()->result());

    key(Qt::Key_Delete);
    key(Qt::Key_Backspace);
    EXPECT_TRUE(session()->holes().empty());
    EXPECT_EQ(session()->result(), untouched);
    EXPECT_EQ(session()->region(), region);
    EXPECT_EQ(beeps, 1);
}

TEST_F(CanvasCutOutTest, SensitivityIsClampedAndKeptForTheNextSession)
{
    for (const auto& [given, kept] : {std::pair{1.4, 1.0}, {-0.2, 0.0}, {0.3, 0.3}}) {
        view->canvas().sessions().setCutOutSensitivity(given);
        EXPECT_EQ(view->canvas().sessions().cutOutSensitivity(), kept);
        EXPECT_EQ(settings.get(setting::cutOutSensitivity), kept);
    }
    // A running session follows the slider: at 1 the light ring counts as background too.
    view->canvas().sessions().setCutOutSensitivity(CutOut::defaultSensitivity);
    view->canvas().sessions().beginCutOut(subject);
    ASSERT_TRUE(session() && session()->result());
    view->canvas().sessions().setCutOutSensitivity(1);
    EXPECT_FALSE(session()->result());

    CanvasView next(document, settings, test::clipboard());
    EXPECT_EQ(next.canvas().sessions().cutOutSensitivity(), 1);
}

TEST_F(CanvasCutOutTest, ResultIsCopiedAsPngAndPlacedAsANewSelectedPanel)
{
    EXPECT_FALSE(view->canvas().sessions().copyCutOut());
    EXPECT_EQ(beeps, 1);
    view->canvas().sessions().placeCutOut();
    EXPECT_EQ(beeps, 2);

    view->canvas().sessions().beginCutOut(subject);
    ASSERT_TRUE(session() && session()->result());
    const std::optional<CanvasSessions::CutOutPNG> png = view->canvas().sessions().cutOutPNG();
    ASSERT_TRUE(png);
    EXPECT_EQ(png->fileName, document.imageName() + u" scontornato"_s);

    ASSERT_TRUE(view->canvas().sessions().copyCutOut());
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->data(QString::fromLatin1(Pasteboard::pngType)), png->data);
    EXPECT_TRUE(session()); // copying keeps the session

    key(Qt::Key_Return);
    EXPECT_FALSE(session());
    const DocumentModel& model = editor().model();
    ASSERT_EQ(model.panels.size(), 3u);
    EXPECT_EQ(model.panels.back().pixelsPerPoint, 2);
    EXPECT_EQ(model.panels.back().pixelSize, (Size{120, 120}));
    EXPECT_EQ(undoNames(), std::vector<QString>{u"Scontorna"_s});
    EXPECT_EQ(view->canvas().tool(), Tool::select);
    EXPECT_EQ(view->canvas().state().selectedPanel, editor().model().panels.back().id);
    EXPECT_EQ(beeps, 2);
}

TEST_F(CanvasCutOutTest, TheLabelIsTheCanvasBadgeOfTheOtherTools)
{
    // A flat region of the white panel, its label over the veiled white below it.
    const Rect white = frame(editor().model().panels.front());
    const Rect region(white.origin + Point{40, 40}, Size{120, 60});
    view->canvas().sessions().beginCutOut(region);
    ASSERT_TRUE(session());
    test::processEventsFor(10ms);
    const QImage shown = view->viewport()->grab().toImage();
    const double m = view->magnification();
    const QPoint corner = view->toViewport(Point{region.minX(), region.maxY() + 6 / m}).toPoint();
    // In the badge's padding, and just left of the badge.
    const QColor padding = shown.pixelColor(corner + QPoint(2, 3));
    const QColor veiled = shown.pixelColor(corner + QPoint(-4, 3));
    // The badge's fill is black at 75 %.
    EXPECT_NEAR(padding.red(), veiled.red() * 0.25, 2.5);
    EXPECT_NEAR(padding.green(), veiled.green() * 0.25, 2.5);
}

} // namespace
