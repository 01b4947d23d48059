/*
 * Tests the geometry of RadialRing and the behaviour of RadialColorMenu. dotCenter and index map
 * between a dot number and a point in the ring's 170-square local space: ten dots at radius 58
 * around (85, 85), going clockwise from the top, each hit within 15 points of its centre. The
 * fixture stores the standard palette reversed, so the ring's colours can be told apart from the
 * standard order. It opens the menu at (400, 300) with a callback that records each choice under a
 * name, and sends mouse events straight to the ring widget. What is drawn is checked from a grab
 * of the widget.
 */
#include "app/editor/inspectors/RadialColorMenu.h"

#include "app/support/DefaultsStore.h"
#include "app/support/NotificationCenter.h"
#include "app/support/Settings.h"
#include "app/support/StyleSettings.h"
#include "core/shapes/QtConversions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>
#include <numbers>

namespace vorlix {
namespace {

using namespace Qt::StringLiterals;

TEST(RadialRing, DotsGoClockwiseFromTheTopAndAreHitWithinFifteenPoints)
{
    // Ten dots sit 36° apart.
    const double step = 2 * std::numbers::pi / 10;
    struct Case {
        std::size_t index;
        QPointF centre;
    };
    // Dot 0 is 58 above the centre at y 27, and dot 5 is 58 below at y 143. Dot 1 is at about
    // (119.1, 38.1), and dot 9 mirrors it across x 85.
    for (const Case& c : {Case{0, {85, 27}}, Case{1, {85 + 58 * std::sin(step), 85 - 58 * std::cos(step)}},
                          Case{5, {85, 143}}, Case{9, {85 - 58 * std::sin(step), 85 - 58 * std::cos(step)}}}) {
        SCOPED_TRACE(c.index);
        const QPointF centre = RadialRing::dotCenter(c.index, 10);
        EXPECT_NEAR(centre.x(), c.centre.x(), 1e-9);
        EXPECT_NEAR(centre.y(), c.centre.y(), 1e-9);
        EXPECT_EQ(RadialRing::index(centre, 10), c.index);
    }

    struct Hit {
        QPointF point;
        std::optional<std::size_t> index;
    };
    // Exactly 15 from a dot's centre still hits it, while 15.5 misses. The centre of the ring and
    // a far corner hit nothing.
    for (const Hit& h : {Hit{{85 + 15, 27}, 0}, Hit{{85, 27 - 15}, 0}, Hit{{85 + 15.5, 27}, std::nullopt},
                         Hit{{85, 85}, std::nullopt}, Hit{{85, 143 + 15}, 5}, Hit{{5, 5}, std::nullopt}}) {
        SCOPED_TRACE(testing::Message() << h.point.x() << ", " << h.point.y());
        EXPECT_EQ(RadialRing::index(h.point, 10), h.index);
    }
}

struct RadialMenuTest : testing::Test {
    void SetUp() override
    {
        Palette palette = Palette::standard();
        // Reversed so that a fallback to the standard palette shows up as a difference.
        std::reverse(palette.colors.begin(), palette.colors.end());
        settings.set(setting::palette, palette);
        colors = palette.colors;
    }

    // Shows a ring whose choices are counted under `name`.
    void open(const QString& name, std::optional<RGBAColor> current = std::nullopt)
    {
        // name is copied into the callback, so each choice stays tagged with the ring that made
        // it.
        menu.show({400, 300}, current, [this, name](RGBAColor color) { chosen.emplace_back(name, color); });
        QApplication::processEvents();
    }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton)
    {
        RadialColorView* ring = menu.ring();
        // A move carries no button, while a press carries the given one both as its button and
        // among the held buttons.
        QMouseEvent event(type, at, ring->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                          type == QEvent::MouseMove ? Qt::NoButton : button, {});
        QApplication::sendEvent(ring, &event);
        QApplication::processEvents();
    }
    // Sends only a press; the tests expect the ring to choose or close on it without a release.
    void click(QPointF at, Qt::MouseButton button = Qt::LeftButton) { mouse(QEvent::MouseButtonPress, at, button); }

    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    RadialColorMenu menu{settings};
    std::vector<RGBAColor> colors;
    std::vector<std::pair<QString, RGBAColor>> chosen;
};

TEST_F(RadialMenuTest, AClickOnADotChoosesItsColourAndAnythingElseClosesTheRing)
{
    open(u"a"_s);
    ASSERT_TRUE(menu.ring());
    // The ring is centred on the requested point: 400 − 85 = 315 and 300 − 85 = 215, and it is 170
    // square.
    EXPECT_EQ(menu.ring()->geometry(), QRect(315, 215, 170, 170));
    EXPECT_EQ(menu.ring()->colors(), colors);
    // Ten points right of dot 3 is still within its 15, so dot 3's colour is chosen.
    click(RadialRing::dotCenter(3, 10) + QPointF(10, 0));
    EXPECT_FALSE(menu.ring());
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].second, colors[3]);

    struct Dismissal {
        const char* name;
        std::function<void(RadialMenuTest&)> act;
    };
    const Dismissal dismissals[] = {
        {"centre",
         [](RadialMenuTest& t) {
             t.click({85, 85});
         }},
        {"between dots",
         [](RadialMenuTest& t) {
             // (85, 55) is 28 below dot 0, too far to hit it.
             t.click({85, 55});
         }},
        {"outside",
         [](RadialMenuTest& t) {
             t.click({-40, 90});
         }},
        {"right click on a dot", [](RadialMenuTest& t) { t.click(RadialRing::dotCenter(0, 10), Qt::RightButton); }},
        {"Escape",
         [](RadialMenuTest& t) {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, {});
             QApplication::sendEvent(t.menu.ring(), &key);
         }},
        {"hidden", [](RadialMenuTest& t) { t.menu.ring()->hide(); }},
    };
    for (const Dismissal& d : dismissals) {
        SCOPED_TRACE(d.name);
        open(u"b"_s);
        ASSERT_TRUE(menu.ring());
        d.act(*this);
        QApplication::processEvents();
        EXPECT_FALSE(menu.ring());
        // None of the dismissals may add a choice, so the count stays at the first one.
        EXPECT_EQ(chosen.size(), 1u);
    }
}

