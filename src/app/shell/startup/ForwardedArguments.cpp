/*
 * Prepares, encodes and decodes the arguments a second start of the program passes to the running
 * one. forwardable normalises paths and local file URLs against the sender's folder. encode and
 * leftOut share one split pass, so the arguments encoded and those reported as left out always
 * partition the input. decode reads one length-prefixed message and reports whether more bytes are
 * needed, whether the message must be refused, or how many bytes it used.
 */
#include "app/shell/startup/ForwardedArguments.h"
#include "app/shell/startup/InstanceSocket.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QtEndian>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlix::ForwardedArguments {

using namespace Qt::StringLiterals;

namespace {

// A scheme of two characters or more followed by ':' ("vorlix:", "file:", "https:").
bool looksLikeURL(const QString& argument)
{
    // One letter and at least one more character before the colon, so a drive path such as
    // "C:\shot.png" does not look like a URL.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(argument).hasMatch();
}

std::optional<std::uint32_t> numberAt(QByteArrayView bytes, qsizetype offset)
{
    // Nullopt when fewer than four bytes remain after offset; for example, a 6-byte buffer has no
    // number at offset 3.
    if (bytes.size() - offset < 4)
        return std::nullopt;
    return qFromBigEndian<std::uint32_t>(bytes.data() + offset);
}

} // namespace

QStringList forwardable(const QStringList& arguments, const QString& currentFolder)
{
    const QDir folder(currentFolder);
    QStringList result;
    for (const QString& argument : arguments) {
        if (argument.isEmpty())
            continue;
        // absoluteFilePath leaves an absolute argument as it is and resolves a relative one
        // against the sender's folder, so "shots/a.png" from "/home/u" becomes
        // "/home/u/shots/a.png".
        const QString path = QDir::cleanPath(folder.absoluteFilePath(argument));
        if (!looksLikeURL(argument) || QFileInfo::exists(path)) {
            result.append(path);
            continue;
        }
        // The desktop hands files over as file URLs.
        const QUrl url(argument, QUrl::StrictMode);
        const bool onThisComputer = url.host().isEmpty() || url.host() == QStringLiteral("localhost");
        const QString localFile = url.isValid() && url.isLocalFile() && onThisComputer ? url.toLocalFile() : QString();
        result.append(localFile.isEmpty() ? argument : QDir::cleanPath(localFile));
    }
    return result;
}

namespace {

struct Split {
    std::vector<std::string> kept;
    std::vector<LeftOut> leftOut;
};

// An oversized argument is left out without using a slot. Once maximumArguments have been kept,
// every later argument is left out, whatever its size.
Split split(const QStringList& arguments)
{
    Split result;
    for (const QString& argument : arguments) {
        // The limit applies to the UTF-8 byte count, not to QString's UTF-16 length.
        QByteArray bytes = argument.toUtf8();
        if (bytes.size() > maximumArgumentBytes)
            result.leftOut.push_back({argument, u"è più lungo di %1 byte"_s.arg(maximumArgumentBytes)});
        else if (result.kept.size() == std::size_t(maximumArguments))
            result.leftOut.push_back({argument, u"se ne passano al più %1 per volta"_s.arg(maximumArguments)});
        else
            result.kept.push_back(bytes.toStdString());
    }
    return result;
}

} // namespace

QByteArray encode(const QStringList& arguments)
{
    const std::string message = InstanceSocket::message(split(arguments).kept);
    return QByteArray(message.data(), qsizetype(message.size()));
}

std::vector<LeftOut> leftOut(const QStringList& arguments) { return split(arguments).leftOut; }

Decoded decode(QByteArrayView bytes)
{
    using Status = Decoded::Status;
    // A default Decoded is the incomplete result, which tells the caller to wait for more bytes.
    const Decoded invalid{.status = Status::invalid, .arguments = {}, .length = 0};
    const std::optional<std::uint32_t> count = numberAt(bytes, 0);
    if (!count)
        return {};
    // The count is checked before the loop, so a large count cannot make it run on.
    if (*count > static_cast<std::uint32_t>(maximumArguments))
        return invalid;
    qsizetype offset = 4;
    QStringList arguments;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const std::optional<std::uint32_t> length = numberAt(bytes, offset);
        if (!length)
            return {};
        // An oversized length is refused as soon as it is read, without waiting for bytes that
        // could never form a valid message.
        if (*length > static_cast<std::uint32_t>(maximumArgumentBytes))
            return invalid;
        offset += 4;
        if (bytes.size() - offset < static_cast<qsizetype>(*length))
            return {};
        const QByteArrayView text = bytes.sliced(offset, *length);
        if (!text.isValidUtf8())
            return invalid;
        arguments.append(QString::fromUtf8(text));
        offset += *length;
    }
    // length is the number of bytes consumed, so the caller can drop them and decode the next
    // message. For example, one argument "ab" takes 4 + 4 + 2 = 10 bytes.
    return {.status = Status::complete, .arguments = std::move(arguments), .length = offset};
}

} // namespace vorlix::ForwardedArguments
