/*
 * Tests UpdateInfo, the record decoded from a JSON file describing the latest release. Also tests
 * UpdateStatus, which combines the setting, the last known record and the outcome of the last
 * check into a state with an Italian title and tooltip. Decoding is checked for optional fields,
 * unknown keys and the limits that refuse hostile files. openableURL is checked for which
 * addresses may be opened, isNewer for the comparison with an installed AppVersion, and isCheckDue
 * for the one-day interval.
 */
#include "core/formats/UpdateInfo.h"

#include <gtest/gtest.h>

using namespace vorlix;
using namespace Qt::StringLiterals;

namespace {

UpdateInfo record(const char* version, std::optional<std::int64_t> build = std::nullopt)
{
    // A record with only version and build; url and notes stay empty.
    return UpdateInfo{QString::fromUtf8(version), build, std::nullopt, std::nullopt};
}

DecodeErrorKind failureKind(const std::string& text)
{
    // Returns the kind of the DecodeError thrown.
    try {
        decodeUpdateInfo(text);
    } catch (const DecodeError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "decoding did not fail: " << text.substr(0, 80);
    // Returned after ADD_FAILURE only so the function has a value.
    return DecodeErrorKind::keyNotFound;
}

} // namespace

TEST(UpdateInfo, DecodesTheFileAndLeavesOutEmptyFields)
{
    // The unknown key extra is ignored, and an encoded record decodes back equal.
    const UpdateInfo full = decodeUpdateInfo(
        R"({"version": "1.5.0", "build": 42, "url": "https://vorlix.invalid/get", "notes": "Novità", "extra": [1]})");
    EXPECT_EQ(full, (UpdateInfo{u"1.5.0"_s, 42, u"https://vorlix.invalid/get"_s, u"Novità"_s}));
    EXPECT_EQ(decodeUpdateInfo(encodeUpdateInfo(full)), full);

    // A null build decodes as absent, and encoding writes only the fields that hold values.
    const UpdateInfo bare = decodeUpdateInfo(R"({"version": "2", "build": null})");
    EXPECT_EQ(bare, record("2"));
    EXPECT_EQ(parseJson(encodeUpdateInfo(bare)), Json::parse(R"({"version": "2"})"));
}

TEST(UpdateInfo, RefusesHostileOrMalformedFiles)
{
    struct Case {
        std::string text;
        DecodeErrorKind kind;
    };
    // A missing version is keyNotFound and a wrong JSON type is typeMismatch. dataCorrupted covers
    // a build that is not whole or too large, broken JSON, invalid UTF-8, a 65-character version
    // and notes over 16 KiB.
    const Case cases[] = {
        {R"({"build": 3})", DecodeErrorKind::keyNotFound},
        {R"({"version": 1.5})", DecodeErrorKind::typeMismatch},
        {R"({"version": "1", "build": "7"})", DecodeErrorKind::typeMismatch},
        {R"({"version": "1", "build": 7.5})", DecodeErrorKind::dataCorrupted},
        {R"({"version": "1", "build": 1e30})", DecodeErrorKind::dataCorrupted},
        {R"({"version": "1", "url": ["x"]})", DecodeErrorKind::typeMismatch},
        {R"(["1.0"])", DecodeErrorKind::typeMismatch},
        {R"({"version": "1.0")", DecodeErrorKind::dataCorrupted},
        {"{\"version\": \"1\xff\"}", DecodeErrorKind::dataCorrupted},
        {R"({"version": ")" + std::string(65, '1') + R"("})", DecodeErrorKind::dataCorrupted},
        {R"({"version": "1", "notes": ")" + std::string(16 * 1024 + 1, 'a') + R"("})", DecodeErrorKind::dataCorrupted},
        {R"({"version": "1", "pad": ")" + std::string(UpdateInfo::maximumFileSize, ' ') + R"("})",
         DecodeErrorKind::dataCorrupted},
    };
    // The last case pads an unknown key, which decoding would otherwise ignore, so it is refused
    // for the file's size alone, past maximumFileSize.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        EXPECT_EQ(failureKind(c.text), c.kind);
    }
}

TEST(UpdateInfo, OpensOnlyWebAddresses)
{
    // Sets only the url on a bare record and asks whether openableURL yields a value.
    const auto openable = [](const char* url) {
        UpdateInfo info = record("1");
        info.url = QString::fromUtf8(url);
        return info.openableURL().has_value();
    };
    // Only http and https with a host count, in any letter case; other schemes, relative paths, a
    // bare scheme and an absent url do not.
    EXPECT_TRUE(openable("https://vorlix.invalid/download"));
    EXPECT_TRUE(openable("HTTP://vorlix.invalid/"));
    EXPECT_FALSE(openable("file:///etc/passwd"));
    EXPECT_FALSE(openable("javascript:alert(1)"));
    EXPECT_FALSE(openable("/relative/path"));
    EXPECT_FALSE(openable("https://"));
    EXPECT_FALSE(record("1").openableURL().has_value());
}

TEST(UpdateInfo, IsNewerComparesBuildsOnlyWhenTheRecordHasOne)
{
    const AppVersion installed({1, 4}, 12);
    struct Case {
        UpdateInfo info;
        bool newer;
    };
    // Versions decide first: 1.5 is newer and 1.3.9 is not, whatever its build. With equal
    // versions, where 1.4.0 counts as 1.4, a build decides only when present: 13 is newer, 12 and
    // 11 are not, and no build is not newer. A version that does not parse is not newer.
    const Case cases[] = {
        {record("1.4"), false}, {record("1.4", 13), true},    {record("1.4", 12), false}, {record("1.4.0", 11), false},
        {record("1.5"), true},  {record("1.3.9", 99), false}, {record("nuova"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info.version.toStdString() + " build " + std::to_string(c.info.build.value_or(-1)));
        EXPECT_EQ(c.info.isNewer(installed), c.newer);
    }
}

TEST(UpdateStatus, EvaluatesTheStatesWithTheirTexts)
{
    const AppVersion installed({1, 4}, 12);
    struct Case {
        bool enabled;
        std::optional<UpdateInfo> latest;
        std::optional<bool> lastCheckSucceeded; // none: no check has ended
        UpdateStatus expected;
    };
    // The off switch wins over any record or result; a failed check shows as failed unless a newer
    // release is already known, and a check that never ended gives notVerified.
    const Case cases[] = {
        {false, record("9"), true, UpdateStatus::disabled()},
        {false, std::nullopt, false, UpdateStatus::disabled()},
        {true, std::nullopt, true, UpdateStatus::upToDate()},
        {true, record("nuova"), true, UpdateStatus::upToDate()},
        {true, record("1.4"), true, UpdateStatus::upToDate()},
        // A failed check never reads as up to date...
        {true, std::nullopt, false, UpdateStatus::checkFailed()},
        {true, record("1.4"), false, UpdateStatus::checkFailed()},
        {true, std::nullopt, std::nullopt, UpdateStatus::notVerified()},
        // ...but a newer release known from before stays available.
        {true, record("1.5"), false, UpdateStatus::updateAvailable(record("1.5"))},
        {true, record("1.5"), true, UpdateStatus::updateAvailable(record("1.5"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << " " << (c.latest ? c.latest->version.toStdString() : "-") << " "
                                        << (c.lastCheckSucceeded ? int(*c.lastCheckSucceeded) : -1));
        EXPECT_EQ(UpdateStatus::evaluate(c.enabled, c.latest, installed, c.lastCheckSucceeded), c.expected);
    }
    const UpdateStatus available = UpdateStatus::evaluate(true, record("1.5"), installed, true);
    ASSERT_TRUE(available.isUpdateAvailable());
    // availableUpdate returns the record that made the status available.
    EXPECT_EQ(*available.availableUpdate(), record("1.5"));

    EXPECT_EQ(UpdateStatus::disabled().title(), u"No verifica aggiornamenti"_s);
    EXPECT_EQ(UpdateStatus::upToDate().title(), u"Aggiornato"_s);
    EXPECT_EQ(UpdateStatus::notVerified().title(), u"Non verificato"_s);
    EXPECT_EQ(UpdateStatus::checkFailed().title(), u"Controllo non riuscito"_s);
    EXPECT_EQ(available.title(), u"Da aggiornare"_s);
    // The app name passed in is placed into the tooltip text.
    EXPECT_EQ(available.tooltip(u"Vorlix"_s), u"È disponibile la versione 1.5. Clic per aprire la pagina di Vorlix"_s);
    EXPECT_EQ(UpdateStatus::disabled().tooltip(u"Vorlix"_s),
              u"Il controllo degli aggiornamenti è spento. Clic per aprire le Impostazioni"_s);
    EXPECT_EQ(UpdateStatus::upToDate().tooltip(u"Vorlix"_s),
              u"Sul sito non risulta una versione più nuova. Clic per controllare di nuovo"_s);
    EXPECT_EQ(UpdateStatus::notVerified().tooltip(u"Vorlix"_s),
              u"Gli aggiornamenti non sono ancora stati controllati. Clic per controllare ora"_s);
    EXPECT_EQ(UpdateStatus::checkFailed().tooltip(u"Vorlix"_s),
              u"Non è stato possibile controllare gli aggiornamenti. Clic per riprovare"_s);
}

TEST(UpdateStatus, CheckIsDueAfterADayOrWhenTheClockWentBack)
{
    const QDateTime now(QDate(2026, 3, 1), QTime(10, 15), QTimeZone::utc());
    // With no previous check a check is due.
    EXPECT_TRUE(UpdateStatus::isCheckDue(std::nullopt, now));
    // One second short of 86400 seconds is not due while exactly a day is; a last check later than
    // now, the clock having gone back, is due.
    EXPECT_FALSE(UpdateStatus::isCheckDue(now.addSecs(-86'399), now));
    EXPECT_TRUE(UpdateStatus::isCheckDue(now.addSecs(-86'400), now));
    EXPECT_FALSE(UpdateStatus::isCheckDue(now, now));
    EXPECT_TRUE(UpdateStatus::isCheckDue(now.addSecs(1), now));
}
