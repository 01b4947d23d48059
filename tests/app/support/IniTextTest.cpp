// The settings' INI text is the text Qt's own settings writer makes of the same values, byte
// for byte, so that Qt reads back every value as before: every kind of value the settings
// hold, and the texts the INI format must escape or quote.

#include "app/support/IniText.h"

#include <QDateTime>
#include <QFile>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace Qt::StringLiterals;

TEST(IniText, IsWhatQtWritesOfTheSameValues)
{
    const QVariantMap values{
        {u"freezeScreen"_s, true},
        {u"captureDelay"_s, qint64(-42)},
        {u"big"_s, quint64(18446744073709551615ull)},
        {u"cutOutSensitivity"_s, 0.3},
        {u"tiny"_s, 1e-20},
        {u"plain"_s, u"testo"_s},
        {u"empty"_s, QString()},
        {u"spaced"_s, u" ai lati "_s},
        {u"separators"_s, u"Scatto, {data}; a=b"_s},
        {u"escapes"_s, u"\"virgolette\" \\ a capo\n\ttab\r\a\b\f\v"_s},
        {u"controls"_s, QString::fromUtf16(u"\x01"
                                           "1\x1f"
                                           "f\x7f\x80")},
        {u"nul"_s, QString(QChar(0)) + u"5"_s},
        {u"unicode"_s, u"🎯 perché sì"_s},
        {u"at"_s, u"@ByteArray(non lo è)"_s},
        {u"bytes"_s, QByteArray("\x00\xff\x01zz\"\\(,)a\x7f", 13)},
        {u"noBytes"_s, QByteArray()},
        {u"list"_s, QStringList{u"a b"_s, u" c"_s, u"d,e"_s, QString(), u"@f"_s}},
        {u"oneItem"_s, QStringList{u"solo"_s}},
        {u"noItems"_s, QStringList()},
        {u"date"_s, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 250), QTimeZone::utc())},
        {u"rect"_s, QRect(1, -2, 30, 40)},
        {u"key with spaces and ü"_s, 1},
        {u"General"_s, 2},
        {u"Gruppo/chiave"_s, u"in una sezione"_s},
        {u"general/x"_s, 3},
        {u"Gruppo/sotto/chiave"_s, 4},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(u"qt.ini"_s);
    {
        QSettings qt(path, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            qt.setValue(it.key(), it.value());
    }
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(IniText::of(values), written.readAll());
}
