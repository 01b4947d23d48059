/*
 * Checks the overlay's painting as pure functions: where the loupe and the size label go, the
 * texts they show, the hint, and what paintSelection draws into an offscreen image. The frozen
 * picture gives each pixel a distinct colour, so painted pixels can be compared with the source
 * pixel they should copy or dim. changedRegion is checked by painting the new state only inside it
 * over the old picture and requiring the result to equal a whole repaint.
 */
#include "app/capture/SelectionPainter.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

using namespace vorlix;

namespace {

// Every pixel of the picture its own colour, so a shifted or stretched copy shows.
QImage patternedPicture(QSize pixels)
{
    // RGB32 stores each pixel as one QRgb word, so a scanline can be written as an array.
    // Multipliers 7 and 13 are coprime with 256, so red repeats only every 256 columns and green
    // only every 256 rows.
    QImage picture(pixels, QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            line[x] = qRgb((x * 7) % 256, (y * 13) % 256, ((x + y) * 3 + 40) % 256);
    }
    return picture;
}

SelectionViewState screenOf(SelectionMode mode, double scale = 1, QSizeF size = {400, 300})
{
    SelectionViewState state;
    state.size = size;
    state.scale = scale;
    state.mode = mode;
    // The frozen picture is in device pixels: 400 × 300 points at scale 2 gives 800 × 600.
    state.frozen = patternedPicture((size * scale).toSize());
    return state;
}

QImage blankTarget(const SelectionViewState& state)
{
    QImage target((state.size * state.scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // With the device pixel ratio set, the painter works in view points while the image holds
    // device pixels. The magenta fill shows through anywhere paintSelection leaves untouched.
    target.setDevicePixelRatio(state.scale);
    target.fill(Qt::magenta);
    return target;
}

QImage paintWhole(const SelectionViewState& state)
{
    QImage target = blankTarget(state);
    QPainter painter(&target);
    paintSelection(painter, state, state.bounds());
    return target;
}

// The pixel of the device at view point `p`.
QRgb at(const QImage& image, const SelectionViewState& state, QPointF p)
{
    // Coordinates are truncated: (99.5, 120) reads device pixel (99, 120) at scale 1 and (199,
    // 240) at scale 2.
    return image.pixel(int(p.x() * state.scale), int(p.y() * state.scale));
}

// Three quarters in integer arithmetic, e.g. 200 → 150; the checks allow 1 for rounding in the
// painter.
int dimmed(int channel) { return channel * 3 / 4; }

} // namespace

TEST(SelectionPainter, LoupeSitsBesideThePointerAndTurnsAtTheEdges)
{
    struct Case {
        QPointF mouse;
        QPointF expected;
    };
    const QSizeF bounds(400, 300);
    // From the cases, the loupe's corner is the pointer plus 26 when it fits. On the left it is
    // the pointer minus 111 (26 + 85), e.g. 285.5 → 174.5. Above it is the pointer minus 137, e.g.
    // 160 → 23 and 299 → 162.
    const Case cases[] = {
        {{100, 100}, {126, 126}},     {{285, 100}, {311, 126}}, // 311 + 85 is exactly the 4-point margin
        {{285.5, 100}, {174.5, 126}},                           // left of the pointer
        {{100, 159}, {126, 185}},                               // room for the loupe and its coordinates below
        {{100, 160}, {126, 23}},                                // above the pointer, the coordinates between
        {{399, 299}, {288, 162}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mouse.x() << ", " << c.mouse.y());
        EXPECT_EQ(loupeRect(c.mouse, bounds), QRectF(c.expected, QSizeF(85, 85)));
    }
}

TEST(SelectionPainter, SizeLabelGoesBelowAboveOrInsideAndReadsPixels)
{
    struct Case {
        const char* what;
        QRectF selection;
        QPointF expected;
    };
    const QSizeF bounds(400, 300);
    const QSizeF label(80, 20);
    // Label 80 × 20 with a 6-point gap. Below: bottom 70 + 6 = 76. Above: top 100 − 20 − 6 = 74.
    // Inside: 10 + 6 = 16. At the right edge x is held at 400 − 80 = 320 while y is 30 + 6 = 36.
    const Case cases[] = {
        {"below", {10, 20, 100, 50}, {10, 76}},
        {"above, no room below", {10, 100, 100, 180}, {10, 74}},
        {"inside, no room either way", {10, 10, 100, 280}, {16, 16}},
        {"kept on the screen", {390, 20, 10, 10}, {320, 36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(labelOrigin(c.selection, label, bounds), c.expected);
    }

    // Sizes are scaled to pixels: 100 × 50 points at scale 2 read 200 × 100.
    EXPECT_EQ(sizeLabelText(QRectF(3, 4, 100, 50), 2), u"200 × 100");
    EXPECT_EQ(sizeLabelText(QRectF(0, 0, 100.75, 0.4), 2), u"201 × 0") << "fractions of pixels are dropped";
}

// The loupe names the pixel under the pointer in the pixels the size label counts: on a
// screen of scale 2, a selection dragged from (150, 150) to (950, 650) points reads
// 1600 × 1000 with the pointer at 1900 × 1300, not at 950 × 650.
TEST(SelectionPainter, TheLoupeAndTheSizeLabelCountTheSamePixels)
{
    EXPECT_EQ(sizeLabelText(QRectF(QPointF(150, 150), QPointF(950, 650)), 2), u"1600 × 1000");
    // Point times scale, truncated: 950.7 × 2 = 1901.4 → 1901, and 10.6 × 1.5 = 15.9 → 15, 3 × 1.5
    // = 4.5 → 4.
    EXPECT_EQ(loupeCoordinatesText({950, 650}, 2), u"1900 × 1300");
    EXPECT_EQ(loupeCoordinatesText({950.7, 650.2}, 2), u"1901 × 1300") << "the pixel the centre block shows";
    EXPECT_EQ(loupeCoordinatesText({950.7, 650.2}, 1), u"950 × 650");
    EXPECT_EQ(loupeCoordinatesText({10.6, 3}, 1.5), u"15 × 4");
}

TEST(SelectionPainter, HintTellsWhatTheModeExpectsOnThisScreen)
{
    struct Case {
        SelectionMode mode;
        double scale;
        const char16_t* expected;
        bool picksWindows = true;
    };
    // The fixed 800 × 600 frame is too large for a 400 × 300 screen at scale 1, but at scale 2 the
    // same screen has 800 × 600 pixels, so the frame fits and the normal hint shows.
    const Case cases[] = {
        {SelectionMode::area(), 1, u""},
        {SelectionMode::window(), 1,
         u"Clic su una finestra per catturarla · Maiusc+clic per sceglierne più di una, poi Invio · Esc annulla"},
        {SelectionMode::allInOne(), 1,
         u"Trascina per un'area · clic su una finestra · F per lo schermo intero · Esc annulla"},
        // A session that cannot capture a window (Wayland) offers no click on one.
        {SelectionMode::allInOne(), 1, u"Trascina per un'area · F per lo schermo intero · Esc annulla", false},
        {SelectionMode::fixed({.width = 16, .height = 9, .ratioOnly = true}), 1,
         u"Trascina: l'area resta in proporzione 16 : 9 · Esc annulla"},
        {SelectionMode::fixed({.width = 400, .height = 300}), 1,
         u"Clic o Invio: scatta · Frecce: sposta di 1 pixel (Maiusc: 10) · Esc annulla"},
        {SelectionMode::fixed({.width = 800, .height = 600}), 1,
         u"800 × 600 px è più grande di questo schermo · Esc annulla"},
        {SelectionMode::fixed({.width = 800, .height = 600}), 2,
         u"Clic o Invio: scatta · Frecce: sposta di 1 pixel (Maiusc: 10) · Esc annulla"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode.size.title().toStdString() << " at " << c.scale);
        // The default 400 × 300 screen, whose pixel size grows with the scale.
        SelectionViewState state = screenOf(c.mode, c.scale);
        state.picksWindows = c.picksWindows;
        EXPECT_EQ(hintText(state), QString::fromUtf16(c.expected));
    }
}

TEST(SelectionPainter, VeilDimsAllButTheSelection)
{
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        SelectionViewState state = screenOf(SelectionMode::area(), scale);
        const QPointF inside(120, 110);
        const QPointF outside(300, 250);

        QImage picture = paintWhole(state);
        for (QPointF p : {inside, outside}) {
            const QRgb frozen = at(state.frozen, state, p);
            // With no start and current, the whole screen is dimmed, including the point that
            // later falls inside the selection.
            EXPECT_NEAR(qRed(at(picture, state, p)), dimmed(qRed(frozen)), 1) << "no selection: all dimmed";
        }

        // The selection spans 100–200 × 100–150, so (120, 110) lies inside it and (300, 250)
        // outside.
        state.start = QPointF(100, 100);
        state.current = QPointF(200, 150);
        picture = paintWhole(state);
        EXPECT_EQ(at(picture, state, inside), at(state.frozen, state, inside));
        const QRgb frozen = at(state.frozen, state, outside);
        EXPECT_NEAR(qGreen(at(picture, state, outside)), dimmed(qGreen(frozen)), 1);
        // Half a point left of the edge is device pixel 99 at scale 1 and 199 at scale 2. Both are
        // white frame, while the pixel at x = 100 is still the undimmed picture.
        EXPECT_EQ(at(picture, state, QPointF(99.5, 120)), qRgb(255, 255, 255)) << "the frame lies outside";
        EXPECT_EQ(at(picture, state, QPointF(100, 120)), at(state.frozen, state, QPointF(100, 120)));
    }
}

TEST(SelectionPainter, LoupeShowsPictureBlocksAndBlackBeyondItsEdge)
{
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        SelectionViewState state = screenOf(SelectionMode::area(), scale);
        struct Probe {
            QPointF mouse;
            int column; // block in the loupe, 0 … 16, 8 under the pointer
            int row;
        };
        // The loupe shows 17 × 17 blocks of 5 points; block c shows device pixel int(mouse ×
        // scale) − 8 + c. At (1, 2), block (2, 4) asks for pixel (−5, −2), which is black. At
        // (399.5, 299.5), column 12 asks for x = 403 at scale 1 or 803 at scale 2, past the
        // picture, also black. The probe at 100 + 1/scale moves exactly one device pixel.
        for (const Probe probe : {Probe{{100, 100}, 5, 5}, Probe{{100 + 1 / scale, 60}, 11, 6}, Probe{{1, 2}, 2, 4},
                                  Probe{{1, 2}, 10, 10}, Probe{{399.5, 299.5}, 12, 6}}) {
            SCOPED_TRACE(testing::Message() << probe.mouse.x() << ", " << probe.mouse.y() << " block " << probe.column
                                            << ", " << probe.row);
            state.mouse = probe.mouse;
            const QImage picture = paintWhole(state);
            const QRectF loupe = loupeRect(probe.mouse, state.size);
            const QPoint pixel(int(probe.mouse.x() * scale) - 8 + probe.column,
                               int(probe.mouse.y() * scale) - 8 + probe.row);
            const QRgb expected = state.frozen.rect().contains(pixel) ? state.frozen.pixel(pixel) : qRgb(0, 0, 0);
            // The block's inside, clear of the grid lines on its edges.
            const QPointF block = loupe.topLeft() + QPointF(5 * probe.column, 5 * probe.row);
            // Offsets 1 to 3.5 stay within the 5-point block and off the grid lines at its edges.
            for (double dy : {1.0, 2.5, 3.5}) {
                for (double dx : {1.0, 2.5, 3.5})
                    EXPECT_EQ(at(picture, state, block + QPointF(dx, dy)), expected) << dx << ", " << dy;
            }
        }
    }
}

TEST(SelectionPainter, LoupeOnlyWithAPointerAFrozenPictureTheSettingAndOutsideTheWindowMode)
{
    SelectionViewState shown = screenOf(SelectionMode::area());
    shown.mouse = QPointF(100, 100);
    SelectionViewState without = shown;
    without.mouse.reset();
    // The pointer alone changes the picture here, by drawing the loupe; each case below must make
    // that difference vanish.
    EXPECT_NE(paintWhole(shown), paintWhole(without));

    const std::pair<const char*, std::function<void(SelectionViewState&)>> cases[] = {
        {"setting off", [](SelectionViewState& s) { s.showsLoupe = false; }},
        {"window mode", [](SelectionViewState& s) { s.mode = SelectionMode::window(); }},
        {"no frozen picture", [](SelectionViewState& s) { s.frozen = QImage(); }},
    };
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        SelectionViewState withPointer = shown;
        change(withPointer);
        SelectionViewState withoutPointer = without;
        change(withoutPointer);
        EXPECT_EQ(paintWhole(withPointer), paintWhole(withoutPointer));
    }
}

TEST(SelectionPainter, HoveredWindowThatIsPickedIsDrawnAsPickedOnly)
{
    SelectionViewState state = screenOf(SelectionMode::window());
    state.windows = {{.id = 7, .rect = QRectF(50, 50, 200, 150)}};
    state.chosen = {7};
    SelectionViewState hovering = state;
    hovering.mouse = QPointF(100, 100);
    // Hovering a picked window adds nothing over its picked look.
    EXPECT_EQ(paintWhole(hovering), paintWhole(state));

    SelectionViewState hoveringOnly = hovering;
    hoveringOnly.chosen.clear();
    const QImage picked = paintWhole(state);
    const QImage hovered = paintWhole(hoveringOnly);
    const QPointF inside(150, 120);
    const QRgb frozen = at(state.frozen, state, inside);
    // The accent tints the picked window more than the hovered one.
    const auto distance = [&](QRgb c) {
        return std::abs(qRed(c) - dimmed(qRed(frozen))) + std::abs(qGreen(c) - dimmed(qGreen(frozen))) +
               std::abs(qBlue(c) - dimmed(qBlue(frozen)));
    };
    EXPECT_GT(distance(at(picked, state, inside)), distance(at(hovered, state, inside)));
    EXPECT_GT(distance(at(hovered, state, inside)), 0);
}

// Painting the newer state over the older picture, only where they differ, must give
// the picture of the newer state painted whole.
TEST(SelectionPainter, RepaintingTheChangedRegionGivesTheWholePicture)
{
    using Change = std::function<void(SelectionViewState&)>;
    struct Case {
        const char* what;
        SelectionMode mode;
        Change before;
        Change after;
        bool frozen = true;
    };
    const std::vector<CandidateWindow> windows{{.id = 1, .rect = QRectF(30, 40, 150, 120)},
                                               {.id = 2, .rect = QRectF(160, 90, 200, 160)}};
    const auto pointer = [](QPointF p) { return [p](SelectionViewState& s) { s.mouse = p; }; };
    const auto press = [](QPointF from, QPointF to) {
        return [from, to](SelectionViewState& s) {
            s.start = from;
            s.current = to;
            s.mouse = to;
        };
    };
    const Case cases[] = {
        {"pointer moves", SelectionMode::area(), pointer({100, 100}), pointer({103, 101})},
        {"pointer moves by a pixel", SelectionMode::area(), pointer({100, 100}), pointer({100.5, 100})},
        {"loupe turns at the right edge", SelectionMode::area(), pointer({280, 100}), pointer({300, 100})},
        {"loupe over the picture's edge", SelectionMode::area(), pointer({5, 8}), pointer({2, 1})},
        {"pointer arrives", SelectionMode::area(), [](SelectionViewState&) {}, pointer({200, 150})},
        {"pointer leaves", SelectionMode::area(), pointer({100, 100}), [](SelectionViewState& s) { s.mouse.reset(); }},
        {"press begins", SelectionMode::area(), pointer({50, 50}), press({50, 50}, {50, 50})},
        {"drag grows", SelectionMode::area(), press({50, 50}, {150, 120}), press({50, 50}, {160, 140})},
        {"drag shrinks", SelectionMode::area(), press({50, 50}, {150, 120}), press({50, 50}, {120, 90})},
        {"drag turns over its start", SelectionMode::area(), press({50, 50}, {150, 120}), press({50, 50}, {30, 20})},
        {"label moves above", SelectionMode::area(), press({50, 150}, {150, 260}), press({50, 150}, {150, 285})},
        {"press ends", SelectionMode::area(), press({50, 50}, {150, 120}), pointer({150, 120})},
        {"loupe toggled", SelectionMode::area(), pointer({100, 100}),
         [](SelectionViewState& s) {
             s.mouse = QPointF(100, 100);
             s.showsLoupe = false;
         }},
        {"hover moves to another window", SelectionMode::allInOne(), pointer({60, 60}), pointer({300, 200})},
        {"hover leaves the windows", SelectionMode::window(), pointer({60, 60}), pointer({390, 290})},
        {"window picked", SelectionMode::window(), pointer({60, 60}),
         [](SelectionViewState& s) {
             s.mouse = QPointF(60, 60);
             s.chosen = {1};
         }},
        {"selection hides the hover", SelectionMode::allInOne(), pointer({60, 60}), press({60, 60}, {90, 80})},
        {"fixed frame follows the pointer", SelectionMode::fixed({.width = 120, .height = 80}), pointer({100, 100}),
         pointer({107, 95})},
        {"proportion with fractional edges", SelectionMode::fixed({.width = 7, .height = 3, .ratioOnly = true}),
         press({40, 40}, {150, 100}), press({40, 40}, {171, 113})},
        {"drag over the live screen", SelectionMode::area(), press({50, 50}, {150, 120}), press({50, 50}, {160, 140}),
         false},
    };
    // Each case runs at scale 1 and 2, since region edges at fractional points fall between device
    // pixels differently.
    for (double scale : {1.0, 2.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " at scale " << scale);
            SelectionViewState before = screenOf(c.mode, scale);
            before.windows = windows;
            if (!c.frozen)
                before.frozen = QImage();
            SelectionViewState after = before;
            c.before(before);
            c.after(after);

            const QRegion changed = changedRegion(before, after);
            // Every case changes something visible, so an empty region would leave stale pixels.
            EXPECT_FALSE(changed.isEmpty());
            QImage repainted = paintWhole(before);
            {
                QPainter painter(&repainted);
                paintSelection(painter, after, changed);
            }
            const QImage expected = paintWhole(after);
            // On a mismatch, all differing pixels are counted and the first in row order is
            // reported, so one failure message locates the stale area.
            if (repainted != expected) {
                int wrong = 0;
                QPoint first(-1, -1);
                for (int y = 0; y < expected.height(); ++y) {
                    for (int x = 0; x < expected.width(); ++x) {
                        if (repainted.pixel(x, y) != expected.pixel(x, y) && wrong++ == 0)
                            first = QPoint(x, y);
                    }
                }
                ADD_FAILURE() << wrong << " pixels differ, the first at device pixel " << first.x() << ", "
                              << first.y();
            }
        }
    }
}

TEST(SelectionPainter, PointerMoveRepaintsAroundTheLoupeOnly)
{
    SelectionViewState state = screenOf(SelectionMode::allInOne(), 2, {2560, 1440});
    state.mouse = QPointF(1000, 700);
    SelectionViewState keyboard = state;
    // The keyboard point alone is not drawn, so changing it must ask for no repaint.
    keyboard.keyboardPoint = state.mouse; // not drawn
    EXPECT_TRUE(changedRegion(state, keyboard).isEmpty());

    SelectionViewState moved = state;
    moved.mouse = QPointF(1003, 702);
    // On a 2560 × 1440 screen a full repaint would far exceed these bounds; the region must cover
    // the moved loupe and stay within 130 × 140.
    const QRect changed = changedRegion(state, moved).boundingRect();
    EXPECT_TRUE(changed.contains(loupeRect(*moved.mouse, moved.size).toAlignedRect()));
    EXPECT_LE(changed.width(), 130);
    EXPECT_LE(changed.height(), 140);
}
