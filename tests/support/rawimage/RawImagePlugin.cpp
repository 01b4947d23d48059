// An image decoder for the tests that hands out its file's pixel bytes as they stand, in the
// format the file names, as some of Qt's decoders do with the pixels of theirs (TIFF's
// premultiplied alpha): what it gives keeps its format's promise only if the file does.
// The file (support/RawImages.h writes it): "VRAW", then width, height and the QImage
// format as 32-bit little-endian numbers, then the rows without padding.

#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QVariant>
#include <QtEndian>

namespace {

constexpr qsizetype headerSize = 16;

struct Header {
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
};

std::optional<Header> headerOf(QIODevice* device)
{
    const QByteArray bytes = device ? device->peek(headerSize) : QByteArray();
    if (bytes.size() < headerSize || !bytes.startsWith("VRAW"))
        return std::nullopt;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const auto format = QImage::Format(qFromLittleEndian<quint32>(data + 12));
    if (format <= QImage::Format_Invalid || format >= QImage::NImageFormats)
        return std::nullopt;
    return Header{QSize(int(qFromLittleEndian<quint32>(data + 4)), int(qFromLittleEndian<quint32>(data + 8))), format};
}

class RawImageHandler : public QImageIOHandler {
public:
    bool canRead() const override { return headerOf(device()).has_value(); }

    bool read(QImage* image) override
    {
        const std::optional<Header> header = headerOf(device());
        if (!header)
            return false;
        device()->read(headerSize);
        QImage read(header->size, header->format);
        const qsizetype rowBytes = qsizetype(header->size.width()) * read.depth() / 8;
        for (int y = 0; y < read.height(); ++y)
            if (device()->read(reinterpret_cast<char*>(read.scanLine(y)), rowBytes) != rowBytes)
                return false;
        *image = read;
        return true;
    }

    bool supportsOption(ImageOption option) const override { return option == Size; }
    QVariant option(ImageOption option) const override
    {
        const std::optional<Header> header = headerOf(device());
        return option == Size && header ? QVariant(header->size) : QVariant();
    }
};

} // namespace

class RawImagePlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "RawImagePlugin.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override
    {
        if (format == "vraw" || (format.isEmpty() && headerOf(device)))
            return CanRead;
        return {};
    }

    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override
    {
        auto* handler = new RawImageHandler;
        handler->setDevice(device);
        handler->setFormat(format);
        return handler;
    }
};

#include "RawImagePlugin.moc"
