// The cut-out session as a value: which regions start one, its seeds and their take-back,
// its sensitivity and its PNG; no widget.

#include "app/editor/canvas/sessions/CutOutSession.h"

#include "core/imaging/ImageCoding.h"

#include "support/ModelBuilders.h"
#include "support/RenderFixtures.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace vorlix;

namespace {

// One panel of 100 x 100 pixels at two pixels a point: white, with a light grey ring
// around a white pocket that the fill from the edges cannot reach.
struct Subject {
    Subject()
    {
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.fillRect(20, 20, 60, 60, QColor(220, 220, 225));
        painter.fillRect(40, 40, 20, 20, Qt::white);
        painter.end();
        images.add(test::uuid(2), image);
        Panel panel;
        panel.id = test::uuid(1);
        panel.imageID = test::uuid(2);
        panel.pixelSize = {100, 100};
        panel.pixelsPerPoint = 2;
        model.panels = {panel};
    }
    std::optional<CutOutSession> begin(const Rect& rect, double sensitivity = CutOut::defaultSensitivity) const
    {
        return CutOutSession::begin(model, rect, images, sensitivity);
    }

    DocumentModel model;
    test::TestImages images;
};

const Rect whole(0, 0, 50, 50);

TEST(CutOutSession, StartsOnARegionThatRendersAndKeepsWhatStandsOut)
{
    const Subject subject;
    EXPECT_FALSE(subject.begin(Rect(0, 0, 3, 50))) << "too narrow";
    EXPECT_FALSE(subject.begin(Rect(500, 500, 20, 20))) << "renders nothing";

    const std::optional<CutOutSession> flat = subject.begin(Rect(1, 1, 8, 8));
    ASSERT_TRUE(flat);
    EXPECT_FALSE(flat->result()) << "nothing of a flat region remains";
    EXPECT_FALSE(flat->png());

    const std::optional<CutOutSession> cutOut = subject.begin(whole);
    ASSERT_TRUE(cutOut && cutOut->result());
    EXPECT_EQ(cutOut->pixelsPerPoint(), 2);
    EXPECT_EQ(cutOut->source().size(), QSize(100, 100));
    EXPECT_EQ(cutOut->result()->bounds, Rect(20, 20, 60, 60));
    const std::optional<QByteArray> png = cutOut->png();
    ASSERT_TRUE(png);
    EXPECT_EQ(ImageCoding::decode(*png).size(), QSize(60, 60));
}

TEST(CutOutSession, SeedsRemoveMoreAndAreTakenBackInTurn)
{
    const Subject subject;
    CutOutSession cutOut = *subject.begin(whole);
    const CutOut::Result untouched = *cutOut.result();
    EXPECT_FALSE(cutOut.removeLastHole(CutOut::defaultSensitivity));

    // In points, cut to whole pixels: the pocket goes.
    cutOut.addHole({25.3, 25.1}, false, CutOut::defaultSensitivity);
    ASSERT_EQ(cutOut.holes(), (std::vector<CutOut::Hole>{{{50, 50}, false}}));
    const QRgb pocket = cutOut.result()->image.pixel(50 - 20, 50 - 20);
    EXPECT_EQ(qAlpha(pocket), 0);

    // A double click on the ring replaces its first click's seed and takes its colour
    // everywhere: nothing is left.
    cutOut.addHole({12, 12}, false, CutOut::defaultSensitivity);
    cutOut.addHole({12, 12}, true, CutOut::defaultSensitivity);
    EXPECT_EQ(cutOut.holes().size(), 2u);
    EXPECT_FALSE(cutOut.result());

    EXPECT_TRUE(cutOut.removeLastHole(CutOut::defaultSensitivity));
    EXPECT_TRUE(cutOut.removeLastHole(CutOut::defaultSensitivity));
    EXPECT_EQ(cutOut.result(), untouched);

    // At the highest sensitivity the light ring is background too.
    cutOut.setSensitivity(1);
    EXPECT_FALSE(cutOut.result());
}

} // namespace
