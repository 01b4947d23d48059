// The command rows: each global hot key runs one command, the one of its name, and goes by
// its name in the shortcut settings.

#include "app/support/AppCommand.h"

#include <gtest/gtest.h>

using namespace vorlix;
using namespace Qt::StringLiterals;

TEST(AppCommand, EachHotKeyRunsTheOneCommandOfItsName)
{
    for (const HotkeyAction action : allCases<HotkeyAction>()) {
        SCOPED_TRACE(enumText(action));
        const auto naming = std::count_if(commandRows::table.begin(), commandRows::table.end(),
                                          [&](const CommandRow& row) { return row.hotkey == action; });
        EXPECT_EQ(naming, 1);
        const AppCommand command = commandFor(action);
        EXPECT_EQ(enumText(command.kind), enumText(action));
        EXPECT_FALSE(command.size);
    }
}

TEST(AppCommand, HotKeysGoByTheirMenuTitleOrTheirOwnName)
{
    struct Case {
        HotkeyAction action;
        QString title;
    };
    const Case cases[] = {
        {HotkeyAction::captureArea, u"Cattura area"_s},
        {HotkeyAction::recognizeText, u"Riconosci testo/QR"_s},
        {HotkeyAction::captureFixedArea, u"Cattura area di misura fissa"_s},
        // The menu's hint about the Shift key is no part of the name.
        {HotkeyAction::captureWindow, u"Cattura una finestra"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(enumText(c.action));
        EXPECT_EQ(hotkeyTitle(c.action), c.title);
    }
    EXPECT_EQ(row(AppCommand::Kind::captureWindow).menuTitle(), u"Cattura una finestra (Maiusc per più finestre)"_s);
}
