// The editor window's controls that go away while they are still at work: a swatch whose
// own context menu rebuilds the palette, a menu of the window that outlives the one before.
// Each road is driven through the shown window as a person takes it; run under
// AddressSanitizer a control used after it went is a finding, and without it most often a
// crash.

#include "app/editor/canvas/CanvasView.h"
#include "app/editor/inspectors/PropertyColumn.h"
#include "app/editor/inspectors/SwatchButton.h"
#include "app/editor/window/EditorWindow.h"
#include "app/support/DefaultsStore.h"
#include "app/support/Settings.h"
#include "app/support/StyleSettings.h"
#include "support/EventLoopWaits.h"
#include "support/ImageFixtures.h"
#include "support/OutsidePictures.h"
#include "support/RecordingEditorHost.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Chooses `title` in the next menu that pops up, with a click, from inside the menu's own
// loop as a person's click arrives there.
void chooseInNextMenu(const QString& title)
{
    auto* watch = new QTimer(qApp);
    watch->setInterval(5);
    QObject::connect(watch, &QTimer::timeout, watch, [watch, title] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        watch->deleteLater();
        for (QAction* action : menu->actions())
            if (action->text() == title) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        ADD_FAILURE() << "no item " << title.toStdString();
        menu->close();
    });
    watch->start();
}

// A right click on `widget`: the context menu event it brings.
void rightClick(QWidget& widget)
{
    const QPoint at = widget.rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget.mapToGlobal(at));
    QApplication::sendEvent(&widget, &event);
}

struct EditorWindowLifetimeTest : testing::Test {
    NotificationCenter notifications;
    Settings settings{std::make_unique<MemoryDefaultsStore>(), notifications};
    RecordingEditorHost host{settings};
    std::unique_ptr<EditorWindow> window;

    EditorWindowLifetimeTest()
    {
        auto document = std::make_unique<ProjectDocument>(settings);
        document->addImage(test::admitted(pngOf(filledImage(300, 200, Qt::white))), "png", 1.0, "Aggiungi immagine");
        window = std::make_unique<EditorWindow>(std::move(document), settings, host,
                                                [](ProjectDocument&, auto done) { done(std::nullopt); });
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        processEventsFor(20ms);
    }
    ~EditorWindowLifetimeTest() override
    {
        window.reset();
        runDeferredDeletes();
    }
};

TEST_F(EditorWindowLifetimeTest, ResettingThePaletteFromASwatchsOwnMenuRebuildsTheColumnUnderIt)
{
    Palette custom = Palette::standard();
    custom[0] = RGBAColor::hex("#123456");
    settings.set(setting::palette, custom);
    window->canvas().canvas().setTool(Tool::arrow);
    PropertyColumn& column = window->column();
    ASSERT_FALSE(column.swatches().empty());
    ASSERT_TRUE(column.swatches().front()->isVisible());

    chooseInNextMenu(u"Ripristina colori predefiniti"_s);
    rightClick(*column.swatches().front());
    processEventsFor(20ms);

    EXPECT_TRUE(storedPalette(settings) == Palette::standard());
    ASSERT_EQ(column.swatches().size(), Palette::standard().colors.size());
    EXPECT_EQ(column.swatches().front()->color(), Palette::standard()[0]);
    EXPECT_TRUE(column.swatches().front()->isVisible());
    // The window goes on answering: a press on the new swatch colours the arrow tool.
    QTest::mouseClick(column.swatches()[1], Qt::LeftButton);
    EXPECT_EQ(window->canvas().canvas().style(AnnotationKind::arrow).strokeColor, Palette::standard()[1]);
}

} // namespace
