#include "app/shell/commands/CommandAlert.h"

#include "app/capture/CaptureService.h"
#include "app/support/Alerts.h"

#include <QCoro/QCoroTask>
#include <QMessageBox>
#include <QPushButton>

#include <memory>
#include <optional>

namespace vorlix {

namespace {

QCoro::Task<void> answerOnceGone(CaptureService& screen, ScreenPatch shown, int button,
                                 std::function<void(int)> answered)
{
    co_await screen.untilGone(std::move(shown));
    if (answered)
        answered(button);
}

} // namespace

void presentAlert(const CommandAlert& alert, std::function<void(int)> answered, CaptureService& screen)
{
    auto* box = new QMessageBox;
    box->setTextFormat(Qt::PlainText);
    box->setText(alert.message);
    box->setInformativeText(alert.informativeText);
    box->setDetailedText(alert.details);
    for (int i = 0; i < alert.buttons.size(); ++i) {
        QPushButton* button =
            box->addButton(alert.buttons[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        if (i == 0)
            box->setDefaultButton(button);
    }
    if (alert.answeredOffScreen) {
        // What the screen shows where the box is, taken as a button is pressed: the box is
        // still there then, and gone once the screen shows something else.
        auto shown = std::make_shared<std::optional<ScreenPatch>>();
        QObject::connect(box, &QMessageBox::buttonClicked, box,
                         [&screen, box, shown] { *shown = screen.patchOf(box->frameGeometry()); });
        answered = [&screen, shown, answered = std::move(answered)](int button) {
            if (*shown)
                answerOnceGone(screen, std::move(**shown), button, answered);
            else if (answered)
                answered(button);
        };
    }
    Alerts::present(box, nullptr, std::move(answered));
}

} // namespace vorlix
