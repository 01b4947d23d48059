/*
 * Tests the typed reading of stored values and the INI-backed store. A value is accepted only in
 * its own type or its exact text form. Every setting written through Settings reads back the same
 * from a fresh store on the same file. The last two tests check lock-file handling, and that a
 * write failing for lack of disk room leaves the file unchanged and is written once room returns.
 */
#include "app/support/DefaultsStore.h"
#include "app/support/BookmarkedFolder.h"
#include "app/support/CaptureSettings.h"
#include "app/support/EditorSettings.h"
#include "app/support/ExportSettings.h"
#include "app/support/Settings.h"
#include "app/support/StyleSettings.h"
#include "app/support/UpdateSettings.h"

#include "support/FullDisk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

using namespace vorlix;
using namespace Qt::StringLiterals;

namespace {

// The whole file's contents, or an empty array when it cannot be opened.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(DefaultsStore, StoredValuesConvertOnlyFromTheirOwnTypeOrItsTextForm)
{
    struct Case {
        const char* name;
        QVariant stored;
        std::optional<bool> asBool;
        std::optional<std::int64_t> asInteger;
        std::optional<double> asDouble;
        std::optional<QString> asString;
    };
    // Text converts only when it is exactly a number: " 3" is refused for every numeric type,
    // while "+5" is accepted. A whole double reads as an integer but 3.5 does not. Integer text
    // past 64 bits reads only as a double (1e20). Infinity is refused, and bytes never count as
    // text.
    const Case cases[] = {
        {"bool", QVariant(true), true, std::nullopt, std::nullopt, std::nullopt},
        {"bool text", QVariant(u"false"_s), false, std::nullopt, std::nullopt, u"false"_s},
        {"int", QVariant(7), std::nullopt, 7, 7.0, std::nullopt},
        {"int text", QVariant(u"-12"_s), std::nullopt, -12, -12.0, u"-12"_s},
        {"signed text", QVariant(u"+5"_s), std::nullopt, 5, 5.0, u"+5"_s},
        {"whole double", QVariant(4.0), std::nullopt, 4, 4.0, std::nullopt},
        {"fraction", QVariant(3.5), std::nullopt, std::nullopt, 3.5, std::nullopt},
        {"fraction text", QVariant(u"0.25"_s), std::nullopt, std::nullopt, 0.25, u"0.25"_s},
        {"padded number", QVariant(u" 3"_s), std::nullopt, std::nullopt, std::nullopt, u" 3"_s},
        {"huge integer text", QVariant(u"99999999999999999999"_s), std::nullopt, std::nullopt, 1e20,
         u"99999999999999999999"_s},
        {"infinity", QVariant(std::numeric_limits<double>::infinity()), std::nullopt, std::nullopt, std::nullopt,
         std::nullopt},
        {"infinity text", QVariant(u"inf"_s), std::nullopt, std::nullopt, std::nullopt, u"inf"_s},
        {"word", QVariant(u"yes"_s), std::nullopt, std::nullopt, std::nullopt, u"yes"_s},
        {"bytes", QVariant(QByteArray("1")), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"absent", QVariant(), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(storedBool(c.stored), c.asBool);
        EXPECT_EQ(storedInteger(c.stored), c.asInteger);
        EXPECT_EQ(storedDouble(c.stored), c.asDouble);
        EXPECT_EQ(storedString(c.stored), c.asString);
    }
}

TEST(DefaultsStore, DatesNeedAnIsoFormWithATimeZone)
{
    const QDateTime noon(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc());
    struct Case {
        const char16_t* text;
        std::optional<QDateTime> expected;
    };
    // Only ISO text with Z or an offset is accepted, and 14:00+02:00 is the same instant as
    // 12:00Z. Local times without a zone, bare dates and out-of-range months are refused.
    const Case cases[] = {
        {u"2024-05-01T12:00:00Z", noon},
        {u"2024-05-01T14:00:00+02:00", noon},
        {u"2024-05-01T12:00:00.000Z", noon},
        {u"2024-05-01T12:00:00", std::nullopt},
        {u"2024-05-01", std::nullopt},
        {u"2024-13-01T12:00:00Z", std::nullopt},
        {u"ieri", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        const std::optional<QDateTime> parsed = storedDate(QString::fromUtf16(c.text));
        EXPECT_EQ(parsed.has_value(), c.expected.has_value());
        if (parsed && c.expected) {
            // Compared as instants, since the parsed value may keep its +02:00 offset.
            EXPECT_EQ(parsed->toMSecsSinceEpoch(), c.expected->toMSecsSinceEpoch());
        }
    }
    EXPECT_EQ(storedDate(QVariant(noon)), noon);
    // storedDateText gives a form that storedDate reads back to the same instant.
    EXPECT_EQ(storedDate(storedDateText(noon)), noon);
}

// An INI file gives every plain value back as text: the typed getters must still read
// what was written, after the file is read again by a new store.
TEST(DefaultsStore, EveryKindOfValueSurvivesTheIniFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u"settings.ini"_s);
    const QString folder = dir.filePath(u"history"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    // A leap day with milliseconds, to check the time survives in full.
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58, 250), QTimeZone::utc());

    Palette palette = Palette::standard();
    // Changes one entry so the result differs from the standard palette.
    palette[3] = RGBAColor::hex("#123456");
    StylePresetLibrary presets;
    presets.save(Style::defaults(AnnotationKind::text), u"Titolo"_s, AnnotationKind::text);
    HotkeyConfiguration hotkeys;
    // Notes with "=", quotes and a non-ASCII letter, which the INI text must keep intact.
    const UpdateInfo update{u"2.1"_s, 40, u"https://vorlix.invalid/get"_s, u"Note = sì, \"virgolette\""_s};

    {
        NotificationCenter center;
        auto store = std::make_unique<QSettingsDefaultsStore>(file);
        // Kept as a reference because the unique_ptr moves into Settings; sync is reached through
        // it.
        QSettingsDefaultsStore& written = *store;
        Settings settings(std::move(store), center);
        settings.set(setting::afterCapture, AfterCapture::quickPreview);
        settings.set(setting::freezeScreen, false);
        settings.set(setting::captureDelay, 7);
        settings.set(setting::cutOutSensitivity, 0.3);
        settings.set(setting::currentStamp, u"🎯"_s);
        // Commas, a semicolon and quotes in the value test INI quoting.
        settings.set(setting::filenameTemplate, {u"Scatto, {data}; \"{ora}\""_s});
        settings.set(setting::timestampFormat, TimestampFormat::iso);
        settings.set(setting::exportSize, ExportSize::maxWidth800);
        settings.set(setting::lastUpdateCheck, when);
        settings.set(setting::palette, palette);
        settings.set(setting::stylePresets, presets);
        settings.set(setting::hotkeys, hotkeys);
        settings.set(setting::latestUpdate, update);
        settings.set(setting::lastCaptureSize, CaptureSize{640, 480, false});
        ASSERT_TRUE(settings.historyBookmark().set(folder));
        // Flushes to disk before the scope ends and a new store reads the file.
        written.sync();
    }

    NotificationCenter center;
    Settings settings(std::make_unique<QSettingsDefaultsStore>(file), center);
    EXPECT_EQ(settings.get(setting::afterCapture), AfterCapture::quickPreview);
    EXPECT_FALSE(settings.get(setting::freezeScreen));
    EXPECT_EQ(settings.get(setting::captureDelay), 7);
    EXPECT_DOUBLE_EQ(settings.get(setting::cutOutSensitivity), 0.3);
    EXPECT_EQ(settings.get(setting::currentStamp), u"🎯"_s);
    EXPECT_EQ(settings.get(setting::filenameTemplate).pattern, u"Scatto, {data}; \"{ora}\""_s);
    EXPECT_EQ(settings.get(setting::timestampFormat), TimestampFormat::iso);
    EXPECT_EQ(settings.get(setting::exportSize), ExportSize::maxWidth800);
    EXPECT_EQ(settings.get(setting::lastUpdateCheck), when);
    EXPECT_EQ(settings.get(setting::palette), palette);
    EXPECT_EQ(settings.get(setting::stylePresets), presets);
    EXPECT_EQ(settings.get(setting::hotkeys), hotkeys);
    EXPECT_EQ(settings.get(setting::latestUpdate), update);
    EXPECT_EQ(settings.get(setting::lastCaptureSize), (CaptureSize{640, 480, false}));
    // The bookmark comes back as the cleaned path.
    EXPECT_EQ(settings.historyFolder(), QDir::cleanPath(folder));
}

// A program killed while it took the settings file's lock leaves the lock file empty; the
// next start writes its settings at once instead of waiting out the lock's stale time. A
// lock that a live writer holds stays.
TEST(DefaultsStore, AnEmptyLockNobodyHoldsDoesNotHoldUpWrites)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u"settings.ini"_s);
    const QString lockFile = file + u".lock"_s;
    {
        // A live holder, whose lock the store must leave in place.
        QLockFile held(lockFile);
        ASSERT_TRUE(held.tryLock(0));
        QSettingsDefaultsStore store(file);
        EXPECT_TRUE(QFile::exists(lockFile));
        EXPECT_TRUE(held.isLocked());
    }
    // Releasing the lock removes its file.
    ASSERT_FALSE(QFile::exists(lockFile));

    // An empty lock file, as a killed process leaves it.
    QFile abandoned(lockFile);
    ASSERT_TRUE(abandoned.open(QIODevice::WriteOnly));
    abandoned.close();
    QElapsedTimer clock;
    clock.start();
    {
        QSettingsDefaultsStore store(file);
        store.set(u"captureDelay"_s, 3);
        store.sync();
    }
    // Under 5 s shows the store did not wait for the lock to go stale.
    EXPECT_LT(clock.elapsed(), 5000);
    // A third store on the same file reads the value back.
    EXPECT_EQ(QSettingsDefaultsStore(file).object(u"captureDelay"_s).toInt(), 3);
}

