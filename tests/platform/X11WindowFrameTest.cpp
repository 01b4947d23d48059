// A window's frame asked for on a desktop without a window manager: nobody answers, and
// nothing is told later either.

#include "platform/WindowFrame.h"
#include "support/EventLoopWaits.h"

#include <QRasterWindow>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace vorlix::test;
using namespace std::chrono_literals;

TEST(X11WindowFrame, WithoutAWindowManagerNothingIsTold)
{
    QRasterWindow window;
    window.setGeometry(100, 100, 200, 100);
    EXPECT_EQ(windowFrameExtents(window), std::nullopt);
    processEventsFor(300ms);
    EXPECT_EQ(windowFrameExtents(window), std::nullopt);
}
