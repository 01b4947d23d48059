#include "app/support/Alerts.h"

#include "app/support/FramePlacement.h"
#include "app/support/SystemFont.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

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

// The top-left corner of a frame of `size` centred over `over` and moved into `area`; one
// larger than the area keeps its top-left corner in it.
QPoint centredWithin(QSize size, const QRect& over, const QRect& area)
{
    const auto within = [](int start, int length, int areaStart, int areaLength) {
        return std::max(areaStart, std::min(start, areaStart + areaLength - length));
    };
    const QPoint centred = over.center() - QPoint(size.width() / 2, size.height() / 2);
    return {within(centred.x(), size.width(), area.x(), area.width()),
            within(centred.y(), size.height(), area.y(), area.height())};
}

// Places a dialog each time it shows: centred over its window (or on the screen under the
// pointer), its frame whole within the work area of that screen, made smaller where it
// would not fit. The place goes with the window's first mapping, so that the window manager
// never hears of another (Qt's own centring guesses the frame, and takes a place given
// before showing as it stands, as a file dialog's grown list once left it off the screen's
// left edge); once the window manager has framed it, its frame is put right.
class DialogPlacement final : public QObject {
public:
    explicit DialogPlacement(QDialog& dialog) : QObject(&dialog), m_dialog(dialog) { dialog.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_dialog && event->type() == QEvent::Show && !event->spontaneous()) {
            // The dialog's own handling first: a message box takes its size there.
            static_cast<QObject&>(m_dialog).event(event);
            place();
            if (QWindow* handle = m_dialog.windowHandle(); handle && handle != m_watched) {
                handle->installEventFilter(this);
                m_watched = handle;
            }
            m_awaitingFrame = true;
            m_corrections = 3;
            return true;
        }
        // Framed now, or moved by the window manager since: its frame is known, and where it is.
        if (watched == m_watched && m_watched->isExposed() &&
            ((event->type() == QEvent::Expose && m_awaitingFrame) ||
             (event->type() == QEvent::Move && m_corrections > 0))) {
            if (std::exchange(m_awaitingFrame, false))
                lookAgainWhileFrameSettles(*this, m_dialog, [this] { correct(); });
            correct();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The window the dialog belongs to, while it shows.
    const QWidget* over() const
    {
        const QWidget* parent = m_dialog.parentWidget();
        return parent && parent->window()->isVisible() ? parent->window() : nullptr;
    }

    QScreen* screen() const
    {
        if (const QWidget* window = over())
            return window->screen();
        QScreen* underPointer = QGuiApplication::screenAt(QCursor::pos());
        return underPointer ? underPointer : QGuiApplication::primaryScreen();
    }

    // The frame the window manager gives the dialog: known once it has framed it, until then
    // taken to be its window's.
    QMargins frame() const
    {
        if (const QWindow* handle = m_dialog.windowHandle(); handle && !handle->frameMargins().isNull())
            return handle->frameMargins();
        const QWidget* window = over();
        return window && window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    }

    // Where the dialog's frame of `margins` goes: centred over its window (or on the
    // screen), within the work area, the dialog made smaller where it would not fit.
    std::optional<QRect> wantedFrame(const QMargins& margins) const
    {
        const QScreen* shown = screen();
        if (!shown)
            return std::nullopt;
        const QRect area = shown->availableGeometry();
        const QSize room = area.size().shrunkBy(margins);
        const QSize size = m_dialog.size().boundedTo(room).expandedTo(m_dialog.minimumSize()).grownBy(margins);
        const QWidget* window = over();
        return QRect(centredWithin(size, window ? shownFramePlace(*window) : area, area), size);
    }

    // Asks for the dialog's own rectangle inside the frame it should have, its frame taken
    // to be its window's until the window manager has framed it.
    void place()
    {
        const QMargins margins = frame();
        m_shownAtRequest.reset();
        if (const std::optional<QRect> wanted = wantedFrame(margins)) {
            m_requested = wanted->marginsRemoved(margins);
            if (m_requested != m_dialog.geometry())
                m_dialog.setGeometry(m_requested);
        }
    }

    // Window managers differ on what a place asked for is: icewm puts the window there, its
    // title bar above; i3 its frame. Once framed, the frame is moved by what it is off, and
    // again, a few times at most, while the window manager still moves it. A frame still
    // where it was when the last move was asked for has had no answer yet (a busy window
    // manager): asked again, the move would be made twice.
    void correct()
    {
        const QMargins margins = frame();
        const std::optional<QRect> wanted = wantedFrame(margins);
        if (!wanted)
            return;
        const QRect shown = shownFramePlace(m_dialog);
        if (m_shownAtRequest == shown)
            return;
        const QRect request(m_requested.topLeft() + wanted->topLeft() - shown.topLeft(),
                            wanted->size().shrunkBy(margins));
        if (request != m_requested && m_corrections > 0) {
            --m_corrections;
            m_requested = request;
            m_shownAtRequest = shown;
            m_dialog.setGeometry(request);
        }
    }

    QDialog& m_dialog;
    QPointer<QWindow> m_watched;
    bool m_awaitingFrame = false;
    QRect m_requested;
    // The frame as it was when the last correction was asked for.
    std::optional<QRect> m_shownAtRequest;
    // Moves left to put the frame right, should the window manager keep moving it.
    int m_corrections = 0;
};

} // namespace

void placeWhenShown(QDialog* dialog)
{
    const QObjectList& children = dialog->children();
    if (std::ranges::none_of(children, [](QObject* child) { return dynamic_cast<DialogPlacement*>(child); }))
        new DialogPlacement(*dialog);
}

void openModal(QDialog* dialog, QWidget* window)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (window) {
        QWidget* topLevel = window->window();
        dialog->setParent(topLevel, dialog->windowFlags());
        placeWhenShown(dialog);
        topLevel->raise();
        topLevel->activateWindow();
        dialog->open();
        return;
    }
    dialog->setWindowModality(Qt::ApplicationModal);
    placeWhenShown(dialog);
    dialog->show();
    stepAwayFromOtherDialogs(*dialog);
    dialog->raise();
    dialog->activateWindow();
}

QMessageBox* messageBox(const QString& text, const QString& informativeText, const QString& details,
                        const QStringList& buttons)
{
    auto* box = new QMessageBox;
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setInformativeText(informativeText);
    box->setDetailedText(details);
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton* button = box->addButton(buttons[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        if (i == 0)
            box->setDefaultButton(button);
    }
    return box;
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
