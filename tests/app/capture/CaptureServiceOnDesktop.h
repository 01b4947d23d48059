#pragma once
// A capture service on the test's private X server, with its own settings and hot-key centre,
// and the overlay driven as a person does: looked for on screen, dragged over with xdotool.

#include "app/capture/SelectionView.h"
#include "app/capture/X11CaptureService.h"
#include "platform/ForeignWindow.h"
#include "support/TaskWaits.h"
#include "support/desktop/DesktopTools.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace vorlix::test {

struct CaptureServiceOnDesktop : testing::Test, X11CaptureService {
    ForeignClient other;

    static bool overlayShown()
    {
        return waitUntil([] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (dynamic_cast<SelectionView*>(widget) && widget->isVisible() && QWidget::keyboardGrabber())
                    return true;
            return false;
        });
    }

    static bool drag(QPoint from, QPoint to)
    {
        return runTool("xdotool", {"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1",
                                   "mousemove", QString::number(to.x()), QString::number(to.y()), "mouseup", "1"})
                   .exitCode == 0;
    }
};

} // namespace vorlix::test
