// Pins off screen: their opening size, the context menu's opacity steps, click-through and
// back, copying, and leaving the list of open pins when closed.

#include "app/shell/pins/PinWindowController.h"
#include "app/shell/pins/PinnedWindows.h"

#include "app/support/Beeper.h"
#include "app/support/Pasteboard.h"
#include "core/imaging/Exporter.h"
#include "support/EventLoopWaits.h"
#include "support/RenderFixtures.h"
#include "support/TestClipboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QColorSpace>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPromise>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

// An ARGB32 picture in one colour. The copy tests compare against it after converting back to this
// format.
QImage picture(QSize pixels)
{
    QImage image(pixels, QImage::Format_ARGB32);
    image.fill(QColor(30, 140, 220));
    return image;
}

// Depth-first search through the menu and its submenus for the first action whose text matches
// exactly, or nullptr. The opacity items may sit in a submenu.
QAction* actionNamed(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction* inner = actionNamed(*action->menu(), text))
                return inner;
    }
    return nullptr;
}

class PinnedImages : public testing::Test {
protected:
    // Pins and their windows are deleted later, so the deferred deletes are run before the fixture
    // goes.
    void TearDown() override { runDeferredDeletes(); }

    PinWindowController& pin(QSize pixels = {400, 300}, const QString& title = u"Scatto"_s)
    {
        // Pins at 2 pixels per point, so by default a 400 × 300 picture asks for 200 × 150 points.
        return pinned.pin(picture(pixels), 2.0, title);
    }

    // Owns every pin made by the tests, and copies through the test clipboard.
    PinnedWindows pinned{test::clipboard()};
};

} // namespace

