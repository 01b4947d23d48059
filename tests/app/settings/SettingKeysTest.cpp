// The setting keys held to what the code does with them: every SettingKey row of src/ is
// either shown in the settings window (its pages read it as they appear) or kept by the
// program itself, and either way read by the program outside the window; no two rows
// share the text the settings file keeps. Comments and strings naming a key count for
// nothing.

#include "app/settings/SettingsTabController.h"
#include "app/settings/SettingsWindowController.h"
#include "app/support/HistorySettings.h"

#include "SettingsFixture.h"
#include "support/SourceCode.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;

namespace {

// A SettingKey row as the sources declare it.
struct DeclaredKey {
    QString variable; // in namespace setting
    QString name;     // the text the settings file keeps
    QString file;     // under src/
};

const std::vector<SourceFile>& sources()
{
    static const std::vector<SourceFile> files = sourceFiles(QStringLiteral(VORLIX_SOURCE_DIR));
    return files;
}

// Every SettingKey row of src/.
std::vector<DeclaredKey> declaredKeys()
{
    const QRegularExpression row(uR"re(SettingKey<[^{;]*>\s+(\w+)\s*\{\s*(?:\.name\s*=\s*)?"([^"]*)")re"_s);
    std::vector<DeclaredKey> keys;
    for (const SourceFile& file : sources())
        for (const QRegularExpressionMatch& match : row.globalMatch(withoutComments(file.text)))
            keys.push_back({match.captured(1), match.captured(2), file.path});
    return keys;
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

// Every key the program keeps is a SettingKey row or a folder's bookmark, and no two of
// them may share the text the settings file keeps.
TEST(SettingKeys, NoTwoKeysShareTheirName)
{
    std::map<QString, QString> keys{
        {QString::fromLatin1(setting::historyFolderBookmark), u"historyFolderBookmark"_s},
        {QString::fromLatin1(setting::projectsFolderBookmark), u"projectsFolderBookmark"_s}};
    for (const DeclaredKey& key : declaredKeys()) {
        const QString declared = key.file + u" "_s + key.variable;
        const auto [kept, added] = keys.emplace(key.name, declared);
        EXPECT_TRUE(added) << key.name.toStdString() << ": " << declared.toStdString() << " and "
                           << kept->second.toStdString();
    }
    EXPECT_GE(keys.size(), 32u) << "the rows were not found where they are declared";
    EXPECT_EQ(keys.at(u"freezeScreen"_s), u"app/support/CaptureSettings.h freezeScreen"_s);
}

// Every key is shown in the settings window, which reads it as its page appears (a row of
// the page's table bound through SettingsBindings.h, or a control of its own), or is one
// the program keeps for itself, listed here; and whichever it is, the program reads it
// outside the window where it takes effect. A key added with neither, or shown and never
// used, fails here and is named.
TEST(SettingKeys, EachIsShownInTheSettingsWindowOrKeptByTheProgramAndIsReadWhereItTakesEffect)
{
    const std::set<QString> keptByTheProgram{u"showRulers"_s,
                                             u"recentProjects"_s,
                                             u"cutOutSensitivity"_s,
                                             u"currentStamp"_s,
                                             u"stylePresets"_s,
                                             u"toolStyles"_s,
                                             u"exportSize"_s,
                                             u"lastCaptureSize"_s,
                                             u"lastHistoryCleanup"_s,
                                             u"updateFeedURL"_s,
                                             u"lastUpdateCheck"_s,
                                             u"latestUpdate"_s,
                                             u"lastUpdateCheckSucceeded"_s};
    const std::vector<DeclaredKey> keys = declaredKeys();
    ASSERT_GE(keys.size(), 30u) << "the rows were not found where they are declared";
    const std::set<QString> shownKeys = keysShownInTheSettingsWindow();
    const std::set<QString> readKeys = keysReadByTheProgram();
    std::set<QString> declared;
    for (const DeclaredKey& key : keys) {
        declared.insert(key.variable);
        const std::string what = (key.file + u" setting::"_s + key.variable).toStdString();
        const bool shown = shownKeys.contains(key.name);
        const bool kept = keptByTheProgram.contains(key.variable);
        EXPECT_TRUE(shown != kept)
            << what
            << (shown ? ": shown in the settings window, yet listed as kept by the program"
                      : ": give it a control on a settings page (a row of the page's table in src/app/settings/, "
                        "bound through SettingsBindings.h), or list it here as kept by the program");
        EXPECT_TRUE(readKeys.contains(key.variable))
            << what << ": nothing outside src/app/settings/ reads it; read it (Settings::get) where it takes effect";
    }
    for (const QString& kept : keptByTheProgram)
        EXPECT_TRUE(declared.contains(kept))
            << kept.toStdString() << ": listed as kept by the program, but no such key";
}
