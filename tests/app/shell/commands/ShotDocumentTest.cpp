// One-image documents from shots, files and clipboard pictures: density, orientation,
// stamp and window look as the opening state, and shots added as undo steps.

#include "app/shell/commands/ShotDocument.h"

#include "app/editor/canvas/CanvasView.h"

#include "app/support/DefaultsStore.h"
#include "app/support/ExportSettings.h"
#include "app/support/Settings.h"
#include "core/imaging/ImageCoding.h"
#include "support/ImageFixtures.h"
#include "support/OutsidePictures.h"
#include "support/TestClipboard.h"

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;

namespace {

// Builds a PNG that records `dpi` on both axes. PNG stores density per meter, so 144 dpi becomes
// qRound(144 / 0.0254) = 5669 dots per meter.
QByteArray pngAt(int dpi, QSize size = QSize(40, 20))
{
    QImage image = cornerImage(size.width(), size.height());
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    return pngOf(image);
}

// Builds a shot whose image, encoded bytes and density agree: 144 dpi data with pixelsPerPoint 2.
// Only the kind and the size vary between callers.
CapturedShot shotOf(CaptureKind kind, QSize size = QSize(40, 20))
{
    CapturedShot shot;
    shot.image = cornerImage(size.width(), size.height());
    shot.pngData = pngAt(144, size);
    shot.pixelsPerPoint = 2;
    shot.kind = kind;
    shot.sourceApp = SourceApplication{42, QStringLiteral("Terminale"), 7, {}};
    return shot;
}

class ShotDocumentTest : public testing::Test {
protected:
    NotificationCenter center;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), center};
    // A fixed UTC moment, so createdAt can be compared exactly.
    const QDateTime date = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
};

TEST_F(ShotDocumentTest, DensityFollowsTheRecordedDotsPerInch)
{
    // Density is read from the bytes. 144 dpi gives 2 pixels per point, while 143 dpi, 72 dpi and
    // bytes that decode to nothing all give 1.
    EXPECT_EQ(ShotDocument::pixelsPerPointOf(pngAt(144)), 2);
    EXPECT_EQ(ShotDocument::pixelsPerPointOf(pngAt(143)), 1);
    EXPECT_EQ(ShotDocument::pixelsPerPointOf(pngAt(72)), 1);
    EXPECT_EQ(ShotDocument::pixelsPerPointOf(QByteArray("no image")), 1);
}

TEST_F(ShotDocumentTest, AFileOpensAsOneCleanPanelWithItsBytesAndOrientation)
{
    // EXIF orientation 6 is the standard tag for an image stored a quarter turn away from how it
    // is shown.
    const QByteArray jpeg =
        withExifOrientation(ImageCoding::encode(cornerImage(40, 20), ImageType::jpeg, 1, 0.9).value(), 6);
    ShotDocument::Details details;
    details.fileExtension = QStringLiteral("JPG");
    details.createdAt = date;
    const auto document = ShotDocument::make(admitted(jpeg), details, settings);

    ASSERT_TRUE(document);
    ASSERT_EQ(document->model().panels.size(), 1u);
    const Panel& panel = document->model().panels.front();
    // The panel keeps the stored pixel size, 40×20, and records the turn apart as one quarter turn
    // instead of swapping the sides.
    EXPECT_EQ(panel.pixelSize, (Size{40, 20}));
    EXPECT_EQ(panel.orientation.quarterTurns, 1);
    EXPECT_EQ(panel.origin, (Point{0, 0}));
    const std::optional<ImageAsset> asset = document->images().asset(panel.imageID);
    ASSERT_TRUE(asset);
    // The asset keeps the file's bytes unchanged, while the extension given as "JPG" comes back
    // lowercased.
    EXPECT_EQ(asset->data, jpeg);
    EXPECT_EQ(asset->fileExtension, QStringLiteral("jpg"));
    EXPECT_FALSE(document->isEdited());
    EXPECT_FALSE(document->editor().history().canUndo());
    EXPECT_EQ(document->createdAt, date);
    // A header whose pixels are missing is admitted, and opens nothing.
    EXPECT_FALSE(ShotDocument::make(admitted(pngClaiming(40, 20)), details, settings));
}

TEST_F(ShotDocumentTest, AShotDocumentCarriesItsStampAndWindowLookWithoutUndoSteps)
{
    settings.set(setting::timestampOnShots, true);
    for (CaptureKind kind : {CaptureKind::area, CaptureKind::window}) {
        SCOPED_TRACE(testing::PrintToString(kind));
        const auto document = ShotDocument::make(shotOf(kind), date, settings);
        ASSERT_TRUE(document);
        const DocumentModel& model = document->model();
        ASSERT_EQ(model.panels.size(), 1u);
        EXPECT_EQ(model.panels.front().pixelsPerPoint, 2);
        // The stamp is counted on the panel and on the document together, so it may sit in either
        // place.
        EXPECT_EQ(model.panels.front().annotations.size() + model.annotations.size(), 1u); // the stamp
        // Only a window capture opens with 40 points of padding and a panel shadow; an area
        // capture has neither.
        EXPECT_EQ(model.padding, kind == CaptureKind::window ? 40 : 0);
        EXPECT_EQ(model.panelShadow, kind == CaptureKind::window);
        EXPECT_EQ(document->sourceAppName, QStringLiteral("Terminale"));
        EXPECT_FALSE(document->editor().history().canUndo());
        EXPECT_FALSE(document->isEdited());
    }
}

TEST_F(ShotDocumentTest, AnAddedShotIsOneUndoStep)
{
    const auto document = ShotDocument::make(shotOf(CaptureKind::area), date, settings);
    ASSERT_TRUE(document);
    EXPECT_TRUE(ShotDocument::add(shotOf(CaptureKind::area, QSize(30, 30)), *document));
    EXPECT_EQ(document->model().panels.size(), 2u);
    EXPECT_EQ(document->editor().history().undoActionName(), QStringLiteral("Aggiungi scatto"));
    // Undo is taken through a CanvasView over the document, the way a person would reach it.
    CanvasView shown(*document, settings, test::clipboard());
    shown.canvas().undo();
    EXPECT_EQ(document->model().panels.size(), 1u);

    CapturedShot broken = shotOf(CaptureKind::area);
    // The image field stays valid and only the PNG bytes are broken, and that alone makes add
    // fail.
    broken.pngData = "broken";
    EXPECT_FALSE(ShotDocument::add(broken, *document));
}

} // namespace
