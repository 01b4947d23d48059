#include "app/support/Alerts.h"

#include "app/support/SystemFont.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace vorlix::Alerts {

using namespace Qt::StringLiterals;

namespace {

// QMessageBox::buttons() lists the buttons grouped by role, not in the order they were
// added. Each added button becomes the newest child of the box's button box, so the
// children of that box give the order of adding.
QList<QAbstractButton*> buttonsInOrderAdded(const QMessageBox& box)
{
    const QList<QAbstractButton*> buttons = box.buttons();
    const auto* buttonBox = box.findChild<QDialogButtonBox*>();
    if (!buttonBox)
        return buttons;
    QList<QAbstractButton*> ordered;
    for (QObject* child : buttonBox->children())
        if (auto* button = qobject_cast<QAbstractButton*>(child); button && buttons.contains(button))
            ordered << button;
    return ordered.size() == buttons.size() ? ordered : buttons;
}

// Dialogs without a window open in the middle of the screen, where a later one would lie on
// those already there, hiding them: it steps down and to the right until the corner of
// each one under it shows, within the screen.
void stepAwayFromOtherDialogs(QDialog& dialog)
{
    constexpr int step = 28;
    QRect place = dialog.frameGeometry();
    for (bool moved = true; moved;) {
        moved = false;
        for (const QWidget* other : QApplication::topLevelWidgets()) {
            if (other == &dialog || !other->isVisible() || !qobject_cast<const QDialog*>(other))
                continue;
            const QRect below = other->frameGeometry();
            if (below.intersects(place) && (place.left() < below.left() + step || place.top() < below.top() + step)) {
                place.moveTopLeft(
                    QPoint(std::max(place.left(), below.left() + step), std::max(place.top(), below.top() + step)));
                moved = true;
            }
        }
    }
    if (const QScreen* screen = dialog.screen()) {
        const QRect room = screen->availableGeometry();
        place.moveTopLeft(QPoint(std::max(room.left(), std::min(place.left(), room.right() + 1 - place.width())),
                                 std::max(room.top(), std::min(place.top(), room.bottom() + 1 - place.height()))));
    }
    if (place.topLeft() != dialog.pos())
        dialog.move(place.topLeft());
}

} // namespace

void openModal(QDialog* dialog, QWidget* window)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (window) {
        QWidget* topLevel = window->window();
        dialog->setParent(topLevel, dialog->windowFlags());
        topLevel->raise();
        topLevel->activateWindow();
        dialog->open();
        return;
    }
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    stepAwayFromOtherDialogs(*dialog);
    dialog->raise();
    dialog->activateWindow();
}

void present(QMessageBox* box, QWidget* window, ButtonCompletion completion)
{
    const QList<QAbstractButton*> order = buttonsInOrderAdded(*box);
    QObject::connect(box, &QDialog::finished, box, [box, order, completion = std::move(completion)] {
        if (completion)
            completion(static_cast<int>(order.indexOf(box->clickedButton())));
    });
    openModal(box, window);
}

void askText(const QString& title, const QString& message, const QString& initial, const QString& confirm,
             double fontSize, double width, QWidget* window, TextCompletion completion)
{
    auto* dialog = new QDialog;
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);

    auto* titleLabel = new QLabel(title);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    titleLabel->setWordWrap(true);
    layout->addWidget(titleLabel);
    if (!message.isEmpty()) {
        auto* messageLabel = new QLabel(message);
        messageLabel->setWordWrap(true);
        layout->addWidget(messageLabel);
    }

    auto* field = new QLineEdit(initial);
    field->setFont(withPixelSize(field->font(), fontSize));
    field->setFixedSize(qRound(width), 24);
    layout->addWidget(field);

    auto* buttons = new QDialogButtonBox;
    QPushButton* confirmButton = buttons->addButton(confirm, QDialogButtonBox::AcceptRole);
    buttons->addButton(u"Annulla"_s, QDialogButtonBox::RejectRole);
    confirmButton->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);

    QObject::connect(dialog, &QDialog::finished, dialog, [field, completion = std::move(completion)](int result) {
        const QString answer = field->text().trimmed();
        if (result == QDialog::Accepted && !answer.isEmpty())
            completion(answer);
        else
            completion(std::nullopt);
    });
    openModal(dialog, window);
    field->setFocus();
}

} // namespace vorlix::Alerts
