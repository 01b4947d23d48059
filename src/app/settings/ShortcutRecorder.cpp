/*
 * Runs the recording field as a small state machine on `m_isRecording`. A click unregisters every
 * global hot key and starts listening; the next key that is not a modifier is looked up by its
 * native scan code, turned into a KeyCombo with the pressed modifiers and handed to `onRecord`.
 * Escape, ✕, focus loss, hiding and destruction end it through `cancelRecording`, which calls
 * `registerAgain`. `updateTitle` keeps the label, its colour, the ✕ button and the accessible name
 * in step with the state and `m_combo`, and `paintEvent` draws the frame, thicker and in the
 * highlight colour while listening.
 */
#include "app/settings/ShortcutRecorder.h"

#include "app/support/Picture.h"
#include "app/support/SystemFont.h"
#include "core/formats/LinuxKeyMap.h"
#include "platform/HotkeyCenter.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// Keys that only modify others: pressed alone they make no combination, and the
// recording goes on.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

// Shown while listening, and measured in the constructor so that the field is wide enough for it.
const QString recordingPrompt = u"Premi la combinazione…"_s;

// Scales the colour's own alpha rather than replacing it: an opaque colour faded by 0.55 ends at
// alpha 0.55, one already at 0.5 ends at 0.275.
QColor fadedBy(QColor color, qreal alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

} // namespace

QString shortcutText(const KeyCombo& combo, const HotkeyCenter& hotkeys)
{
    // The layout's character comes first; a "?" answer or a blank one, such as the space bar's,
    // falls back to the key's name.
    QString key = hotkeys.keyCharacter(combo).toUpper();
    if (key == u"?"_s || key.trimmed().isEmpty())
        key = keyName(combo.keyCode);
    const QString modifiers = combo.modifierSymbols();
    // With no modifiers the text is the key alone; otherwise the modifiers' text, a plus, then the
    // key.
    return modifiers.isEmpty() ? key : modifiers + u'+' + key;
}

ShortcutRecorder::ShortcutRecorder(HotkeyCenter& hotkeys, std::function<void()> registerAgain, QWidget* parent)
    : QWidget(parent),
      m_hotkeys(hotkeys),
      m_registerAgain(std::move(registerAgain)),
      m_label(new QLabel(this)),
      m_clearButton(new QToolButton(this))
{
    // Tab never lands on the field; a click gives it the focus, which `mousePressEvent` also sets
    // explicitly.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_Hover);

    m_label->setFont(systemFont(11));
    // Plain text, so a key name or character is never read as markup.
    m_label->setTextFormat(Qt::PlainText);

    m_clearButton->setAutoRaise(true);
    // The ✕ button takes no focus, so a click on it leaves the focus in the field and reaches
    // `clear` instead of ending the recording as a focus loss.
    m_clearButton->setFocusPolicy(Qt::NoFocus);
    m_clearButton->setCursor(Qt::ArrowCursor);
    m_clearButton->setIconSize({14, 14});
    m_clearButton->setIcon(pictureIcon(Picture::clearField, 14));
    m_clearButton->setAccessibleName(u"Disattiva"_s);
    m_clearButton->setToolTip(u"Disattiva"_s);
    connect(m_clearButton, &QToolButton::clicked, this, &ShortcutRecorder::clear);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(9, 0, 4, 0);
    layout->setSpacing(0);
    // The label's stretch of 1 gives it all the width the button does not need.
    layout->addWidget(m_label, 1, Qt::AlignVCenter);
    layout->addWidget(m_clearButton, 0, Qt::AlignVCenter);

    // The modifiers' names are longer than symbols would be: the field is made wide enough
    // for all four of them and the prompt.
    const QFontMetrics metrics(m_label->font());
    const int longestText =
        std::max(metrics.horizontalAdvance(recordingPrompt), metrics.horizontalAdvance(u"Ctrl+Alt+Super+Maiusc+W"_s));
    // For example, a longest text of 160 px and a button 22 px wide give 9 + 160 + 22 + 4 + 4 =
    // 199, above the 170 minimum, so the field is 199 px wide.
    const int width = layout->contentsMargins().left() + longestText + m_clearButton->sizeHint().width() +
                      layout->contentsMargins().right() + 4;
    setFixedSize(std::max(minimumFieldWidth, width), fieldHeight);

    updateTitle();
}

