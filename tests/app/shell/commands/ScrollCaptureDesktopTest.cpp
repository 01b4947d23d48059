// The scrolling capture through the command centre on a real X server: an area is dragged
// over a window that shows a long page of known rows, the page is scrolled with wheel
// clicks while frames are taken, and the capture is ended the ways a person ends it.
// "Fatto" and the command given again leave exactly the page's rows in the history;
// "Annulla" and Escape leave nothing.

#include "app/capture/SelectionView.h"
#include "app/capture/X11CaptureService.h"
#include "app/shell/commands/CommandCenter.h"
#include "app/support/CaptureSettings.h"
#include "app/support/Settings.h"
#include "core/imaging/ImageCoding.h"
#include "support/RecordingCommandHost.h"
#include "support/ScrollingPage.h"
#include "support/TestClipboard.h"
#include "support/desktop/DesktopTools.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vorlix;
using namespace vorlix::test;
using namespace std::chrono_literals;

namespace {

QPushButton* shownButton(const QString& title)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            for (QPushButton* button : widget->findChildren<QPushButton*>())
                if (button->text() == title)
                    return button;
    return nullptr;
}

// The text of the panel's count; empty when no panel is shown.
QString countShown()
{
    if (QPushButton* fatto = shownButton("Fatto"))
        for (QLabel* label : fatto->window()->findChildren<QLabel*>())
            return label->text();
    return {};
}

bool overlayShown()
{
    return waitUntil([] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (dynamic_cast<SelectionView*>(widget) && widget->isVisible() && QWidget::keyboardGrabber())
                return true;
        return false;
    });
}

// Clicks the panel's button as a person does: while the panel is on the screen, which it
// leaves for each frame when it lies over the area, and again should the click still fall
// in such a moment.
bool clickButton(const QString& title, const CaptureService& service)
{
    QElapsedTimer clock;
    clock.start();
    while (service.isCapturing() && clock.elapsed() < 15000) {
        QPushButton* button = shownButton(title);
        const QWindow* panel = button ? button->window()->windowHandle() : nullptr;
        if (!panel || !panel->isExposed()) {
            processEventsFor(5ms);
            continue;
        }
        const QPoint centre = button->mapToGlobal(button->rect().center());
        if (!movePointer(centre.x(), centre.y()) || !click(1))
            return false;
        waitUntil([&] { return !service.isCapturing(); }, 400ms);
    }
    return !service.isCapturing();
}

struct ScrollingOnDesktop : testing::Test, X11CaptureService {
    QTemporaryDir history;
    RecordingCommandHost host;
    CommandCenter center{settings, service, test::clipboard(), host};
    std::vector<RecordingCommandHost::Preview>& previews = host.previews;
    std::vector<CommandAlert>& alerts = host.alerts;
    std::unique_ptr<PageWindow> page;

    void SetUp() override
    {
        ASSERT_TRUE(center.setHistoryFolder(history.path()));
        settings.set(setting::afterCapture, AfterCapture::quickPreview);
    }

    void showPage(QRect geometry, int pageHeight)
    {
        page = std::make_unique<PageWindow>(geometry, pageHeight);
        page->show();
        ASSERT_TRUE(waitUntil([this] { return page->isExposed() && page->painted; }));
    }

    // Starts the capture, drags `area` over the page and scrolls the page to its end while
    // frames are taken.
    void captureWhileScrolling(QRect area)
    {
        center.perform(AppCommand::Kind::captureScrolling);
        ASSERT_TRUE(overlayShown());
        const QPoint end = area.topLeft() + QPoint(area.width(), area.height());
        ASSERT_EQ(
            runTool("xdotool", {"mousemove", QString::number(area.x()), QString::number(area.y()), "mousedown", "1",
                                "mousemove", QString::number(end.x()), QString::number(end.y()), "mouseup", "1"})
                .exitCode,
            0);
        // The first frame is taken before the page moves: the panel counts it.
        ASSERT_TRUE(waitUntil([] { return countShown().startsWith("Raccolti"); }));
        EXPECT_TRUE(service.isCapturing());
        // A click a tenth of a second: a few clicks a frame, far fewer rows than the area has.
        ASSERT_TRUE(movePointer(area.center().x(), area.center().y()));
        const int clicks = (page->pageHeight - page->height()) / rowsPerClick + 1;
        ASSERT_EQ(
            runTool("xdotool", {"click", "--repeat", QString::number(clicks), "--delay", "100", "5"}, 15s).exitCode, 0);
        waitUntil([] { return false; }, 600ms); // the last position is in a frame
        EXPECT_EQ(page->top, page->pageHeight - page->height());
    }
};

TEST_F(ScrollingOnDesktop, FattoOrTheCommandAgainGiveThePageRowsInTheHistory)
{
    struct Case {
        const char* name;
        QRect window;
        int pageHeight;
        QRect area;
        bool byCommand;
    };
    const Case cases[] = {
        {"Fatto", QRect(100, 100, 300, 300), 1200, QRect(110, 110, 280, 280), false},
        {"the command again", QRect(100, 100, 300, 300), 1200, QRect(110, 110, 280, 280), true},
        // No room above or below the area: the panel goes beside it; with no room there
        // either, it lies over the area and leaves the screen for each frame.
        {"panel beside the area", QRect(100, 5, 300, 790), 2400, QRect(110, 12, 280, 780), false},
        {"panel over the area", QRect(0, 5, 1280, 790), 2400, QRect(10, 12, 1260, 780), false},
    };
    std::size_t stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showPage(c.window, c.pageHeight);
        previews.clear();
        captureWhileScrolling(c.area);
        if (c.byCommand)
            center.perform(AppCommand::Kind::captureScrolling);
        else
            ASSERT_TRUE(clickButton("Fatto", service));
        ASSERT_TRUE(waitUntil([this] { return !previews.empty(); }, 5s));
        EXPECT_TRUE(alerts.empty());
        EXPECT_FALSE(service.isCapturing());
        EXPECT_EQ(shownButton("Fatto"), nullptr);

        // Every row the area showed while the page went by, once: none doubled or missing,
        // and neither the frame nor the panel anywhere.
        const QImage expected =
            pageRows(c.area.width(), c.area.y() - c.window.y(), c.pageHeight - c.window.height() + c.area.height());
        const QImage shot = previews.back().shot.image.convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(shot == expected) << rowDifference(shot, expected);
        const std::vector<HistoryEntry> entries = center.history().entries();
        ASSERT_EQ(entries.size(), ++stored);
        EXPECT_EQ(entries[0].captureKind, CaptureKind::scrolling);
        QFile file(*entries[0].fileURL);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(ImageCoding::decode(file.readAll()).convertToFormat(QImage::Format_RGB32), expected);
    }
}

TEST_F(ScrollingOnDesktop, AnnullaOrEscapeLeaveNothing)
{
    showPage(QRect(100, 100, 300, 300), 1200);
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape);
        page->top = 0;
        page->update();
        captureWhileScrolling(QRect(110, 110, 280, 280));
        if (byEscape)
            ASSERT_TRUE(sendKeys("Escape"));
        else
            ASSERT_TRUE(clickButton("Annulla", service));
        ASSERT_TRUE(waitUntil([this] { return !service.isCapturing(); }, 5s));
        EXPECT_EQ(shownButton("Annulla"), nullptr);
        EXPECT_TRUE(previews.empty());
        EXPECT_TRUE(alerts.empty());
        EXPECT_TRUE(center.history().entries().empty());
    }
}

} // namespace
