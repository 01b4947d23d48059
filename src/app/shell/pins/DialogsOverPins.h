#pragma once
// Keeps the program's dialogs (alerts, questions, file and colour dialogs) above its pins
// while any pin is open. A pin stays above every window; a dialog shown in the middle of
// the screen would lie under a pin there, and an application-modal one would leave nothing
// to click. So every dialog that shows while pins are open stays above other windows as
// the pins do, and being newer lies above them; one already open when a pin appears is
// lifted over it.
//
// Some window managers (fluxbox) put a dialog that belongs to a window in that window's
// layer, whatever the dialog asks as it maps, under the pins, and lift or lower the window
// with all its dialogs together. A dialog found under a pin once shown, or a moment later
// while the window manager settles it, asks again, which lifts its window with it; the
// window falls back among the others once the last of its dialogs has gone, or the last
// pin. Main thread only.

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

namespace vorlix {

class DialogsOverPins : public QObject {
public:
    // Watches every dialog of the application from now on.
    DialogsOverPins();
    // Lets the windows lifted with their dialogs fall back.
    ~DialogsOverPins() override;

    // Lifts the dialogs on screen over `pin`, once the window manager has shown it.
    void liftOver(QWidget& pin);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void liftOpenDialogs();
    // Lifts the shown `dialog` over the pins when it lies under one, with the window it
    // belongs to where the window manager lifts them together.
    void liftWhereUnderAPin(QWidget& dialog);
    // Lets each window lifted with its dialogs fall back once no dialog but `leaving` of it
    // shows.
    void lowerWindowsWithoutDialogs(const QWidget* leaving);

    QPointer<QWidget> m_awaited;
    // Dialogs shown and not yet on screen.
    std::vector<QPointer<QWidget>> m_mapping;
    // Windows that did not stay above others before their dialogs were lifted.
    std::vector<QPointer<QWidget>> m_lifted;
};

} // namespace vorlix