ShortcutRecorder::~ShortcutRecorder()
{
    // Gone while listening (its window torn down): the hot keys must not stay off.
    if (m_isRecording && m_registerAgain)
        m_registerAgain();
}

void ShortcutRecorder::setCombo(const std::optional<KeyCombo>& combo)
{
    // While recording, the label keeps showing the prompt; the new combination appears once the
    // recording stops.
    m_combo = combo;
    updateTitle();
}

void ShortcutRecorder::clear()
{
    if (m_isRecording)
        cancelRecording();
    else if (onClear)
        onClear();
}

bool ShortcutRecorder::event(QEvent* event)
{
    if (m_isRecording) {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Combinations of the window's menus and shortcuts reach the field instead.
            event->accept();
            return true;
        case QEvent::KeyPress:
            // Before the base class takes Tab and Maiusc+Tab for moving the focus.
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

// The press is accepted so that it goes no further up the widget tree; a click while already
// listening keeps the current recording rather than unregistering the hot keys again.
void ShortcutRecorder::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    setFocus(Qt::MouseFocusReason);
    if (!m_isRecording)
        startRecording();
}

void ShortcutRecorder::keyPressEvent(QKeyEvent* event)
{
    if (!m_isRecording) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // A modifier alone is swallowed and the field keeps listening for the key it modifies.
    if (isModifierKey(event->key()))
        return;
    const std::optional<std::uint32_t> keyCode = keyCodeFromX11(static_cast<int>(event->nativeScanCode()));
    // Escape is recognised by its position, or by Qt's key when the scan code is not in the table,
    // so Escape itself can never be recorded.
    if (keyCode == KeyCode::escape || (!keyCode && event->key() == Qt::Key_Escape)) {
        cancelRecording();
        return;
    }
    // A key the table does not know cannot be registered: keep listening.
    if (!keyCode)
        return;
    // The modifiers are those held at the moment of the press.
    const KeyCombo recorded{*keyCode, modifiersFromQt(event->modifiers())};
    // The flag is cleared before `onRecord` so that a receiver which sets the combination sees it
    // shown at once. The hot keys are not registered again here.
    stopRecording();
    if (onRecord)
        onRecord(recorded);
}

void ShortcutRecorder::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (m_isRecording)
        cancelRecording();
}

void ShortcutRecorder::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_isRecording)
        cancelRecording();
}

void ShortcutRecorder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts a 1 px pen on whole pixels and keeps the stroke inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(palette().color(QPalette::Base));
    if (m_isRecording)
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    else
        painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawRoundedRect(frame, 6, 6);
}

void ShortcutRecorder::startRecording()
{
    // The hot keys go first, so that a combination already registered reaches the field and does
    // not trigger its own action.
    m_hotkeys.unregisterAll();
    m_isRecording = true;
    updateTitle();
    update();
}

void ShortcutRecorder::stopRecording()
{
    // Only the state and its display change; registering the hot keys again is left to the caller.
    m_isRecording = false;
    updateTitle();
    update();
}

void ShortcutRecorder::cancelRecording()
{
    stopRecording();
    if (m_registerAgain)
        m_registerAgain();
}

void ShortcutRecorder::updateTitle()
{
    // The label takes the window text colour at full strength for a combination, 55% of its alpha
    // for the prompt and 30% for "Nessuna".
    const QColor text = palette().color(QPalette::WindowText);
    QColor color;
    if (m_isRecording) {
        m_label->setText(recordingPrompt);
        color = fadedBy(text, 0.55);
    } else if (m_combo) {
        m_label->setText(shortcutText(*m_combo, m_hotkeys));
        color = text;
    } else {
        m_label->setText(u"Nessuna"_s);
        color = fadedBy(text, 0.3);
    }
    // Only the label's WindowText role is changed; its other colours stay those it already had.
    QPalette labelPalette = m_label->palette();
    labelPalette.setColor(QPalette::WindowText, color);
    m_label->setPalette(labelPalette);
    // The ✕ button stays visible while listening, where it cancels, or while a combination exists,
    // where it clears it; it is hidden only when idle with none.
    m_clearButton->setHidden(!m_isRecording && !m_combo);
    setAccessibleName(m_label->text());
}

} // namespace vorlix