TEST_F(RadialMenuTest, OpeningAgainReplacesTheRingAndOnlyTheNewOneChooses)
{
    open(u"first"_s);
    // A QPointer becomes null once the old ring is deleted, so it can be checked after the
    // deferred deletes below.
    const QPointer<RadialColorView> first = menu.ring();
    open(u"second"_s);
    ASSERT_TRUE(menu.ring());
    EXPECT_NE(menu.ring(), first.data());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!first || !first->isVisible());
    // A click on the new ring reports under "second"; the first ring's callback must not fire.
    click(RadialRing::dotCenter(7, 10));
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], std::pair(u"second"_s, colors[7]));
}

TEST_F(RadialMenuTest, AnInvalidStoredPaletteShowsTheStandardOne)
{
    // Nine colours make the stored palette invalid, so the ring shows the standard one.
    settings.set(setting::palette, Palette{std::vector<RGBAColor>(9, RGBAColor::black())});
    open(u"a"_s);
    ASSERT_TRUE(menu.ring());
    EXPECT_EQ(menu.ring()->colors(), Palette::standard().colors);
}

// The colour drawn at a distance from a dot's centre, to the right of it.
QColor drawnBeside(RadialColorView& ring, std::size_t index, double distance)
{
    // Grabs the widget as drawn, and scales the logical point by the image's device pixel ratio to
    // find the pixel.
    const QImage image = ring.grab().toImage();
    const QPointF at = RadialRing::dotCenter(index, ring.colors().size()) + QPointF(distance, 0);
    const double scale = image.devicePixelRatio();
    return image.pixelColor(int(at.x() * scale), int(at.y() * scale));
}

TEST_F(RadialMenuTest, TheDotUnderThePointerGrows)
{
    open(u"a"_s);
    RadialColorView& ring = *menu.ring();
    const QColor dot = toQColor(colors[4]);
    // 13.5 right of the centre lies outside the resting dot but inside the grown one, so only
    // hovering gives that pixel the dot's colour.
    EXPECT_NE(drawnBeside(ring, 4, 13.5), dot);
    // Five below the centre is within the hit distance, so dot 4 becomes hovered.
    mouse(QEvent::MouseMove, RadialRing::dotCenter(4, 10) + QPointF(0, 5));
    EXPECT_EQ(ring.hovered(), 4u);
    EXPECT_EQ(drawnBeside(ring, 4, 13.5), dot);
    mouse(QEvent::MouseMove, {85, 85});
    EXPECT_EQ(ring.hovered(), std::nullopt);
    EXPECT_NE(drawnBeside(ring, 4, 13.5), dot);
}

TEST_F(RadialMenuTest, OnlyAnExactPaletteColourIsMarkedAsCurrent)
{
    struct Case {
        const char* name;
        std::optional<RGBAColor> current;
        std::optional<std::size_t> marked;
    };
    // Only exact equality marks a dot; an alpha of 0.999 counts as no palette colour.
    const Case cases[] = {
        {"palette colour", colors[6], 6},
        {"nearly it", colors[6].withAlpha(0.999), std::nullopt},
        {"none", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(u"a"_s, c.current);
        // Each case opens a new ring, which replaces the one from the case before.
        RadialColorView& ring = *menu.ring();
        // The mark is dark on the light disc.
        for (std::size_t i = 0; i < colors.size(); ++i)
            EXPECT_EQ(drawnBeside(ring, i, 15).lightness() < 128, c.marked == i) << i;
    }
}

} // namespace
} // namespace vorlix
