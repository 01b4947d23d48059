#pragma once
// Another program holding the process desktop's clipboard (or another selection, such as
// "PRIMARY") with a text it is slow to hand over, over a display connection and a thread of
// its own: it offers the text as UTF8_STRING and, as its manner says, answers every request
// `lateness` late, or lists its types at once but dies halfway through handing the text over
// in pieces (INCR), as a program that crashes does.

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

struct xcb_connection_t;

namespace vorlix::test {

class SlowClipboardHolder {
public:
    enum class Manner {
        answersLate,     // each answer `lateness` after its request
        diesMidTransfer, // the first piece of the text, then gone
    };

    // Takes the selection; throws std::runtime_error when it cannot.
    SlowClipboardHolder(const char* selection, const QByteArray& text, Manner manner,
                        std::chrono::milliseconds lateness = std::chrono::seconds(3));
    ~SlowClipboardHolder();
    SlowClipboardHolder(const SlowClipboardHolder&) = delete;
    SlowClipboardHolder& operator=(const SlowClipboardHolder&) = delete;

    // Whether it died halfway through a transfer.
    bool died() const { return m_died; }

private:
    void run();
    std::uint32_t atom(const char* name) const;

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_window = 0;
    QByteArray m_text;
    Manner m_manner;
    std::chrono::milliseconds m_lateness;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_died{false};
    std::thread m_events;
};

} // namespace vorlix::test