// The natural size in points is pixels ÷ pixelsPerPoint, reduced uniformly to fit within 60 % of
// the area and never enlarged. For 800 × 600 at 2.0 the natural size is 400 × 300. The limit is
// 300 × 240, giving factors 0.75 and 0.8, so the smaller one gives 300 × 225. An empty picture
// still gets 1 × 1.
TEST(PinOpeningSize, NaturalSizeUnlessAboveSixtyPercentOfTheArea)
{
    struct Case {
        QSize pixels;
        double pixelsPerPoint;
        QSize area;
        QSize expected;
    };
    const Case cases[] = {
        {{800, 600}, 2.0, {500, 400}, {300, 225}}, // limited by the width: 0.75
        {{200, 100}, 1.0, {500, 400}, {200, 100}}, // fits: never enlarged
        {{400, 1000}, 1.0, {500, 400}, {96, 240}}, // limited by the height: 0.24
        {{300, 240}, 1.0, {500, 400}, {300, 240}}, // exactly 60 % both ways
        {{3000, 2000}, 1.0, PinWindowController::fallbackArea, {720, 480}},
        {{0, 0}, 1.0, {500, 400}, {1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PinWindowController::openingSize(c.pixels, c.pixelsPerPoint, c.area), c.expected)
            << c.pixels.width() << "x" << c.pixels.height() << " @" << c.pixelsPerPoint;
}

TEST_F(PinnedImages, APinOpensCentredOnTheScreenAndJoinsTheOpenList)
{
    // The title carries "[*]", which QWidget treats as a modification placeholder. The window
    // handle's title must keep it literally.
    PinWindowController& made = pin({200, 100}, u"Scatto [*] del 9 dic"_s);
    ASSERT_EQ(pinned.open().size(), 1u);
    EXPECT_EQ(pinned.open().front().get(), &made);
    QWidget* window = made.window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowHandle()->title(), u"Scatto [*] del 9 dic"_s);
    // 200 × 100 pixels at 2.0 pixels per point make 100 × 50.
    EXPECT_EQ(window->size(), QSize(100, 50));
    EXPECT_EQ(window->geometry().center(), window->screen()->availableGeometry().center());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

// A pin opens at once at its picture's size and shows the picture once it is made; a
// picture that is never made beeps and closes its pin.
TEST_F(PinnedImages, APinShowsItsPictureOnceMadeAndClosesWhenNoneIs)
{
    int beeps = 0;
    // For its lifetime, the override sends beeps to the counter instead of making a sound.
    const Beeper::Override sound([&] { ++beeps; });
    for (const bool made : {true, false}) {
        SCOPED_TRACE(made);
        // The promise lets the test decide when the picture is made, and whether there is one at
        // all.
        QPromise<std::optional<PinnedPicture>> making;
        making.start();
        PinWindowController& pin = pinned.pin(QSize(200, 100), 2.0, u"Scatto"_s);
        pin.showWhenMade(making.future());
        QPointer<QWidget> window = pin.window();
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->size(), QSize(100, 50));
        // After 50 ms with no result, the window is already shown at its final size, but it has no
        // image yet.
        processEventsFor(std::chrono::milliseconds(50));
        EXPECT_TRUE(pin.image().isNull());

        const QImage image = picture({200, 100});
        // std::nullopt stands for a picture that could not be made.
        making.addResult(made ? std::optional(PinnedPicture{image, std::nullopt}) : std::nullopt);
        making.finish();
        if (made) {
            ASSERT_TRUE(waitUntil([&] { return !pin.image().isNull(); }));
            EXPECT_EQ(pin.image(), image);
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(beeps, 0);
        } else {
            ASSERT_TRUE(waitUntil([&] { return beeps == 1; }));
            runDeferredDeletes();
            // The pin from the first pass, whose picture was made, is still open. The failed one
            // has left the list.
            EXPECT_EQ(pinned.open().size(), 1u);
            EXPECT_TRUE(!window || !window->isVisible());
        }
    }
}

TEST_F(PinnedImages, EachOpacityItemSetsItsPercentage)
{
    PinWindowController& made = pin();
    // The items are visited out of order, so each trigger has to change the opacity, not just
    // leave it where the previous one put it.
    const std::pair<QString, double> items[] = {
        {u"40%"_s, 0.4}, {u"20%"_s, 0.2}, {u"80%"_s, 0.8}, {u"60%"_s, 0.6}, {u"100%"_s, 1.0}};
    for (const auto& [text, opacity] : items) {
        QAction* item = actionNamed(*made.menu(), text);
        ASSERT_TRUE(item) << text.toStdString();
        item->trigger();
        EXPECT_DOUBLE_EQ(made.window()->windowOpacity(), opacity) << text.toStdString();
    }
}

TEST_F(PinnedImages, ClickThroughDimsOnlyAnOpaquePinAndUnlockingRestoresFullOpacity)
{
    struct Case {
        int percent;
        double whileTransparent;
    };
    // A fully opaque pin dims to 0.6 while clicks pass through it, and a 40 % pin keeps its 0.4.
    // Unlocking brings both to 1.0.
    for (const Case c : {Case{100, 0.6}, Case{40, 0.4}}) {
        PinWindowController& made = pin();
        made.setOpacity(c.percent);
        actionNamed(*made.menu(), u"Trasparente ai clic"_s)->trigger();
        EXPECT_TRUE(made.isTransparentToClicks());
        EXPECT_TRUE(made.window()->isVisible());
        EXPECT_NEAR(made.window()->windowOpacity(), c.whileTransparent, 0.01) << c.percent;
        ASSERT_TRUE(made.lockBar());
        QWidget* bar = made.lockBar();
        // Clicking the lock while already transparent keeps the same bar rather than making
        // another.
        made.lockClicked(); // already transparent: nothing changes
        EXPECT_EQ(made.lockBar(), bar);

        pinned.unlockAll();
        EXPECT_FALSE(made.isTransparentToClicks());
        EXPECT_DOUBLE_EQ(made.window()->windowOpacity(), 1.0);
        EXPECT_FALSE(made.lockBar());
    }
}

TEST_F(PinnedImages, UnlockAllLeavesPinsThatReceiveClicksAsTheyAre)
{
    PinWindowController& plain = pin();
    // This pin is never made transparent to clicks, so unlockAll must leave its 80 % alone.
    plain.setOpacity(80);
    PinWindowController& locked = pin();
    locked.lockClicked();
    pinned.unlockAll();
    EXPECT_DOUBLE_EQ(plain.window()->windowOpacity(), 0.8);
    EXPECT_FALSE(locked.isTransparentToClicks());
    EXPECT_DOUBLE_EQ(locked.window()->windowOpacity(), 1.0);
}

TEST_F(PinnedImages, TheLockBarCoversTheTopOfThePinAndDraggingItMovesThePin)
{
    PinWindowController& made = pin({600, 400}, u"Nome <b>non</b> formattato"_s);
    made.lockClicked();
    QWidget* bar = made.lockBar();
    ASSERT_TRUE(bar);
    // The bar is matched to the frame geometry, which includes any window decorations, rather than
    // to the inner area.
    const QRect frame = made.window()->frameGeometry();
    EXPECT_EQ(bar->geometry().topLeft(), frame.topLeft());
    EXPECT_EQ(bar->width(), frame.width());
    EXPECT_GE(bar->height(), PinWindowController::smallestLockBarHeight);

    // Moving the bar moves the pin's frame by the same offset.
    bar->move(bar->pos() + QPoint(40, 25));
    EXPECT_EQ(made.window()->frameGeometry().topLeft(), frame.topLeft() + QPoint(40, 25));
}

TEST_F(PinnedImages, ClosingFromTheLockBarRemovesTheBarAndThePin)
{
    PinWindowController& kept = pin();
    PinWindowController& made = pin();
    made.lockClicked();
    QPointer<QWidget> bar = made.lockBar();
    QPointer<PinWindowController> closed = &made;
    QPointer<QWidget> window = made.window();

    // The bar's first button closes; the deletions it triggers happen only when deferred deletes
    // run.
    bar->findChild<QAbstractButton*>()->click(); // the first button: "Chiudi"
    runDeferredDeletes();
    EXPECT_FALSE(bar);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(window);
    ASSERT_EQ(pinned.open().size(), 1u);
    EXPECT_EQ(pinned.open().front().get(), &kept);
}

TEST_F(PinnedImages, ClosingAllFreesEveryPin)
{
    std::vector<QPointer<PinWindowController>> pins;
    for (int i = 0; i < 3; ++i)
        pins.emplace_back(&pin());
    // One of the three pins is locked, so closeAll must also handle a pin that has a lock bar.
    pins[1]->lockClicked();
    pinned.closeAll();
    runDeferredDeletes();
    EXPECT_TRUE(pinned.open().empty());
    for (const auto& made : pins)
        EXPECT_FALSE(made);
    // With no pins left, unlockAll must do nothing.
    pinned.unlockAll(); // with no pins: nothing to do
}

TEST_F(PinnedImages, ResizingKeepsTheImagesProportions)
{
    PinWindowController& made = pin({400, 200});
    QWidget* window = made.window();
    struct Case {
        QSize requested;
        QSize expected;
    };
    // The picture is 2 : 1, and each request grows the side that falls short. 300 × 100 becomes
    // 300 × 150 (height 300 ÷ 2). 300 × 200 becomes 400 × 200 (width 200 × 2).
    const Case cases[] = {
        {{300, 100}, {300, 150}}, // wider: the height follows
        {{300, 200}, {400, 200}}, // taller: the width follows
        {{120, 60}, {120, 60}},   // already in proportion
    };
    for (const Case& c : cases) {
        window->resize(c.requested);
        QCoreApplication::processEvents(); // the size is set right once its events are handled
        EXPECT_EQ(window->size(), c.expected) << c.requested.width() << "x" << c.requested.height();
    }
}

TEST_F(PinnedImages, CopyPutsThePngOnTheClipboard)
{
    const QImage image = picture({40, 30});
    PinWindowController& made = pinned.pin(image, 2.0, u"Scatto"_s);
    // The clipboard holds text first. The copy is encoded off the calling path, and the text
    // vanishing shows the clipboard has been replaced.
    QGuiApplication::clipboard()->setText(u"prima"_s);
    actionNamed(*made.menu(), u"Copia immagine"_s)->trigger();
    ASSERT_TRUE(waitUntil([] { return QGuiApplication::clipboard()->text().isEmpty(); })) << "encoded meanwhile";
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat(QString::fromLatin1(Pasteboard::pngType)));
    const QImage copied = QImage::fromData(data->data(QString::fromLatin1(Pasteboard::pngType)), "PNG");
    EXPECT_EQ(copied.convertToFormat(QImage::Format_ARGB32), image);
    // 2 pixels per point × 72 points per inch ÷ 0.0254 metres per inch ≈ 5669 dots per metre.
    EXPECT_NEAR(copied.dotsPerMeterX(), 2.0 * 72 / 0.0254, 1.0);
}

