#pragma once
// Bytes written once, from the start on, then read from any thread: in memory while they
// are few, past `largestInMemory` in a file of their own that has no name, in the
// temporary folder (which is cleared of it when the program ends however it ends). A large
// picture's encoded bytes wait there instead of in the program's memory: the PNG of a
// 16384 × 16384 screenshot takes tens of megabytes. When the folder takes no such file,
// they stay in memory.

#include "core/imaging/PngEncoder.h"

#include <QByteArray>

#include <optional>

namespace vorlix {

class ByteSpool final : public PngSink {
public:
    static constexpr qsizetype largestInMemory = qsizetype(1) << 20;

    ByteSpool() = default;
    // `bytes` held as they are when they are few, else written aside.
    explicit ByteSpool(const QByteArray& bytes);
    ~ByteSpool();
    ByteSpool(const ByteSpool&) = delete;
    ByteSpool& operator=(const ByteSpool&) = delete;

    // Appends; false when the bytes could not be kept.
    bool write(const char* data, qsizetype size) override;
    // Forgets everything written.
    bool restart() override { return truncate(0); }
    // Forgets what was written after the first `size` bytes.
    bool truncate(qint64 size);

    qint64 size() const;
    bool read(qint64 offset, char* into, qint64 length) const;
    // Every byte; nothing when they can no longer be read.
    std::optional<QByteArray> bytes() const;
    // Every byte written through the open descriptor `fd` a piece at a time, never all in
    // memory (for WholeFile::replace): 0, else the system's error number.
    int writeTo(int fd) const;

private:
    void moveToFile();

    QByteArray m_memory;
    int m_descriptor = -1;
    qint64 m_size = 0;
};

} // namespace vorlix
