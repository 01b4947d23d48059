/*
 * Keeps preferences in a map in memory. The INI store loads the whole file once through QSettings,
 * then edits only the map and writes it back in one piece, so every read after construction comes
 * from the map and not from the file. A change marks the map unwritten and queues at most one
 * write on the event loop, through an object the store owns, so several changes in one turn give a
 * single write. The conversion functions read values back strictly, taking a value's native type
 * or the text an INI file returns it as.
 */
#include "app/support/DefaultsStore.h"

#include "app/support/AppConfig.h"
#include "app/support/IniText.h"
#include "core/model/FileErrors.h"
#include "core/model/WholeFile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace vorlix {

namespace {

// Every key goes into the map, keys inside groups included in QSettings' "group/key" form.
QVariantMap valuesIn(const QSettings& ini)
{
    QVariantMap values;
    for (const QString& key : ini.allKeys())
        values.insert(key, ini.value(key));
    return values;
}

} // namespace

// QSettings is asked only for the file name it would use for this organisation and application;
// that file is then loaded like any other.
QSettingsDefaultsStore::QSettingsDefaultsStore()
    : QSettingsDefaultsStore(
          QSettings(QSettings::IniFormat, QSettings::UserScope, AppConfig::organizationName(), AppConfig::name())
              .fileName())
{
}

QSettingsDefaultsStore::QSettingsDefaultsStore(const QString& iniFile)
    : m_file(iniFile), m_values(valuesIn(QSettings(iniFile, QSettings::IniFormat)))
{
}

// Flushes a change whose queued write has not run yet. The queued lambda cannot run later, because
// m_turns is destroyed with the store and Qt drops calls queued on a deleted object.
QSettingsDefaultsStore::~QSettingsDefaultsStore() { sync(); }

QVariant QSettingsDefaultsStore::object(const QString& key) const { return m_values.value(key); }

void QSettingsDefaultsStore::set(const QString& key, const QVariant& value)
{
    // An invalid value means removal, so object() returns an invalid QVariant only for absent
    // keys.
    if (!value.isValid()) {
        remove(key);
        return;
    }
    m_values.insert(key, value);
    changed();
}

void QSettingsDefaultsStore::remove(const QString& key)
{
    // Removing an absent key changes nothing and asks for no write.
    if (m_values.remove(key) > 0)
        changed();
}

void QSettingsDefaultsStore::changed()
{
    m_unwritten = true;
    // std::exchange returns the earlier flag, so while a write is already queued this change joins
    // it. For example, three set() calls in one turn queue one write.
    if (std::exchange(m_writeAsked, true))
        return;
    QMetaObject::invokeMethod(
        m_turns.get(),
        [this] {
            // Cleared before writing, so a change made during or after this write queues a new
            // one.
            m_writeAsked = false;
            sync();
        },
        Qt::QueuedConnection);
}

void QSettingsDefaultsStore::sync()
{
    // A truthy result from makeFolder skips the write and leaves m_unwritten set, so a later
    // change or sync tries again.
    if (!m_unwritten || FileErrors::makeFolder(QFileInfo(m_file).path()))
        return;
    // replace gives an error text on failure; m_unwritten then stays true and the values wait in
    // memory for the next write.
    m_unwritten = WholeFile::replace(m_file, IniText::of(m_values)).has_value();
}

void MemoryDefaultsStore::set(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        remove(key);
        return;
    }
    m_values.insert(key, value);
    // Each write is counted per key, removals included. m_writes holds the counts as QVariants,
    // which writeCount reads back as ints.
    m_writes[key] = writeCount(key) + 1;
}

void MemoryDefaultsStore::remove(const QString& key)
{
    // Unlike the INI store, removing an absent key still counts as a write.
    m_values.remove(key);
    m_writes[key] = writeCount(key) + 1;
}

// ---- Conversions

namespace {

bool isText(const QVariant& v) { return v.typeId() == QMetaType::QString; }

} // namespace

std::optional<bool> storedBool(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isText(v)) {
        const QString text = v.toString();
        // Only the exact lowercase words count; "True" or "1" give nothing.
        if (text == u"true"_s)
            return true;
        if (text == u"false"_s)
            return false;
    }
    return std::nullopt;
}

std::optional<std::int64_t> storedInteger(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return v.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort: {
        const qulonglong u = v.toULongLong();
        // Unsigned values above the int64 maximum, such as 2^64−1, would turn negative in the
        // cast, so they give nothing.
        if (u > static_cast<qulonglong>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // A whole number held as a floating-point value still is that number.
        const double d = v.toDouble();
        // 9.2e18 lies just below the int64 maximum (about 9.223e18), so the cast cannot overflow.
        // For example, 3.0 gives 3 and 3.5 gives nothing.
        if (!std::isfinite(d) || d != std::trunc(d) || std::abs(d) >= 9.2e18)
            return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    case QMetaType::QString: {
        // Characters outside Latin-1 become '?' here and then fail the parse.
        const QByteArray text = v.toString().toLatin1();
        const char* begin = text.constData();
        const char* end = begin + text.size();
        // from_chars takes no leading '+', so it is skipped here.
        if (begin != end && *begin == '+')
            ++begin;
        // Empty text, or "+" or "-" alone, gives nothing.
        if (begin == end || (*begin == '-' && begin + 1 == end))
            return std::nullopt;
        std::int64_t value = 0;
        const auto [ptr, error] = std::from_chars(begin, end, value);
        // Trailing characters such as "12px", leading spaces, or a value out of 64-bit range give
        // nothing.
        if (error != std::errc() || ptr != end)
            return std::nullopt;
        return value;
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> storedDouble(const QVariant& v)
{
    double d = 0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        d = v.toDouble();
        break;
    case QMetaType::QString: {
        const QString text = v.toString();
        if (text.trimmed() != text)
            return std::nullopt;
        bool ok = false;
        d = text.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        break;
    }
    default:
        return std::nullopt;
    }
    // Infinite or NaN values give nothing, whichever branch produced them.
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<QString> storedString(const QVariant& v)
{
    if (!isText(v))
        return std::nullopt;
    return v.toString();
}

std::optional<QByteArray> storedBytes(const QVariant& v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    if (isText(v))
        return v.toString().toUtf8();
    return std::nullopt;
}

std::optional<QDateTime> internetDateTime(const QString& text)
{
    // The pattern requires seconds and a zone, with at most three fraction digits. fromString then
    // rejects dates the pattern lets through, such as month 13.
    static const QRegularExpression form(
        u"^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d{1,3})?(Z|[+-]\\d{2}:\\d{2})$"_s);
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDateTime> storedDate(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime date = v.toDateTime();
        // An invalid stored date gives nothing rather than an invalid QDateTime.
        return date.isValid() ? std::optional(date) : std::nullopt;
    }
    if (isText(v))
        return internetDateTime(v.toString());
    return std::nullopt;
}

// Converted to UTC first, so the text ends in Z with three fraction digits and reads back through
// internetDateTime.
QString storedDateText(const QDateTime& date) { return date.toUTC().toString(Qt::ISODateWithMs); }

} // namespace vorlix
