/*
 * Tests that Alerts::present and Alerts::askText open their dialogs without blocking: window-modal
 * on a shown window, or application-modal without one. Each dialog reports its answer through a
 * callback and is deleted afterwards. A message box answers with the index of the pressed button,
 * in the order addButton was called. askText gives the trimmed text only when confirmed and not
 * blank. Boxes shown together without a window are placed so none covers the corners of those
 * shown earlier.
 */
#include "app/support/Alerts.h"

#include "support/EventLoopWaits.h"

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace vorlix;
using namespace Qt::StringLiterals;

namespace {

// Finds a push button among the dialog's children by exact text; returns null when none matches.
QPushButton* buttonNamed(const QWidget& dialog, const QString& text)
{
    for (auto* button : dialog.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// A shown window at a fixed place, used as the parent of window-modal dialogs.
struct Window : QWidget {
    Window()
    {
        setGeometry(100, 100, 500, 300);
        show();
    }
};

} // namespace

TEST(Alerts, PresentedBoxesCountTheirButtonsInTheOrderTheyWereAdded)
{
    struct Button {
        QString text;
        QMessageBox::ButtonRole role;
    };
    struct Case {
        std::vector<Button> buttons;
        QString pressed;
        int expected;
    };
    // The expected index follows the addButton calls, so the out-of-role-order cases catch an
    // index taken from the laid-out buttons instead.
    const std::vector<Case> cases = {
        {{{u"Svuota"_s, QMessageBox::AcceptRole}, {u"Annulla"_s, QMessageBox::RejectRole}}, u"Svuota"_s, 0},
        {{{u"Svuota"_s, QMessageBox::AcceptRole}, {u"Annulla"_s, QMessageBox::RejectRole}}, u"Annulla"_s, 1},
        // Added in an order other than Qt's grouping by role.
        {{{u"Annulla"_s, QMessageBox::RejectRole},
          {u"Salva"_s, QMessageBox::AcceptRole},
          {u"Non salvare"_s, QMessageBox::DestructiveRole}},
         u"Salva"_s,
         1},
        {{{u"Annulla"_s, QMessageBox::RejectRole},
          {u"Salva"_s, QMessageBox::AcceptRole},
          {u"Non salvare"_s, QMessageBox::DestructiveRole}},
         u"Non salvare"_s,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressed.toStdString() + " of " + std::to_string(c.buttons.size()));
        Window window;
        // Created with new and handed to present, which deletes it after the answer, as the guard
        // below checks.
        auto* box = new QMessageBox(QMessageBox::Question, u"Titolo"_s, u"Testo"_s);
        for (const Button& button : c.buttons)
            box->addButton(button.text, button.role);
        std::vector<int> answers;
        Alerts::present(box, &window, [&](int index) { answers.push_back(index); });

        // Open as a window-modal dialog of the window, and not answered yet: nothing blocked.
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->parentWidget(), &window);
        EXPECT_TRUE(answers.empty());

        // QPointer turns null when the box is deleted, so the deletion can be checked without
        // touching freed memory.
        QPointer<QMessageBox> guard = box;
        buttonNamed(*box, c.pressed)->click();
        EXPECT_EQ(answers, std::vector<int>{c.expected});
        // The deletion is deferred and only happens when pending deleteLater calls are processed.
        test::runDeferredDeletes();
        EXPECT_TRUE(guard.isNull()) << "the box is deleted once answered";
    }
}

TEST(Alerts, WithoutAWindowTheBoxIsApplicationModal)
{
    auto* box = new QMessageBox(QMessageBox::Warning, u"Titolo"_s, u"Testo"_s);
    box->addButton(u"OK"_s, QMessageBox::AcceptRole);
    // -2 is no button index, so a callback that never ran would show.
    int answer = -2;
    Alerts::present(box, nullptr, [&](int index) { answer = index; });
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    buttonNamed(*box, u"OK"_s)->click();
    EXPECT_EQ(answer, 0);
    test::runDeferredDeletes();
}

TEST(Alerts, AlertsShownTogetherWithoutAWindowLeaveTheCornersOfThoseBelowInSight)
{
    // Two alike, then a larger one that would cover both.
    std::vector<QMessageBox*> boxes;
    // The third text, repeated four times, makes a box much taller than the first two.
    for (const QString& text :
         {u"Lo stesso testo"_s, u"Lo stesso testo"_s, u"Un testo molto più lungo\n\n\n\n"_s.repeated(4)}) {
        auto* box = new QMessageBox(QMessageBox::Warning, u"Titolo"_s, text);
        Alerts::present(box, nullptr, {});
        boxes.push_back(box);
    }
    // For every pair, a point 10 px inside the top-left of the earlier frame must lie outside the
    // later frame.
    for (std::size_t later = 1; later < boxes.size(); ++later)
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            const QPoint corner = boxes[earlier]->frameGeometry().topLeft() + QPoint(10, 10);
            EXPECT_FALSE(boxes[later]->frameGeometry().contains(corner)) << later << " hides " << earlier;
        }
    // Closing leads to deletion, which the deferred deletes below carry out.
    for (QMessageBox* box : boxes)
        box->close();
    test::runDeferredDeletes();
}

