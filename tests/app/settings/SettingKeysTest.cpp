// The setting keys held to what the code does with them. The table of every key
// (src/app/support/SettingName.h) says of each whether the settings window shows it or the
// program keeps it for itself; the window is opened and its pages shown to see which keys
// it reads, and the sources are read for where the program reads each key outside the
// window. Comments and strings naming a key count for nothing. Nothing but Settings reaches
// the store under the keys.
//
// What this cannot see: whether the code that reads a key ever runs. A read in a function
// that nothing calls counts as a read here, as does one on a path no person can take; the
// tests of the place where a key takes effect show that it does.

#include "app/settings/SettingsTabController.h"
#include "app/settings/SettingsWindowController.h"
#include "app/support/SettingName.h"

#include "SettingsFixture.h"
#include "support/SourceCode.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

const std::vector<SourceFile>& sources()
{
    static const std::vector<SourceFile> files = sourceFiles(QStringLiteral(VORLIX_SOURCE_DIR));
    return files;
}

// The keys the program reads outside the settings window: every `setting::<key>` of its
// code except those it only stores a value under.
std::set<QString> keysReadByTheProgram()
{
    const QRegularExpression use(uR"((\bset\s*\(\s*)?\bsetting::(\w+))"_s);
    std::set<QString> read;
    for (const SourceFile& file : sources()) {
        if (file.path.startsWith(u"app/settings/"_s))
            continue;
        for (const QRegularExpressionMatch& match : use.globalMatch(withoutComments(file.text, false)))
            if (!match.hasCaptured(1))
                read.insert(match.captured(2));
    }
    return read;
}

// The keys the settings window reads as each of its pages appears.
std::set<QString> keysShownInTheSettingsWindow()
{
    SettingsFixture host;
    SettingsWindowController window(host.settings, host);
    window.show();
    for (int tab = 0; tab < int(window.tabs().size()); ++tab)
        window.selectTab(tab);
    std::set<QString> shown = host.store().keysRead();
    window.window().close();
    return shown;
}

} // namespace

// What the guard reads as code: a name in a comment or a literal is none.
TEST(SourceCode, CommentsAndLiteralsAreNoCode)
{
    struct Case {
        const char* source;
        const char* code;
        const char* withLiterals;
    };
    const Case cases[] = {
        {"get(setting::a); // setting::b", "get(setting::a);  ", "get(setting::a);  "},
        {"x /* setting::b\n */ y", "x  \n y", "x  \n y"},
        {"f(\"// not a comment\", setting::a)", "f(\"\", setting::a)", "f(\"// not a comment\", setting::a)"},
        {"u\"l'editor \\\" setting::b\"; c = '\"';", "u\"\"; c = '';", "u\"l'editor \\\" setting::b\"; c = '\"';"},
        {"uR\"re(a\")\" // b)re\" + 1'000", "uR\"\" + 1'000", "uR\"re(a\")\" // b)re\" + 1'000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const QString source = QString::fromUtf8(c.source);
        EXPECT_EQ(withoutComments(source, false), QString::fromUtf8(c.code));
        EXPECT_EQ(withoutComments(source), QString::fromUtf8(c.withLiterals));
    }
}

// Every key of the table is shown in the settings window, which reads it as its page appears
// (a row of the page's table bound through SettingsBindings.h, or a control of its own), when
// its row says so and only then; and wherever it is shown, the program reads it outside the
// window where it takes effect. A key added without a control its row promises, or shown
// and never used, fails here and is named.
TEST(SettingKeys, EachIsShownWhereItsRowSaysAndIsReadWhereItTakesEffect)
{
    const std::set<QString> shownKeys = keysShownInTheSettingsWindow();
    const std::set<QString> readKeys = keysReadByTheProgram();
    constexpr std::array names = enumeratorNames<SettingName>();
    for (const SettingRow& row : settingRows::table) {
        const std::string_view name = names[std::size_t(row.name)];
        const std::string what = "setting::" + std::string(name) + " (\"" + row.text + "\")";
        const bool shown = shownKeys.contains(QString::fromLatin1(row.text));
        if (row.place == SettingPlace::settingsWindow)
            EXPECT_TRUE(shown) << what
                               << ": its row (src/app/support/SettingName.h) says the settings window shows it, yet no "
                                  "page reads it as it appears; give it a control (a row of the page's table in "
                                  "src/app/settings/, bound through SettingsBindings.h), or say in its row that the "
                                  "program keeps it";
        else
            EXPECT_FALSE(shown) << what
                                << ": shown in the settings window, yet its row (src/app/support/SettingName.h) says "
                                   "the program keeps it for itself";
        EXPECT_TRUE(readKeys.contains(QString::fromLatin1(name.data(), qsizetype(name.size()))))
            << what << ": nothing outside src/app/settings/ reads it; read it (Settings::get) where it takes effect";
    }
}

// A setting is read and written only through Settings, by its key's row (`get`, `set`):
// outside the files of the store itself no code names QSettings or a DefaultsStore, through
// which a raw key would pass by the row's default and rules (Settings keeps its store to
// itself, so `defaults()` is no way either). Each place that does is named.
TEST(SettingKeys, AreReadAndWrittenOnlyThroughTheirRows)
{
    const QRegularExpression store(uR"(\b(QSettings\w*|\w*DefaultsStore)\b)"_s);
    const std::set<QString> storeFiles{u"app/support/Settings.h"_s,         u"app/support/Settings.cpp"_s,
                                       u"app/support/DefaultsStore.h"_s,    u"app/support/DefaultsStore.cpp"_s,
                                       u"app/support/BookmarkedFolder.h"_s, u"app/support/BookmarkedFolder.cpp"_s};
    for (const SourceFile& file : sources()) {
        if (storeFiles.contains(file.path))
            continue;
        const QString code = withoutComments(file.text, false);
        for (const QRegularExpressionMatch& match : store.globalMatch(code))
            ADD_FAILURE() << "src/" << file.path.toStdString() << ":"
                          << code.left(match.capturedStart()).count(u'\n') + 1 << ": names "
                          << match.captured(1).toStdString()
                          << "; read and write a setting through Settings::get and Settings::set with its key "
                             "(src/app/support/SettingName.h and its area's header)";
    }
}
