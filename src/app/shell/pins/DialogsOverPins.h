#pragma once
// Keeps the program's dialogs (alerts, questions, file and colour dialogs) above its pins
// while any pin is open. A pin stays above every window; a dialog shown in the middle of
// the screen would lie under a pin there, and an application-modal one would leave nothing
// to click. So every dialog that shows while pins are open stays above other windows as
// the pins do, and being newer lies above them; one already open when a pin appears is
// lifted over it. Main thread only.

#include <QObject>
#include <QPointer>

class QWidget;

namespace vorlix {

class DialogsOverPins : public QObject {
public:
    // Watches every dialog of the application from now on.
    DialogsOverPins();
    ~DialogsOverPins() override;

    // Lifts the dialogs on screen over `pin`, once the window manager has shown it.
    void liftOver(QWidget& pin);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void liftOpenDialogs();

    QPointer<QWidget> m_awaited;
};

} // namespace vorlix
