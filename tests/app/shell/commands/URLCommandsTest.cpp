// URL commands: the words, their "capture/" prefix, case, what plays no role, and the
// strict checks of URL text received from other programs.

#include "app/shell/commands/URLCommands.h"

#include <gtest/gtest.h>

using namespace vorlix;
using namespace std::chrono_literals;
using K = AppCommand::Kind;

namespace {

// One table row: the URL text, and the command it must give, or none when the text must be
// refused.
struct Case {
    const char* url;
    std::optional<AppCommand> command;
};

class URLCommandsWords : public testing::TestWithParam<Case> {};

TEST_P(URLCommandsWords, GiveTheirCommand)
{
    const Case& c = GetParam();
    // The URL is printed on failure, since every row runs under the same test name.
    EXPECT_EQ(URLCommands::command(QString::fromLatin1(c.url)), c.command) << c.url;
}

// An empty optional, for rows whose text gives no command.
const std::optional<AppCommand> none;

// The rows show that path case, one trailing slash, a query, a fragment, a user and a port play no
// role. A single slash after the scheme, an extra path part or a whitespace character makes the
// text refused.
INSTANTIATE_TEST_SUITE_P(
    Table, URLCommandsWords,
    testing::Values(Case{"vorlix://area", K::captureArea}, Case{"vorlix://capture/area", K::captureArea},
                    Case{"vorlix://Capture/Area/", K::captureArea}, Case{"vorlix://screen", K::captureFullScreen},
                    Case{"vorlix://capture/window", K::captureWindow},
                    Case{"vorlix://CAPTURE/ACTIVE-WINDOW", K::captureActiveWindow},
                    Case{"vorlix://all-in-one", K::captureAllInOne}, Case{"vorlix://scroll", K::captureScrolling},
                    Case{"vorlix://scroll-up", K::captureScrolling}, Case{"vorlix://delayed", K::captureDelayed},
                    Case{"vorlix://capture/repeat", K::captureRepeatArea},
                    Case{"vorlix://fixed", AppCommand::fixedArea(std::nullopt)},
                    Case{"vorlix://text", K::recognizeText}, Case{"vorlix://ocr", K::recognizeText},
                    Case{"vorlix://history", K::showHistoryFolder}, Case{"vorlix://settings", K::openSettings},
                    Case{"vorlix://area?x=1#top", K::captureArea}, Case{"vorlix://user@area:99/", K::captureArea},
                    // Only the capture words take the prefix; "capture" alone is no word.
                    Case{"vorlix://capture/text", none}, Case{"vorlix://capture/history", none},
                    Case{"vorlix://capture", none}, Case{"vorlix://capture/", none}, Case{"vorlix://active", none},
                    Case{"vorlix:/area", none}, Case{"vorlix://area/area", none},
                    // Other schemes and text that is no clean URL.
                    Case{"http://area", none}, Case{"file:///area", none}, Case{"vorlix://ar ea", none},
                    Case{"vorlix://area\n", none}, Case{"", none}));

TEST(URLCommands, RefuseOverlongAndNonAsciiText)
{
    // The query alone plays no role, yet 300 extra characters in it make the whole text too long.
    EXPECT_FALSE(URLCommands::command(QStringLiteral("vorlix://area?") + QString(300, QLatin1Char('x'))));
    // One non-ASCII letter is enough to refuse an otherwise known word.
    EXPECT_FALSE(URLCommands::command(QStringLiteral("vorlix://àrea")));
}

TEST(URLCommands, ConfirmOnlyCapturesTheUserDoesNotChoose)
{
    // Captures that start without the person choosing what is taken need confirmation. Area,
    // window and fixed-area captures, where they choose, do not, and neither does opening
    // settings.
    for (AppCommand command : {AppCommand(K::captureFullScreen), AppCommand(K::captureDelayed),
                               AppCommand(K::captureRepeatArea), AppCommand(K::captureActiveWindow)})
        EXPECT_TRUE(URLCommands::needsConfirmation(command)) << enumText(command.kind);
    for (AppCommand command : {AppCommand(K::captureArea), AppCommand(K::captureWindow), AppCommand(K::openSettings),
                               AppCommand::fixedArea(std::nullopt)})
        EXPECT_FALSE(URLCommands::needsConfirmation(command)) << enumText(command.kind);
}

TEST(URLCommands, GateAdmitsOnePerInterval)
{
    URLCommands::Gate gate;
    // A fixed time point, so the gate is driven without the real clock.
    const auto start = URLCommands::Gate::Clock::time_point{} + 10s;
    EXPECT_TRUE(gate.admit(start));
    // A call 999 ms after an admitted one falls within the interval and is refused; one exactly
    // 1000 ms later is admitted.
    EXPECT_FALSE(gate.admit(start + 999ms));
    EXPECT_TRUE(gate.admit(start + 1000ms));
    // The interval counts from the last admitted call, at 1000 ms, so 1500 ms is refused even
    // though it is 1500 ms after the first.
    EXPECT_FALSE(gate.admit(start + 1500ms));
}

} // namespace