// A picture the pin shows reduced is copied whole, drawn from its document again.
TEST_F(PinnedImages, APictureShownReducedIsCopiedWhole)
{
    // One image panel with a line drawn over it, rendered at native resolution as the reference
    // for the whole picture.
    auto images = std::make_shared<test::TestImages>();
    DocumentModel doc;
    doc.panels = {test::imagePanel(1, {0, 0}, {300, 200}, 2)};
    images->add(doc.panels[0].imageID, picture({300, 200}));
    doc.panels[0].annotations = {test::opaqueAnnotation(5, AnnotationKind::line, {{10, 70}, {140, 95}})};
    ExportOptions options;
    options.resolution = ExportOptions::Native{};
    const QImage whole = *Exporter::renderImage(doc, *images, options);
    // With this limit the shown picture comes back reduced and whole is set, which the assert
    // requires.
    const std::optional<PinnedPicture> reduced = pinnedPicture({doc, images, options}, 10000);
    ASSERT_TRUE(reduced && reduced->whole);
    QPromise<std::optional<PinnedPicture>> making;
    making.start();
    PinWindowController& pin = pinned.pin(whole.size(), 2.0, u"Scatto"_s);
    pin.showWhenMade(making.future());
    making.addResult(reduced);
    making.finish();
    ASSERT_TRUE(waitUntil([&] { return !pin.image().isNull(); }));
    EXPECT_EQ(pin.image(), reduced->shown);

    QGuiApplication::clipboard()->setText(u"prima"_s);
    actionNamed(*pin.menu(), u"Copia immagine"_s)->trigger();
    ASSERT_TRUE(waitUntil([] { return QGuiApplication::clipboard()->text().isEmpty(); })) << "drawn meanwhile";
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat(QString::fromLatin1(Pasteboard::pngType)));
    const QImage copied = QImage::fromData(data->data(QString::fromLatin1(Pasteboard::pngType)), "PNG");
    // Format and colour space are aligned with the reference, so the comparison is on pixels
    // alone.
    QImage pixels = copied.convertToFormat(whole.format());
    pixels.setColorSpace(whole.colorSpace());
    EXPECT_EQ(pixels, whole);
    EXPECT_NEAR(copied.dotsPerMeterX(), 2.0 * 72 / 0.0254, 1.0);
}

TEST_F(PinnedImages, APictureNotYetMadeBeepsAndLeavesTheClipboard)
{
    QGuiApplication::clipboard()->setText(u"prima"_s);
    int beeps = 0;
    const Beeper::Override sound([&] { ++beeps; });
    // Built from a size only and never given a picture, so copying has nothing to put on the
    // clipboard.
    PinWindowController made(QSize(40, 30), 1.0, u"Vuoto"_s, test::clipboard()); // its picture not yet made
    made.copyImage();
    EXPECT_TRUE(waitUntil([&] { return beeps == 1; }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"prima"_s);
}