// The settings on a real full disk: a change that cannot be written leaves the file as it
// was and stays in the store, which writes it once there is room again. Qt's own writer,
// given room for its lock file but not for the settings, left the file empty.
TEST(DefaultsStore, AFullDiskKeepsTheSettingsFileAsItWas)
{
    // Runs only where a full-disk folder is available; otherwise the test returns through
    // runThisTestOnOne.
    const std::optional<QString> disk = test::FullDisk::folder();
    if (!disk)
        return test::FullDisk::runThisTestOnOne();

    const QString file = QDir(*disk).filePath(u"Vorlix/Vorlix.ini"_s);
    {
        QSettingsDefaultsStore store(file);
        store.set(u"captureDelay"_s, 3);
        store.set(u"currentStamp"_s, u"🎯"_s);
        store.set(u"stylePresets"_s, QString(6000, u'x')); // more than the room left below
    }
    const QByteArray written = bytesOf(file);
    ASSERT_FALSE(written.isEmpty());

    // Fills the disk so that rewriting the file, which holds the 6000-character value, cannot fit.
    test::FullDisk::fill(*disk, 4);
    {
        QSettingsDefaultsStore store(file);
        store.set(u"captureDelay"_s, 5);
        store.sync();
        // The failed write left the file byte for byte as before.
        EXPECT_EQ(bytesOf(file), written);
        // The change is still held by the store.
        EXPECT_EQ(store.object(u"captureDelay"_s), QVariant(5));
        // No lock or temporary file is left beside the settings file.
        EXPECT_EQ(QDir(*disk + u"/Vorlix"_s).entryList(QDir::Files | QDir::Hidden), QStringList{u"Vorlix.ini"_s});

        // Deleting the filler frees room, so the next sync writes the pending change.
        ASSERT_TRUE(QFile::remove(QDir(*disk).filePath(u".filler"_s)));
        store.sync();
    }
    // Only the changed line differs from what was written before the disk filled.
    EXPECT_EQ(bytesOf(file), QByteArray(written).replace("captureDelay=3", "captureDelay=5"));
}
