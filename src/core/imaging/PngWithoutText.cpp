/*
 * Passes a PNG from the source device through unchanged except for its tEXt, zTXt and iTXt chunks,
 * which are skipped. The first call to nextChunk queues the 8-byte signature. Each later call
 * reads one chunk's head: a text chunk is skipped whole, and for any other chunk the head is
 * queued in m_pending while m_passing counts its body and CRC. readData first drains m_pending,
 * then copies m_passing bytes straight from the source, then asks nextChunk for more.
 */
#include "core/imaging/PngWithoutText.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace vorlix {

namespace {

constexpr qint64 signatureLength = 8;
constexpr qint64 chunkHeadLength = 8; // length and type; the CRC follows the body

bool isTextChunk(const char* type)
{
    return std::memcmp(type, "tEXt", 4) == 0 || std::memcmp(type, "zTXt", 4) == 0 || std::memcmp(type, "iTXt", 4) == 0;
}

} // namespace

bool skipBytes(QIODevice& device, qint64 count)
{
    // Random-access sources jump ahead with a seek; sequential ones must be read and the bytes
    // thrown away, 4096 at a time.
    if (!device.isSequential())
        return device.seek(device.pos() + count);
    char scratch[4096];
    while (count > 0) {
        const qint64 n = device.read(scratch, std::min<qint64>(count, sizeof scratch));
        if (n <= 0)
            return false;
        count -= n;
    }
    return true;
}

PngWithoutText::PngWithoutText(QIODevice& source) : m_source(source) { open(QIODevice::ReadOnly); }

qint64 PngWithoutText::bytesAvailable() const
{
    // This is an upper bound: the source's count still includes text chunks that will later be
    // skipped.
    return QIODevice::bytesAvailable() + m_pending.size() + m_source.bytesAvailable();
}

bool PngWithoutText::nextChunk()
{
    if (!m_started) {
        m_started = true;
        m_pending = m_source.read(signatureLength);
        // The signature is not checked here; an empty source ends the stream at once.
        return !m_pending.isEmpty();
    }
    for (;;) {
        char head[chunkHeadLength];
        if (m_source.read(head, chunkHeadLength) != chunkHeadLength)
            return false;
        // The body length plus the 4-byte CRC: an IHDR head holding 13 leaves 17 bytes to pass or
        // skip.
        const qint64 rest = qint64(qFromBigEndian<quint32>(head)) + 4;
        if (isTextChunk(head + 4)) {
            if (!skipBytes(m_source, rest))
                return false;
            continue;
        }
        m_pending = QByteArray(head, chunkHeadLength);
        m_passing = rest;
        return true;
    }
}

qint64 PngWithoutText::readData(char* data, qint64 maxSize)
{
    qint64 done = 0;
    while (done < maxSize) {
        if (!m_pending.isEmpty()) {
            const qint64 n = std::min<qint64>(m_pending.size(), maxSize - done);
            std::memcpy(data + done, m_pending.constData(), std::size_t(n));
            m_pending.remove(0, n);
            done += n;
        } else if (m_passing > 0) {
            const qint64 n = m_source.read(data + done, std::min(m_passing, maxSize - done));
            if (n <= 0)
                break;
            m_passing -= n;
            done += n;
        } else if (!nextChunk()) {
            break;
        }
    }
    // Returning -1 tells QIODevice the stream has ended, but only when no byte at all could be
    // delivered.
    return done > 0 ? done : -1;
}

} // namespace vorlix