TEST(Alerts, AskTextShowsAFocusedFieldOfTheGivenSize)
{
    Window window;
    // The outer optional tells whether the callback ran; the inner one holds the answer, empty
    // when cancelled.
    std::optional<std::optional<QString>> answer;
    Alerts::askText(u"Rinomina"_s, u"Nuovo nome del preset"_s, u"Preset 1"_s, u"Rinomina"_s, 15, 260, &window,
                    [&](std::optional<QString> text) { answer = text; });
    auto* dialog = window.findChild<QDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    auto* field = dialog->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), u"Preset 1"_s);
    // The width is the 260 passed in; the height is 24.
    EXPECT_EQ(field->size(), QSize(260, 24));
    EXPECT_EQ(field->font().pixelSize(), 15);
    EXPECT_EQ(dialog->focusWidget(), field);
    EXPECT_FALSE(answer.has_value());

    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    // The confirm button comes first and cancel second.
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), u"Rinomina"_s);
    EXPECT_EQ(buttons[1]->text(), u"Annulla"_s);
    buttons[1]->click();
    // Cancelling still calls back, with no text.
    ASSERT_TRUE(answer.has_value());
    test::runDeferredDeletes();
}

TEST(Alerts, AskTextPassesTheTrimmedAnswerOnlyWhenConfirmedAndNotBlank)
{
    struct Case {
        QString typed;
        QString pressed;
        std::optional<QString> expected;
    };
    // Surrounding whitespace is trimmed. Text made only of whitespace, or empty, counts as no
    // answer, and cancelling gives none even with text typed.
    const Case cases[] = {
        {u"  parola \n"_s, u"Crea"_s, u"parola"_s}, {u"due parole"_s, u"Crea"_s, u"due parole"_s},
        {u" \t \n"_s, u"Crea"_s, std::nullopt},     {u""_s, u"Crea"_s, std::nullopt},
        {u"parola"_s, u"Annulla"_s, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " / " + c.pressed.toStdString());
        Window window;
        std::vector<std::optional<QString>> answers;
        Alerts::askText(u"Nuovo"_s, u""_s, u"iniziale"_s, u"Crea"_s, 13, 200, &window,
                        [&](std::optional<QString> text) { answers.push_back(text); });
        auto* dialog = window.findChild<QDialog*>();
        ASSERT_NE(dialog, nullptr);
        // Replaces the initial text before the button is pressed.
        dialog->findChild<QLineEdit*>()->setText(c.typed);
        buttonNamed(*dialog, c.pressed)->click();
        EXPECT_EQ(answers, std::vector<std::optional<QString>>{c.expected});
        test::runDeferredDeletes();
    }
}
