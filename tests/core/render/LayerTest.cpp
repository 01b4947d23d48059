/*
 * Tests of Layer, an offscreen surface opened on a painter over an optional area with an optional
 * opacity, whose drawing is composited back onto the painter when it is ended or goes out of
 * scope. The tests check group opacity, cleared holes, nested opacities, sizing in device pixels
 * within the painter's clip, discarding of empty areas, and that a partial repaint gives the same
 * pixels as a full one.
 */
#include "core/render/Layer.h"

#include <QLinearGradient>
#include <QPainterPath>

#include <gtest/gtest.h>

using namespace vorlix;

namespace {

QImage canvas(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

} // namespace

TEST(Layer, OpacityAppliesToTheGroupNotToEachShape)
{
    QImage target = canvas(40, 20, Qt::white);
    QPainter painter(&target);
    {
        // Two red rectangles overlapping at x 15 to 25 go into one half-opaque layer; with opacity
        // applied per shape the overlap would come out darker.
        Layer layer(painter, QRectF(0, 0, 40, 20), 0.5);
        layer.painter().fillRect(QRectF(0, 0, 25, 20), Qt::red);
        layer.painter().fillRect(QRectF(15, 0, 25, 20), Qt::red);
    }
    painter.end();
    // The overlap is no darker than either shape alone.
    EXPECT_EQ(target.pixel(20, 10), target.pixel(5, 10));
    EXPECT_EQ(target.pixel(20, 10), target.pixel(35, 10));
    // Red at half opacity over white leaves green near 128.
    EXPECT_NEAR(qGreen(target.pixel(20, 10)), 128, 1);
}

TEST(Layer, ClearedHolesShowWhatLiesUnderneath)
{
    QImage target = canvas(30, 30, Qt::blue);
    QPainter painter(&target);
    {
        // No area and no opacity: the layer covers the painter, and the half-black fill shows as
        // drawn.
        Layer dim(painter, std::nullopt);
        QPainter& p = dim.painter();
        p.fillRect(QRectF(0, 0, 30, 30), QColor(0, 0, 0, 128));
        // Clear mode punches a transparent hole in the layer, so the blue under it shows
        // unchanged, while elsewhere black at alpha 128 halves blue to about 127.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(QRectF(10, 10, 10, 10), Qt::black);
    }
    painter.end();
    EXPECT_EQ(target.pixel(15, 15), qRgb(0, 0, 255));
    EXPECT_NEAR(qBlue(target.pixel(2, 2)), 127, 1);
}

TEST(Layer, NestedLayersMultiplyTheirOpacities)
{
    QImage target = canvas(10, 10, Qt::transparent);
    QPainter painter(&target);
    {
        Layer outer(painter, std::nullopt, 0.5);
        // The inner layer draws into the outer layer's painter, so its result lands in the outer
        // layer before reaching the target.
        Layer inner(outer.painter(), std::nullopt, 0.5);
        inner.painter().fillRect(QRectF(0, 0, 10, 10), Qt::black);
        // inner is ended before the outer painter draws again; left half: 0.5 x 0.5 x 255 gives
        // alpha 64, right half: the outer's own opaque black over it, at 0.5, gives 128.
        inner.end();
        outer.painter().fillRect(QRectF(5, 0, 5, 10), Qt::black);
    }
    painter.end();
    EXPECT_NEAR(qAlpha(target.pixel(2, 5)), 64, 1);
    EXPECT_NEAR(qAlpha(target.pixel(7, 5)), 128, 1);
}

TEST(Layer, WorksInDevicePixelsWithinClipAndBounds)
{
    // Two device pixels per logical one and a zoom of 2: a logical half-point
    // rectangle covers exactly two device pixels, sharp.
    QImage target = canvas(40, 40, Qt::white);
    target.setDevicePixelRatio(2);
    QPainter painter(&target);
    painter.scale(2, 2);
    painter.setClipRect(QRectF(0, 0, 5, 10));
    {
        Layer layer(painter, QRectF(1, 1, 8, 8));
        // Area (1, 1, 8, 8) at four device pixels per unit is (4, 4, 32, 32); intersected with the
        // clip (0, 0, 5, 10), device (0, 0, 20, 40), it becomes (4, 4, 16, 32).
        EXPECT_EQ(layer.deviceArea(), QRect(4, 4, 16, 32));
        layer.painter().fillRect(QRectF(1, 1, 0.5, 0.5), Qt::black);
        layer.painter().fillRect(QRectF(6, 1, 2, 2), Qt::black); // outside the clip
    }
    // The layer must leave the painter's own clip in place.
    EXPECT_TRUE(painter.hasClipping());
    painter.end();
    // The half-point square at 1 covers device pixels 4 and 5 only, with white at 3 and 6; pixel
    // 25 lies at logical 6.25, past the clip, so the second fill never shows.
    EXPECT_EQ(target.pixel(3, 4), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(4, 4), qRgb(0, 0, 0));
    EXPECT_EQ(target.pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(target.pixel(6, 5), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(25, 5), qRgb(255, 255, 255));
}

TEST(Layer, EmptyAreasDiscardTheirDrawing)
{
    QImage target = canvas(10, 10, Qt::white);
    QPainter painter(&target);
    painter.setClipRect(QRectF(0, 0, 5, 5));
    Layer layer(painter, QRectF(6, 6, 3, 3));
    // Area 6 to 9 lies wholly outside the clip 0 to 5, so the layer is empty and whatever is drawn
    // into it is thrown away when it ends.
    EXPECT_TRUE(layer.isEmpty());
    layer.painter().fillRect(QRectF(0, 0, 10, 10), Qt::black);
    layer.end();
    painter.end();
    EXPECT_EQ(target.pixel(2, 2), qRgb(255, 255, 255));
}

// What a layer draws into a pixel does not hang on which part of the target is painted:
// a band of rows painted alone comes out as in the whole drawing, the thin line (stroked
// from its ends as clipped to the device) and the gradient (stepped along each span) too.
TEST(Layer, DrawsEachPixelAlikeWhicheverPartIsPainted)
{
    // Draws a 0.7 opaque layer with antialiased crossing lines and a gradient fill; the same
    // function serves for the whole image and for each band.
    const auto draw = [](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        Layer layer(painter, QRectF(2, 3, 190, 90), 0.7);
        QPainter& p = layer.painter();
        QPainterPath lines;
        lines.moveTo(2.5, 3.3);
        lines.lineTo(191.7, 91.1);
        lines.moveTo(190.1, 4.2);
        lines.lineTo(3.7, 88.9);
        p.strokePath(lines, QPen(Qt::blue, 1));
        QLinearGradient light(0, 0, 190, 37);
        light.setColorAt(0, Qt::red);
        light.setColorAt(1, Qt::yellow);
        p.fillRect(QRectF(2.3, 50.2, 189.4, 20.5), light);
    };
    QImage whole = canvas(200, 100, Qt::white);
    {
        QPainter painter(&whole);
        draw(painter);
    }
    // Bands of 16 rows start at several offsets, some crossing the lines, some the gradient.
    for (const int first : {5, 13, 37, 51, 64}) {
        SCOPED_TRACE(first);
        QImage part = canvas(200, 100, Qt::white);
        {
            QPainter painter(&part);
            painter.setClipRect(0, first, 200, 16);
            draw(painter);
        }
        // The band must equal the whole drawing exactly, and the row just above it must stay
        // white, showing the clip held.
        EXPECT_EQ(part.copy(0, first, 200, 16), whole.copy(0, first, 200, 16));
        EXPECT_EQ(part.pixel(100, first - 1), qRgb(255, 255, 255));
    }
}
