/*
 * Keeps appended bytes in a QByteArray until an append would take them past largestInMemory, then
 * moves them all into a temporary file with no name and appends there with pwrite at offset
 * m_size. An m_descriptor of -1 means the bytes are in memory, and size, read, bytes and writeTo
 * each choose their path by it. When the file cannot be opened, or the held bytes cannot be copied
 * into it, they stay in memory.
 */
#include "core/imaging/ByteSpool.h"

#include "core/model/WholeFile.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace vorlix {

ByteSpool::ByteSpool(const QByteArray& bytes)
{
    // Up to largestInMemory bytes are simply copied; larger ones go through write, which moves to
    // a file before writing.
    if (bytes.size() <= largestInMemory || !write(bytes.constData(), bytes.size()))
        m_memory = bytes;
}

ByteSpool::~ByteSpool()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
}

bool ByteSpool::write(const char* data, qsizetype size)
{
    // The move happens once, on the append that would overflow: with 1 MiB held, a 10-byte append
    // moves that MiB into the file and then writes the 10 bytes after it. If the move fails,
    // m_descriptor stays -1 and the append goes to memory.
    if (m_descriptor < 0 && m_memory.size() + size > largestInMemory)
        moveToFile();
    if (m_descriptor < 0) {
        m_memory.append(data, size);
        return true;
    }
    // pwrite may write only part, or be interrupted: the loop resumes after what was written,
    // retries on EINTR and gives up on an error or a zero-byte write.
    for (qsizetype written = 0; written < size;) {
        const ssize_t n = pwrite(m_descriptor, data + written, std::size_t(size - written), off_t(m_size + written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    m_size += size;
    return true;
}

bool ByteSpool::truncate(qint64 size)
{
    if (m_descriptor < 0) {
        m_memory.truncate(qsizetype(size));
        return true;
    }
    // A size larger than what is held leaves it unchanged, as in memory.
    m_size = std::min(m_size, size);
    return ftruncate(m_descriptor, off_t(m_size)) == 0;
}

qint64 ByteSpool::size() const { return m_descriptor < 0 ? m_memory.size() : m_size; }

bool ByteSpool::read(qint64 offset, char* into, qint64 length) const
{
    // The caller keeps offset plus length within size(); the memory path checks nothing.
    if (m_descriptor < 0) {
        std::memcpy(into, m_memory.constData() + offset, std::size_t(length));
        return true;
    }
    for (qint64 done = 0; done < length;) {
        const ssize_t n = pread(m_descriptor, into + done, std::size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

std::optional<QByteArray> ByteSpool::bytes() const
{
    if (m_descriptor < 0)
        return m_memory;
    QByteArray whole(qsizetype(m_size), Qt::Uninitialized);
    if (!read(0, whole.data(), whole.size()))
        return std::nullopt;
    return whole;
}

int ByteSpool::writeTo(int fd) const
{
    if (m_descriptor < 0)
        return WholeFile::writeAll(fd, m_memory);
    // Copies through one buffer of largestInMemory bytes: a 2.5 MiB file goes out as pieces of 1,
    // 1 and 0.5 MiB.
    QByteArray piece(largestInMemory, Qt::Uninitialized);
    for (qint64 offset = 0; offset < m_size; offset += piece.size()) {
        const qint64 length = std::min<qint64>(piece.size(), m_size - offset);
        if (!read(offset, piece.data(), length))
            return EIO;
        if (const int error = WholeFile::writeAll(fd, QByteArrayView(piece.constData(), length)))
            return error;
    }
    return 0;
}

void ByteSpool::moveToFile()
{
    // O_TMPFILE makes a file in the temporary folder that has no name, so it goes when its
    // descriptor is closed.
    const int descriptor = open(QFile::encodeName(QDir::tempPath()).constData(), O_TMPFILE | O_RDWR, 0600);
    if (descriptor < 0)
        return;
    m_descriptor = descriptor;
    m_size = 0;
    const QByteArray held = std::exchange(m_memory, {});
    // write now sees an open descriptor and appends from offset 0; on failure the file is closed
    // and the bytes go back to memory.
    if (!write(held.constData(), held.size())) {
        close(std::exchange(m_descriptor, -1));
        m_memory = held;
    }
}

} // namespace vorlix
