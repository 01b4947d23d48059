#include "app/support/ForeignText.h"

#include "app/support/Pasteboard.h"
#include "platform/ClipboardReader.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>

#include <chrono>
#include <type_traits>
#include <variant>

using namespace std::chrono_literals;

namespace vorlix {

namespace {

// How long a drop may hold the interface for the dropping program's answer: one that
// answers later is still heard, after it has been told the drop is done.
constexpr auto dropAnswerWait = 200ms;

const QString textType = QStringLiteral("text/plain");

// A text field that takes typing, by the widget its mouse and drop events reach: a line
// field itself, the viewport of a text area.
using Field = std::variant<std::monostate, QLineEdit*, QPlainTextEdit*, QTextEdit*>;

Field editableField(QObject* target)
{
    auto* widget = qobject_cast<QWidget*>(target);
    if (!widget)
        return {};
    if (auto* line = qobject_cast<QLineEdit*>(widget); line && !line->isReadOnly())
        return line;
    QWidget* area = widget->parentWidget();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(area); plain && plain->viewport() == widget && !plain->isReadOnly())
        return plain;
    if (auto* rich = qobject_cast<QTextEdit*>(area); rich && rich->viewport() == widget && !rich->isReadOnly())
        return rich;
    return {};
}

QWidget* widgetOf(const Field& field)
{
    return std::visit(
        [](auto value) -> QWidget* {
            if constexpr (std::is_same_v<decltype(value), std::monostate>)
                return nullptr;
            else
                return value;
        },
        field);
}

void putCursor(const Field& field, QPoint at)
{
    if (auto* const* line = std::get_if<QLineEdit*>(&field)) {
        (*line)->setFocus(Qt::MouseFocusReason);
        (*line)->deselect();
        (*line)->setCursorPosition((*line)->cursorPositionAt(at));
    } else if (auto* const* plain = std::get_if<QPlainTextEdit*>(&field)) {
        (*plain)->setFocus(Qt::MouseFocusReason);
        (*plain)->setTextCursor((*plain)->cursorForPosition(at));
    } else if (auto* const* rich = std::get_if<QTextEdit*>(&field)) {
        (*rich)->setFocus(Qt::MouseFocusReason);
        (*rich)->setTextCursor((*rich)->cursorForPosition(at));
    }
}

// Inserts the text at the field's cursor once it arrives, if the field is still there.
void insertWhenRead(QFuture<std::optional<QByteArray>> text, const Field& field, QObject* context)
{
    text.then(context, [field, alive = QPointer<QWidget>(widgetOf(field))](const std::optional<QByteArray>& bytes) {
        if (!alive || !bytes)
            return;
        const QString inserted = QString::fromUtf8(*bytes);
        if (auto* const* line = std::get_if<QLineEdit*>(&field))
            (*line)->insert(inserted);
        else if (auto* const* plain = std::get_if<QPlainTextEdit*>(&field))
            (*plain)->insertPlainText(inserted);
        else if (auto* const* rich = std::get_if<QTextEdit*>(&field))
            (*rich)->insertPlainText(inserted);
    });
}

// The field a paste key pressed on `target` types into: a line field itself, the field of a
// spin box, a text area itself (which has the keys, not its viewport).
Field fieldTypedIn(QObject* target)
{
    if (auto* box = qobject_cast<QAbstractSpinBox*>(target); box && !box->isReadOnly())
        return editableField(box->findChild<QLineEdit*>());
    if (auto* plain = qobject_cast<QPlainTextEdit*>(target); plain && !plain->isReadOnly())
        return plain;
    if (auto* rich = qobject_cast<QTextEdit*>(target); rich && !rich->isReadOnly())
        return rich;
    return editableField(target);
}

// A paste key: the clipboard's text, once its holder hands it over, replaces what was
// selected when the key was pressed and lands where the caret was, moved along by what was
// typed meanwhile (in a line field, at its caret when the text arrives); nothing when the
// holder does not hand it over.
QCoro::Task<void> pasteWhenRead(Field field, const Pasteboard::Clipboard& clipboard)
{
    const QPointer<QWidget> alive = widgetOf(field);
    std::optional<QTextCursor> at;
    if (auto* const* plain = std::get_if<QPlainTextEdit*>(&field))
        at = (*plain)->textCursor();
    else if (auto* const* rich = std::get_if<QTextEdit*>(&field))
        at = (*rich)->textCursor();
    const Pasteboard::Offer offer = co_await clipboard.offer();
    const std::optional<QString> text = co_await offer.text();
    if (!alive || !alive->isVisible() || !text || text->isEmpty())
        co_return;
    if (auto* const* line = std::get_if<QLineEdit*>(&field))
        (*line)->insert(*text);
    else if (at)
        at->insertText(*text);
}

bool isDragOrDrop(QEvent::Type type)
{
    return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
}

} // namespace

ForeignText::ForeignText(const Pasteboard::Clipboard& clipboard, QObject* parent)
    : QObject(parent),
      m_clipboard(clipboard),
      m_selection(ClipboardReader::forDisplay(ClipboardReader::Selection::primary)),
      m_drop(ClipboardReader::forDisplay(ClipboardReader::Selection::dragAndDrop))
{
    if (m_selection && m_drop)
        qApp->installEventFilter(this);
}

ForeignText::~ForeignText() = default;

void ForeignText::paste(QPlainTextEdit& area, const Pasteboard::Clipboard& clipboard)
{
    pasteWhenRead(&area, clipboard);
}

bool ForeignText::isAnotherProgramsClipboard(const QMimeData* data)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    return data && data == clipboard->mimeData() && !clipboard->ownsClipboard();
}

bool ForeignText::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        const Field field = fieldTypedIn(watched);
        if (std::holds_alternative<std::monostate>(field))
            return QObject::eventFilter(watched, event);
        pasteWhenRead(field, m_clipboard);
        return true;
    }
    const bool click = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease;
    if (!click && !isDragOrDrop(type))
        return QObject::eventFilter(watched, event);
    const Field field = editableField(watched);
    if (std::holds_alternative<std::monostate>(field))
        return QObject::eventFilter(watched, event);

    if (click) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::MiddleButton || QGuiApplication::clipboard()->ownsSelection())
            return QObject::eventFilter(watched, event);
        if (type == QEvent::MouseButtonPress)
            putCursor(field, mouse->position().toPoint());
        else
            insertWhenRead(m_selection->data(textType), field, this);
        return true;
    }

    auto* drop = static_cast<QDropEvent*>(event);
    if (drop->source() || !drop->mimeData())
        return QObject::eventFilter(watched, event);
    if (!drop->mimeData()->hasFormat(textType)) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        putCursor(field, drop->position().toPoint());
        const QFuture<std::optional<QByteArray>> text = m_drop->data(textType);
        // The program is owed its answer before it is told the drop is done, after which
        // some forget what they dropped.
        const QDeadlineTimer deadline(dropAnswerWait);
        while (!text.isFinished() && !deadline.hasExpired())
            QThread::msleep(2);
        insertWhenRead(text, field, this);
    }
    return true;
}

} // namespace vorlix
