#pragma once
// A PNG file read from another device with its text chunks (tEXt, zTXt, iTXt) left out,
// for the decoders: text never changes a pixel, and Qt's PNG reader holds, copies and
// tidies every text before it reaches the pixels (a 16 MiB description cost it a second
// and 96 MiB). Every other byte passes unchanged, in order.
//
// Reads the source from its present position on, as the decoder asks; the source must
// stay open while this device is read. Sequential: it cannot seek.

#include <QByteArray>
#include <QIODevice>

namespace vorlix {

class PngWithoutText final : public QIODevice {
public:
    explicit PngWithoutText(QIODevice& source);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // Reads the next chunk's head and decides what of it passes; false at the end.
    bool nextChunk();

    QIODevice& m_source;
    QByteArray m_pending;   // bytes that pass before any more are read from the source
    qint64 m_passing = 0;   // bytes of the present chunk still to pass straight through
    bool m_started = false; // the signature has been taken
};

// Moves past `count` bytes of the device, seeking where it can; false when it ends first.
bool skipBytes(QIODevice& device, qint64 count);

} // namespace vorlix
