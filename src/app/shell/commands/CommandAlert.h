#pragma once
// An alert as the command centre asks for it, and the dialog that shows one.

#include <QString>
#include <QStringList>

#include <functional>

namespace vorlix {

class CaptureService;

// Plain texts and the buttons in order; the details, when there are any, behind the
// alert's details button.
struct CommandAlert {
    QString message;
    QString informativeText;
    QStringList buttons{QStringLiteral("OK")};
    QString details{};
    // The answer is handed on only once the alert and its shadow have left the screen, for a
    // capture that follows it.
    bool answeredOffScreen = false;

    bool operator==(const CommandAlert&) const = default;
};

// Shows the alert as a dialog of its own, the first button the default; `answered` gets the
// index of the button pressed. An alert answered off screen hands its answer on once
// `screen` shows again what the alert covered.
void presentAlert(const CommandAlert& alert, std::function<void(int)> answered, CaptureService& screen);

} // namespace vorlix
