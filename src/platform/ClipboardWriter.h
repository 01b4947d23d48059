#pragma once
// The clipboard as this program fills it, where another program must not wait on the
// interface thread: a copy's types are offered at once, and the bytes of each are handed to
// a program that asks for them as soon as they are ready (a large picture may still be
// drawn for seconds), by a worker thread over a display connection of its own, large ones
// in pieces. A program that asks before they are ready is answered when they are.
//
// Types are MIME type names ("image/png"); "text/plain", in UTF-8, is also offered under
// each of the session's names for text. The session's writer is chosen with its other
// services (platform/PlatformSession.h).

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace vorlix {

class ClipboardWriter {
public:
    // The bytes of one type, read piece by piece as they are sent, on the writer's thread:
    // a large picture waits in a file rather than in memory.
    class Bytes {
    public:
        virtual ~Bytes() = default;
        virtual qint64 size() const = 0;
        // `length` bytes from `offset` (all within the size) into `into`; false when they
        // can no longer be read.
        virtual bool read(qint64 offset, char* into, qint64 length) const = 0;

        // Bytes held in memory.
        static std::shared_ptr<const Bytes> inMemory(QByteArray bytes);
    };
    // A type's bytes once they are ready; a null pointer, or a future cancelled, when there
    // are none after all (a picture that could not be made): the type is then refused.
    using Delivery = QFuture<std::shared_ptr<const Bytes>>;

    struct Type {
        QString name;
        // Called at most once, when a program first asks for the type, on the writer's
        // thread.
        std::function<Delivery()> deliver;
    };

    virtual ~ClipboardWriter() = default;

    // Makes `types`, offered in this order, the clipboard's content, and returns once the
    // session has it (a few round trips to the server, a quarter of a second at most): a
    // program that asks next gets this content, whose bytes may still be on their way. A
    // program that asked for the content before, and still waits for bytes, is refused.
    virtual void offer(std::vector<Type> types) = 0;
    // Whether the content offered last is still the clipboard's: from `offer` until another
    // program takes the clipboard, or the session refuses it to us.
    virtual bool owns() const = 0;
    // Hands the content to the session's clipboard manager, when there is one, so that it
    // outlives the program (which it would not on X11); returns when the manager has taken
    // it, or after a few seconds. For the program's end.
    virtual void handOver() = 0;
};

} // namespace vorlix
