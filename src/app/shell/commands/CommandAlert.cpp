#include "app/shell/commands/CommandAlert.h"

#include "app/capture/CaptureService.h"
#include "app/support/Alerts.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QMessageBox>

#include <memory>
#include <optional>

namespace vorlix {

namespace {

QCoro::Task<void> answerOnceUncovered(CaptureService& screen, QRect frame, ScreensShown before, int button,
                                      std::function<void(int)> answered)
{
    co_await screen.untilUncovered(frame, std::move(before));
    if (answered)
        answered(button);
}

} // namespace

void presentAlert(const CommandAlert& alert, std::function<void(int)> answered, CaptureService& screen)
{
    QMessageBox* box = Alerts::messageBox(alert.message, alert.informativeText, alert.details, alert.buttons);
    if (alert.answeredOffScreen) {
        // What the screens show before the box covers them, and where the box is as a button
        // is pressed: the answer waits until the screen shows there what it showed before.
        // The frame Qt reports lags behind the window manager's at times (margins read while
        // the frame was being made), so the box's own rectangle counts too.
        auto before = std::make_shared<std::optional<ScreensShown>>(screen.screensShown());
        auto frame = std::make_shared<QRect>();
        QObject::connect(box, &QMessageBox::buttonClicked, box,
                         [box, frame] { *frame = box->frameGeometry().united(box->geometry()); });
        answered = [&screen, before, frame, answered = std::move(answered)](int button) {
            if (*before && !frame->isEmpty())
                answerOnceUncovered(screen, *frame, std::move(**before), button, answered);
            else if (answered)
                answered(button);
        };
    }
    Alerts::present(box, nullptr, std::move(answered));
}

} // namespace vorlix
