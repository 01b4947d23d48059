/*
 * Builds the whole view in its constructor: a header, a read-only text box and two buttons, all
 * sized from whether the result is empty. The combined text is kept in `m_text` apart from the
 * box, so `copyAgain` copies it even when the box shows the empty-result hint instead.
 * `closePressed`, reached by "Chiudi" and Escape, only runs the callback set by `setOnClose`;
 * until one is set, these do nothing.
 */
#include "app/support/TextResultView.h"
#include "app/support/SystemFont.h"

#include "app/support/CopyNotice.h"
#include "app/support/Pasteboard.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

constexpr int margin = 12;
constexpr int textBoxHeight = 140;
constexpr int emptyTextBoxHeight = 40;

} // namespace

TextResultView::TextResultView(const TextRecognition::Result& result, Pasteboard::Clipboard& clipboard, QWidget* parent)
    : QWidget(parent), m_clipboard(clipboard), m_text(result.combined())
{
    // One flag chooses the header, the box's content and height, and whether "Copia di nuovo" is
    // enabled.
    const bool empty = result.isEmpty();

    m_header = new QLabel(empty ? u"Nessun testo trovato"_s : u"Testo copiato negli appunti"_s);
    m_header->setTextFormat(Qt::PlainText);
    m_header->setFont(systemFont(12, QFont::DemiBold));

    m_textBox = new QPlainTextEdit;
    m_textBox->setReadOnly(true);
    m_textBox->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_textBox->setFont(systemFont(12));
    m_textBox->document()->setDocumentMargin(6);
    m_textBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_textBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textBox->setFrameShape(QFrame::StyledPanel);
    m_textBox->viewport()->setAutoFillBackground(false);
    m_textBox->setPlainText(empty ? u"Prova con un'area più grande o un testo più nitido."_s : m_text);
    // With `fixedWidth` 380 and a margin of 12 on each side the box is 356 wide; its height is 40
    // for no result, otherwise 140.
    m_textBox->setFixedSize(fixedWidth - 2 * margin, empty ? emptyTextBoxHeight : textBoxHeight);

    m_copyButton = new QPushButton(u"Copia di nuovo"_s);
    m_copyButton->setEnabled(!empty);
    // Keeps either button from becoming the default one, so Enter in the panel does not copy or
    // close.
    m_copyButton->setAutoDefault(false);
    connect(m_copyButton, &QPushButton::clicked, this, &TextResultView::copyAgain);
    m_closeButton = new QPushButton(u"Chiudi"_s);
    m_closeButton->setAutoDefault(false);
    connect(m_closeButton, &QPushButton::clicked, this, &TextResultView::closePressed);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &TextResultView::closePressed);
    // Escape fires only while focus is inside this view, not from other windows.
    escape->setContext(Qt::WidgetWithChildrenShortcut);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    buttons->addStretch(1);
    buttons->addWidget(m_copyButton);
    buttons->addWidget(m_closeButton);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(8);
    column->addWidget(m_header, 0, Qt::AlignLeft);
    column->addWidget(m_textBox, 0, Qt::AlignLeft);
    column->addLayout(buttons);
    // The text box's fixed width plus the margins makes the view's width; the buttons'
    // stretch fills the row.
    column->setSizeConstraint(QLayout::SetFixedSize);
}

void TextResultView::copyAgain()
{
    // Copies the stored combined text, never the box's content or its selection.
    m_clipboard.copyText(m_text);
    CopyNotice::show(u"Testo copiato"_s, window());
}

void TextResultView::closePressed()
{
    if (m_onClose)
        m_onClose();
}

} // namespace vorlix
