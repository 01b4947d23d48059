#pragma once
// The clipboard, the selection a middle click pastes, or what is being dropped, as another
// program holds it, read without the interface thread waiting on that program: each answer
// is a future that a worker thread fulfils over a display connection of its own. Types are
// MIME type names ("image/png", "text/uri-list").
//
// Answers arrive in the order asked. A holder that does not answer within a few seconds,
// refuses a type, or offers more than `largestData` bytes gives no data.

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vorlix {

class ClipboardReader {
public:
    // Which of the session's selections is read.
    enum class Selection {
        clipboard,   // what a copy puts there
        primary,     // the text last selected, which a middle click pastes
        dragAndDrop, // what a drag in progress, or just dropped, carries
    };

    // Data above this size is refused rather than read into memory.
    static constexpr qsizetype largestData = qsizetype(512) << 20;

    virtual ~ClipboardReader() = default;

    // The types offered, each once, in the holder's order; empty when no program holds the
    // clipboard or it did not answer.
    virtual QFuture<QStringList> formats() = 0;
    // The bytes offered as `type`.
    virtual QFuture<std::optional<QByteArray>> data(const QString& type) = 0;

    // The reader of `selection` on the session's X11 display; nullptr where Qt answers
    // without waiting on another program (no X11 display, as with the offscreen platform).
    static std::unique_ptr<ClipboardReader> forDisplay(Selection selection = Selection::clipboard);
};

} // namespace vorlix
