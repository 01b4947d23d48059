// A window's frame asked for on a desktop without a window manager: nobody answers, and
// the question does not wait for an answer that cannot come.

#include "platform/WindowFrame.h"

#include <QElapsedTimer>
#include <QRasterWindow>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace std::chrono_literals;

TEST(X11WindowFrame, WithoutAWindowManagerNothingIsToldAndNothingWaits)
{
    QRasterWindow window;
    window.setGeometry(100, 100, 200, 100);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(windowFrameExtents(window, 2s), std::nullopt);
    EXPECT_LT(clock.elapsed(), 500);
}
