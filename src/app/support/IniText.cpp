/*
 * Builds the text of an INI file from a map of settings. `of` splits each key at its first slash
 * into a section and a key and sorts both, then writes each section's header and its key=value
 * lines. Keys go through `escapedKey`. Values go through `valueText`, which turns each value or
 * list item into typed text with `typedText` and then escapes it with `escaped`. No state is
 * shared between calls.
 */
#include "app/support/IniText.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringEncoder>
#include <QStringList>

#include <map>

using namespace Qt::StringLiterals;

namespace vorlix::IniText {

namespace {

// Used by `escaped` to tell whether a character right after a \x or \0 escape would be read as
// part of it.
bool isHexDigit(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

QByteArray upperHex(uint value, int digits)
{
    // Pads with zeros to `digits`, e.g. upperHex(0xe9, 2) gives "E9" and upperHex(0x3b1, 4) gives
    // "03B1".
    return QByteArray::number(value, 16).toUpper().rightJustified(digits, '0');
}

// A key or section name: letters, digits and "_-." as they are, "/" as "\", any other
// character as %XX or %UXXXX.
QByteArray escapedKey(const QString& key)
{
    QByteArray result;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        // A slash left in a key (e.g. "b/c" from "a/b/c") is written as a backslash; a space
        // becomes "%20", "é" becomes "%E9".
        if (u == u'/')
            result += '\\';
        else if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-' ||
                 u == '.')
            result += char(u);
        else if (u <= 0xff)
            result += '%' + upperHex(u, 2);
        else
            result += "%U" + upperHex(u, 4);
    }
    return result;
}

// What a value is written as before it is escaped; "@" marks the types text cannot tell.
QString typedText(const QVariant& value)
{
    // Each case returns the text that `escaped` then turns into bytes.
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return u"@Invalid()"_s;
    case QMetaType::QByteArray:
        // Each byte becomes one character U+0000–U+00FF, which `escaped` writes back as one byte
        // or a \x escape.
        return u"@ByteArray("_s + QLatin1StringView(value.toByteArray()) + u')';
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        const QString text = value.toString();
        if (text.contains(QChar::Null))
            return u"@String("_s + text + u')';
        // A text beginning with "@" gets a second one so it is not read as a type marker, e.g.
        // "@home" becomes "@@home".
        return text.startsWith(u'@') ? u'@' + text : text;
    }
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height());
    }
    case QMetaType::QSize:
        return QString::asprintf("@Size(%d %d)", value.toSize().width(), value.toSize().height());
    case QMetaType::QPoint:
        return QString::asprintf("@Point(%d %d)", value.toPoint().x(), value.toPoint().y());
    // Any other type is streamed with QDataStream, using version Qt_5_6 for QDateTime and Qt_4_0
    // otherwise, and its bytes are kept as Latin-1 characters.
    default: {
        const bool date = value.metaType().id() == QMetaType::QDateTime;
        QByteArray streamed;
        QDataStream stream(&streamed, QIODevice::WriteOnly);
        stream.setVersion(date ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
        stream << value;
        return (date ? u"@DateTime("_s : u"@Variant("_s) + QLatin1StringView(streamed) + u')';
    }
    }
}

// One value's text: control characters, quotes and backslashes escaped, in quotes where it
// holds a separator or begins or ends with a space. Streamed bytes keep to ASCII, all else
// is UTF-8.
QByteArray escaped(const QString& text)
{
    // In byte mode every character stands for one byte, so none of them is encoded as UTF-8.
    const bool bytes =
        text.startsWith(u"@ByteArray("_s) || text.startsWith(u"@Variant("_s) || text.startsWith(u"@DateTime("_s);
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    QByteArray result;
    bool quoted = false;
    bool hexFollows = false; // a hex digit right after \x… or \0 would be read as part of it
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Once set, this stays set, e.g. "a,b" is written as "\"a,b\"".
        quoted = quoted || u == ';' || u == ',' || u == '=';
        // The flag is not cleared here, so a run of hex digits stays escaped: the text "\0ab"
        // becomes "\\0\\x61\\x62".
        if (hexFollows && isHexDigit(u)) {
            result += "\\x" + QByteArray::number(u, 16);
            continue;
        }
        hexFollows = false;
        switch (u) {
        case '\0':
            result += "\\0";
            hexFollows = true;
            break;
        case '\a':
            result += "\\a";
            break;
        case '\b':
            result += "\\b";
            break;
        case '\f':
            result += "\\f";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\r':
            result += "\\r";
            break;
        case '\t':
            result += "\\t";
            break;
        case '\v':
            result += "\\v";
            break;
        case '"':
        case '\\':
            result += '\\';
            result += char(u);
            break;
        default:
            // The hex is lowercase and unpadded: 0x1b gives "\\x1b", 0x1 gives "\\x1", and in byte
            // mode 0xff gives "\\xff".
            if (u <= 0x1f || (u >= 0x7f && bytes)) {
                result += "\\x" + QByteArray::number(u, 16);
                hexFollows = true;
            } else if (bytes) {
                result += char(u);
            } else {
                result += toUtf8(QStringView(&c, 1));
            }
        }
    }
    // The check runs on the escaped bytes, so " a" is written as "\" a\"".
    if (quoted || result.startsWith(' ') || result.endsWith(' '))
        return '"' + result + '"';
    return result;
}

QByteArray valueText(const QVariant& value)
{
    const int type = value.metaType().id();
    // A QVariantList of exactly one item is streamed whole by typedText's default case as
    // "@Variant(…)". String lists and longer lists are written item by item.
    if (type != QMetaType::QStringList && (type != QMetaType::QVariantList || value.toList().size() == 1))
        return escaped(typedText(value));
    const QVariantList items = value.toList();
    if (items.isEmpty())
        return "@Invalid()"; // an empty list, told from a list of one empty text
    QByteArrayList texts;
    for (const QVariant& item : items)
        texts << escaped(typedText(item));
    // Each item is escaped and quoted on its own, e.g. {"x", "y,z"} gives x, "y,z".
    return texts.join(", ");
}

} // namespace

QByteArray of(const QVariantMap& values)
{
    // Section name → its keys and values, both in order; the keys outside any section first.
    std::map<QString, std::map<QString, QVariant>> sections;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Only the first slash splits the key: "a/b/c" goes to section "a" as key "b/c".
        const qsizetype slash = it.key().indexOf(u'/');
        sections[slash < 0 ? QString() : it.key().left(slash)][slash < 0 ? it.key() : it.key().mid(slash + 1)] =
            it.value();
    }
    QByteArray text;
    for (const auto& [section, keys] : sections) {
        // A blank line separates sections, with none before the first.
        if (!text.isEmpty())
            text += '\n';
        const QByteArray name = escapedKey(section);
        // The empty section name holds the keys without a slash and sorts first. A real section
        // named "general", in any case, becomes "[%General]" so it stays apart from them.
        if (name.isEmpty())
            text += "[General]\n";
        else if (name.compare("general", Qt::CaseInsensitive) == 0)
            text += "[%General]\n";
        else
            text += '[' + name + "]\n";
        for (const auto& [key, value] : keys)
            text += escapedKey(key) + '=' + valueText(value) + '\n';
    }
    return text;
}

} // namespace vorlix::IniText
