#pragma once
// Another program dragging data over the test program's windows through the XDND protocol,
// over a display connection of its own: it enters a window, moves over it and drops, and
// hands the data over when asked, as its manner says: at once, late, or never because it
// quits right after the drop. What the window answered (accepted or not, finished) is kept.

#include <QByteArray>
#include <QPoint>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

struct xcb_connection_t;

namespace vorlix::test {

class ForeignDrag {
public:
    enum class Manner {
        answers,        // hands the data over at once
        answersLate,    // hands it over `lateness` after each request
        quitsAfterDrop, // answers nothing once it has dropped, and is gone `lateness` later
    };

    // Offers `bytes` as the one MIME `type`; throws std::runtime_error when there is no X
    // server.
    ForeignDrag(const QByteArray& type, const QByteArray& bytes, Manner manner,
                std::chrono::milliseconds lateness = std::chrono::milliseconds(1500));
    ~ForeignDrag();
    ForeignDrag(const ForeignDrag&) = delete;
    ForeignDrag& operator=(const ForeignDrag&) = delete;

    // Enters the top-level window `target` with the pointer at `point` (screen coordinates).
    void enter(std::uint32_t target, QPoint point);
    void moveTo(QPoint point);
    void drop();

    // The target's answer to the last position: accepted, refused, or none yet.
    enum class Status { none, accepted, refused };
    Status status() const { return m_status; }
    // Whether the target has said it is done with the drop.
    bool finished() const { return m_finished; }
    // How many times the target asked for the data.
    int requests() const { return m_requests; }

private:
    void run();
    void send(const char* message, std::uint32_t l1, std::uint32_t l2, std::uint32_t l3, std::uint32_t l4);
    std::uint32_t atom(const char* name) const;

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_window = 0;
    std::uint32_t m_target = 0;
    std::uint32_t m_type = 0;
    QByteArray m_bytes;
    Manner m_manner;
    std::chrono::milliseconds m_lateness;
    std::atomic<Status> m_status{Status::none};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_dropped{false};
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_requests{0};
    std::thread m_events;
};

} // namespace vorlix::test
