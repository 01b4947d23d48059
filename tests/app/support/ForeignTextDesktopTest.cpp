// A paste key in the program's text fields (a line, as the settings have, a spin box's, as
// the fixed-size form has, and a file dialog's name; the text typed on the canvas is in
// EditorWindowDesktopTest) with the clipboard held by another program that answers late or
// never: the window manager's pings are answered in time and the text lands once it comes,
// where Qt's own fields waited up to 15 s. "In time" is 0.2 s beyond the longest that load
// alone held up the program just before and just after.

#include "app/support/ForeignText.h"
#include "support/EventLoopWaits.h"
#include "support/TestClipboard.h"
#include "support/desktop/DesktopTools.h"
#include "support/desktop/InterfaceProbe.h"
#include "support/desktop/SlowClipboardHolder.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <optional>

using namespace vorlix;
using namespace vorlix::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

TEST(ForeignTextOnX11, APasteKeyInAnyFieldWaitsOnNoHolder)
{
    const ForeignText foreignText{test::clipboard()}; // as the program has
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* line = new QLineEdit(u"12"_s);
    auto* spin = new QSpinBox;
    spin->setRange(0, 9999999);
    spin->setValue(12);
    layout->addWidget(line);
    layout->addWidget(spin);
    window.resize(300, 300);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    QFileDialog dialog(&window, u"Salva"_s);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QLineEdit* name = dialog.findChild<QLineEdit*>(u"fileNameEdit"_s);
    ASSERT_TRUE(name);

    struct Case {
        const char* what;
        QWidget* window;
        QWidget* field;
        std::function<QString()> text;
    };
    const Case cases[] = {
        {"a line", &window, line, [&] { return line->text(); }},
        {"a spin box", &window, spin, [&] { return spin->text(); }},
        {"a file dialog's name", &dialog, name, [&] { return name->text(); }},
    };
    // The late holder first: a read that a hung holder leaves waiting holds up the next.
    for (const bool late : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(late ? "a holder 1.5 s late" : "a holder that never answers");
            if (c.window == &dialog) {
                dialog.show();
                ASSERT_TRUE(waitUntil([&] { return dialog.isActiveWindow(); }));
                name->setText(u"12"_s);
            }
            const QPoint centre = c.field->mapToGlobal(c.field->rect().center());
            ASSERT_TRUE(movePointer(centre.x(), centre.y()) && click(1) && sendKeys(u"End"_s) && sendKeys(u"3"_s));
            ASSERT_TRUE(waitUntil([&] { return c.text() == u"123"_s; })) << c.text().toStdString();
            const auto windowId = std::uint32_t(c.window->winId());
            const std::chrono::milliseconds before = idleLongestWait(windowId, 1s);

            std::optional<HungClipboardHolder> hung;
            std::optional<SlowClipboardHolder> slow;
            if (late)
                slow.emplace("CLIPBOARD", "45", SlowClipboardHolder::Manner::answersLate, 1500ms);
            else
                hung.emplace("CLIPBOARD");
            processEventsFor(200ms); // the program hears of its new holder
            InterfaceProbe probe(getpid(), windowId);
            probe.start();
            ASSERT_TRUE(sendKeys(u"ctrl+v"_s));
            ASSERT_TRUE(sendKeys(u"6"_s));
            processEventsFor(1s); // long enough for Qt's own road, which held the program from the key on
            const std::chrono::milliseconds longest = probe.stop().longestWait;
            const QString expected = late ? u"123645"_s : u"1236"_s;
            EXPECT_TRUE(waitUntil([&] { return c.text() == expected; }, 10s)) << c.text().toStdString();
            EXPECT_LT(longest, std::max(before, idleLongestWait(windowId, 1s)) + 200ms);
            if (c.window == &dialog)
                dialog.hide();
            else if (c.field == spin)
                spin->setValue(12);
            else
                line->setText(u"12"_s);
        }
    }
}
