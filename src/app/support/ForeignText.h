#pragma once
// Text from other programs into this program's text fields, without the interface waiting
// on the program that holds it: the clipboard, which a paste key (Ctrl+V, Maiusc+Ins)
// pastes, the text last selected anywhere (X11's PRIMARY selection), which a middle click
// pastes, and text dragged onto a field. Qt's own fields read each on the interface thread,
// at every move of a drag too, and a holder that is slow, hung or gone froze the window for
// up to 15 s.
//
// A paste key reads the clipboard as the editor's own paste does (Pasteboard::Offer), and
// inserts the text where the caret was (see `pasteWhenRead`); so does the paste of a text
// area's menu where the area asks (`paste`). A middle click puts the
// cursor where it lands at once, a drop where it ends; the text is read on a worker thread
// and inserted there when it arrives, nothing when the holder never answers. A drag is
// judged by the types it offers alone. Text selected or dragged within this program is
// left to Qt, which has it at hand.

#include <QObject>

#include <memory>

class QMimeData;
class QPlainTextEdit;

namespace vorlix {

class ClipboardReader;
namespace Pasteboard {
class Clipboard;
}

class ForeignText final : public QObject {
public:
    // Takes over the paste keys, the middle clicks and other programs' drags on every text
    // field of the application (a line, a spin box's, a text area, the text typed on the
    // canvas) for as long as it lives (it watches the application's events); does nothing
    // without an X11 display. A paste key reads `clipboard`, which outlives this.
    explicit ForeignText(const Pasteboard::Clipboard& clipboard, QObject* parent = nullptr);
    ~ForeignText() override;

    // Pastes the clipboard into `area` as a paste key does there: for the paste of a text
    // area's own menu, which Qt would read on the interface thread.
    static void paste(QPlainTextEdit& area, const Pasteboard::Clipboard& clipboard);
    // Whether `data` is the clipboard's as another program holds it, which Qt reads on the
    // interface thread, waiting on that program; without asking the program anything.
    static bool isAnotherProgramsClipboard(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const Pasteboard::Clipboard& m_clipboard;
    std::unique_ptr<ClipboardReader> m_selection;
    std::unique_ptr<ClipboardReader> m_drop;
};

} // namespace vorlix
