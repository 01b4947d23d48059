/*
 * Checks, in one Qt process, the view that shows a recognition result and the panel window that
 * holds it. For the view it covers the texts shown, its fixed layout, markup kept as plain text,
 * the copy button and the close paths. For the panel it covers the window flags, the bottom-right
 * placement, and how a new result replaces the old panel. Panel tests go through
 * TextResultPanel::show and current, and clean up with closeEveryPanel, which closes visible
 * panels found by title and then runs the deferred deletions.
 */
#include "app/support/TextResultPanel.h"
#include "app/support/TextResultView.h"
#include "support/TestClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace Qt::StringLiterals;

namespace {

// The codes default to none, as in most cases below.
TextRecognition::Result result(const QString& text, const QStringList& codes = {})
{
    return {.text = text, .codes = codes};
}

// Finds panels among visible top-level widgets by title, so hidden or closed ones are not counted.
QWidgetList visiblePanels()
{
    QWidgetList panels;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle() == u"Riconosci testo/QR"_s)
            panels.append(widget);
    return panels;
}

void closeEveryPanel()
{
    for (QWidget* panel : visiblePanels())
        panel->close();
    // Closing may only schedule deletion; sending the posted DeferredDelete events deletes the
    // panels now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(TextResultView, AResultShowsItsTextAndAnEmptyOneSaysWhatToTry)
{
    struct Case {
        TextRecognition::Result recognised;
        QString header;
        QString shown;
        int textHeight;
        bool canCopy;
    };
    // The cases are text plus a code, where the code follows the text on its own line; a code
    // alone; and an empty result. The empty result shows a hint, a 40-pixel box and a disabled
    // copy button.
    const Case cases[] = {
        {.recognised = result(u"Riga uno\nRiga due"_s, {u"https://esempio.it"_s}),
         .header = u"Testo copiato negli appunti"_s,
         .shown = u"Riga uno\nRiga due\nhttps://esempio.it"_s,
         .textHeight = 140,
         .canCopy = true},
        {.recognised = result({}, {u"QR"_s}),
         .header = u"Testo copiato negli appunti"_s,
         .shown = u"QR"_s,
         .textHeight = 140,
         .canCopy = true},
        {.recognised = {},
         .header = u"Nessun testo trovato"_s,
         .shown = u"Prova con un'area più grande o un testo più nitido."_s,
         .textHeight = 40,
         .canCopy = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        TextResultView view(c.recognised, test::clipboard());
        view.adjustSize();
        EXPECT_EQ(view.header()->text(), c.header);
        EXPECT_EQ(view.textBox()->toPlainText(), c.shown);
        EXPECT_TRUE(view.textBox()->isReadOnly());
        EXPECT_TRUE(view.textBox()->textInteractionFlags() & Qt::TextSelectableByMouse);
        EXPECT_EQ(view.copyButton()->isEnabled(), c.canCopy);

        // The width is fixed at 380, and with 12-pixel side margins the text box is 380 - 24 = 356
        // wide. QRect's right() and bottom() are the last pixel inside, hence the +1 and -1 in the
        // checks below.
        EXPECT_EQ(view.width(), 380);
        EXPECT_EQ(view.textBox()->geometry(), QRect(12, view.textBox()->y(), 356, c.textHeight));
        const QRect header = view.header()->geometry();
        const QRect close = view.closeButton()->geometry();
        EXPECT_EQ(header.top(), 12);
        // The text box sits 8 pixels under the header, the copy button ends 6 pixels left of the
        // close button, and the close button ends 12 pixels above the view's bottom and 12 pixels
        // in from its right.
        EXPECT_EQ(view.textBox()->y(), header.bottom() + 1 + 8);
        EXPECT_EQ(close.right(), 380 - 12 - 1);
        EXPECT_EQ(view.copyButton()->geometry().right() + 1 + 6, close.left());
        EXPECT_EQ(view.height(), close.bottom() + 1 + 12);
    }
}

TEST(TextResultView, TextThatLooksLikeMarkupIsShownAsItIs)
{
    const QString markup = u"<b>x</b> &amp; <img src=\"a.png\">"_s;
    TextResultView view(result(markup), test::clipboard());
    EXPECT_EQ(view.textBox()->toPlainText(), markup);
    // A single block and a non-bold first block show that the tags stayed literal text rather than
    // being read as rich text.
    EXPECT_EQ(view.textBox()->document()->blockCount(), 1);
    EXPECT_FALSE(view.textBox()->document()->firstBlock().charFormat().font().bold());
}

TEST(TextResultView, CopyAgainPutsExactlyThePlainTextOnTheClipboard)
{
    // The clipboard is first filled with HTML and an image, so the test can see that copying
    // replaces every format instead of adding text beside them.
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto* old = new QMimeData;
    old->setHtml(u"<p>prima</p>"_s);
    old->setData(u"image/png"_s, "png");
    clipboard->setMimeData(old);

    TextResultView view(result(u"<i>Testo</i>  con spazi \n"_s, {u"CODICE"_s}), test::clipboard());
    view.copyButton()->click();
    const QMimeData* copied = clipboard->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->formats(), QStringList{u"text/plain"_s});
    EXPECT_EQ(copied->text(), view.text());
    // The text and the code are joined by a newline, and the text's own spaces and trailing
    // newline are kept, hence the blank line before the code.
    EXPECT_EQ(view.text(), u"<i>Testo</i>  con spazi \n\nCODICE"_s);
}

TEST(TextResultView, CloseAndEscapeCallOnClose)
{
    TextResultView view(result(u"testo"_s), test::clipboard());
    int closes = 0;
    view.setOnClose([&] { ++closes; });
    view.closeButton()->click();
    EXPECT_EQ(closes, 1);

    // Escape reaches the view only when the window is active and the text box has the focus.
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.textBox()->setFocus();
    QTest::keyClick(view.textBox(), Qt::Key_Escape);
    EXPECT_EQ(closes, 2);
}

TEST(TextResultPanel, ThePanelSitsAtTheBottomRightOfTheScreenWithoutTakingFocus)
{
    TextResultPanel::show(result(u"testo"_s), test::clipboard());
    QWidget* panel = TextResultPanel::current();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->isWindow());
    EXPECT_EQ(panel->windowTitle(), u"Riconosci testo/QR"_s);
    // A tool window kept on top and shown without activating, so it leaves the focus with the
    // window in use.
    EXPECT_EQ(panel->windowType(), Qt::Tool);
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));

    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(panel->frameGeometry().bottomRight(), available.bottomRight() - QPoint(16, 16));
    closeEveryPanel();
}

TEST(TextResultPanel, ANewResultReplacesThePanelAndClosingDeletesIt)
{
    TextResultPanel::show(result(u"primo"_s), test::clipboard());
    QPointer<QWidget> first = TextResultPanel::current();
    // An empty result replaces the first panel, which is gone once the deferred deletions run.
    TextResultPanel::show({}, test::clipboard());
    QPointer<QWidget> second = TextResultPanel::current();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(visiblePanels(), QWidgetList{second.data()});
    EXPECT_EQ(second->findChild<QLabel*>()->text(), u"Nessun testo trovato"_s);

    // Closing deletes the panel and clears current().
    second->findChildren<QPushButton*>().last()->click(); // "Chiudi"
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(TextResultPanel::current(), nullptr);
    EXPECT_TRUE(visiblePanels().isEmpty());
}

TEST(TextResultPanel, TheCornerFollowsTheAvailableArea)
{
    // The corner is the area's corner less 16 less the size. For example, 1280 - 16 - 380 = 884
    // and 800 - 16 - 250 = 534; with an offset area, 100 + 1000 - 16 - 380 = 704 and 30 + 700 - 16
    // - 250 = 464.
    EXPECT_EQ(TextResultPanel::bottomRightPosition({0, 0, 1280, 800}, {380, 250}), QPoint(884, 534));
    EXPECT_EQ(TextResultPanel::bottomRightPosition({100, 30, 1000, 700}, {380, 250}), QPoint(704, 464));
}
