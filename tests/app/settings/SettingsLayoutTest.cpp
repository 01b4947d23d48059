// The kit the settings pages are built from: rules between rows, footers, the number
// field's range, the cards' two looks and the page that scrolls when it is cut short.

#include "app/settings/NumberStepper.h"
#include "app/settings/SettingsCard.h"
#include "app/settings/SettingsPage.h"
#include "app/settings/SettingsRow.h"
#include "app/settings/SettingsSection.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vorlix;
using Separator = SettingsSection::Separator;

namespace {

// Builds count separate SettingsRow widgets, each titled "Riga i" with an "x" label, to be handed
// straight to a section's constructor.
std::vector<QWidget*> rows(int count)
{
    std::vector<QWidget*> made;
    for (int i = 0; i < count; ++i)
        made.push_back(
            new SettingsRow(QStringLiteral("Riga %1").arg(i), std::nullopt, new QLabel(QStringLiteral("x"))));
    return made;
}

// What lies between the rows, top to bottom.
std::vector<Separator> separators(const SettingsSection& section)
{
    // Walks the card's items in order and keeps only those that separatorKind recognizes as rules,
    // so the rows themselves drop out of the list.
    std::vector<Separator> found;
    for (QWidget* item : section.cardItems())
        if (const std::optional<Separator> kind = SettingsSection::separatorKind(item))
            found.push_back(*kind);
    return found;
}

} // namespace

TEST(SettingsSection, PutsASolidOrDashedRuleBetweenEveryTwoRows)
{
    // dashedAbove holds the indexes of rows that want a dashed rule above them; every other gap
    // between rows gets a solid one.
    struct Case {
        int rows;
        std::set<int> dashedAbove;
        std::vector<Separator> expected;
    };
    // Trace of the last case: four rows give gaps above rows 1, 2 and 3. Rows 1 and 3 ask for
    // dashed, so the rules read dashed, solid, dashed. Index 0 has no gap above it, so asking for
    // it changes nothing.
    const Case cases[] = {
        {1, {}, {}},
        {1, {0}, {}},
        {3, {2}, {Separator::solid, Separator::dashed}},
        {3, {0}, {Separator::solid, Separator::solid}},
        {4, {1, 3}, {Separator::dashed, Separator::solid, Separator::dashed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        SettingsSection section(QStringLiteral("Sezione"), rows(c.rows), c.dashedAbove);
        EXPECT_EQ(separators(section), c.expected);
        // Rules are counted among the card's items, so four rows with three rules make seven
        // items.
        EXPECT_EQ(section.cardItems().size(), std::size_t(c.rows) + c.expected.size());
    }
}

TEST(SettingsSection, ShowsItsFooterUnderTheCardOnlyWhenGiven)
{
    // Only direct child labels are collected, so the title and the footer count but labels nested
    // inside the rows do not.
    const auto texts = [](const SettingsSection& section) {
        QStringList found;
        for (const QLabel* label : section.findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            found << label->text();
        return found;
    };
    const SettingsSection plain(QStringLiteral("Cattura"), rows(2));
    EXPECT_EQ(texts(plain), QStringList{QStringLiteral("Cattura")});
    const SettingsSection noted(QStringLiteral("Cattura"), rows(2), {}, QStringLiteral("Nei nomi: {data}."));
    EXPECT_EQ(texts(noted), (QStringList{QStringLiteral("Cattura"), QStringLiteral("Nei nomi: {data}.")}));
}

TEST(NumberStepper, BringsEveryChangeIntoItsRangeAndReportsIt)
{
    struct Case {
        const char* typed;
        const char* shown;
        int reported;
    };
    // Each typed value is clamped into 1 to 60 and reported once on Return. For example, "999"
    // shows and reports 60, and both "0" and "-5" become 1.
    const Case cases[] = {{"0", "1", 1}, {"999", "60", 60}, {"-5", "1", 1}, {"30", "30", 30}, {"60", "60", 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        NumberStepper stepper(1, 60, QStringLiteral("s"));
        std::vector<int> reports;
        stepper.onChange = [&](int value) { reports.push_back(value); };
        // The field is focused before typing, so the key clicks and the Return act as the user's
        // edit.
        stepper.field()->setFocus();
        QTest::keyClicks(stepper.field(), QString::fromLatin1(c.typed));
        QTest::keyClick(stepper.field(), Qt::Key_Return);
        EXPECT_EQ(stepper.text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(reports, std::vector{c.reported});
    }
}

TEST(NumberStepper, ShowsAValueAsGivenAndStepsFromWithinTheRange)
{
    NumberStepper stepper(1, 60, QStringLiteral("s"));
    std::vector<int> reports;
    stepper.onChange = [&](int value) { reports.push_back(value); };

    // A stored value outside the range shows as it is, until the user changes it.
    stepper.setValue(0);
    EXPECT_EQ(stepper.text(), QStringLiteral("0"));
    emit stepper.field()->editingFinished();
    EXPECT_TRUE(reports.empty());
    // Stepping starts from the value brought into range: 0 becomes 1, then one step up gives 2,
    // which is the first report.
    stepper.upArrow()->click();
    EXPECT_EQ(stepper.text(), QStringLiteral("2"));

    // At either end an arrow still reports the held value: 60 stepped up stays 60, and 1 stepped
    // down stays 1.
    stepper.setValue(60);
    stepper.upArrow()->click();
    stepper.setValue(1);
    stepper.downArrow()->click();
    EXPECT_EQ(reports, (std::vector{2, 60, 1}));
    EXPECT_EQ(stepper.text(), QStringLiteral("1"));
}

TEST(SettingsCard, IsWhitishInALightLookAndAlmostClearInADarkOne)
{
    // Renders a bare 80 by 40 card over the given window colour. It returns the alpha of the
    // centre pixel and the alpha of the look's stroke.
    const auto centreAlpha = [](QColor window) {
        SettingsCard card;
        QPalette palette = card.palette();
        palette.setColor(QPalette::Window, window);
        card.setPalette(palette);
        card.resize(80, 40);
        QImage image(card.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        card.render(&image, {}, {}, QWidget::DrawChildren);
        return std::pair{qAlpha(image.pixel(40, 20)), card.look().stroke.alphaF()};
    };
    const auto [lightFill, lightStroke] = centreAlpha(QColor(236, 236, 236));
    const auto [darkFill, darkStroke] = centreAlpha(QColor(40, 40, 40));
    // Roughly three quarters opaque (191 of 255) on a light window, and roughly 5% (13 of 255) on
    // a dark one.
    EXPECT_NEAR(lightFill, 191, 2);
    EXPECT_NEAR(darkFill, 13, 2);
    EXPECT_GT(darkStroke, lightStroke);
}

TEST(SettingsPage, AsksForItsWholeContentAndScrollsWhenCutShort)
{
    std::vector<QWidget*> sections;
    // Six sections of four rows must ask for more than 24 minimum row heights. A single row stays
    // under two row heights plus 100.
    for (int i = 0; i < 6; ++i)
        sections.push_back(new SettingsSection(QStringLiteral("Sezione"), rows(4)));
    SettingsPage tall(sections);
    SettingsPage shortPage({new SettingsSection(QStringLiteral("Sezione"), rows(1))});
    EXPECT_EQ(tall.sizeHint().width(), SettingsPage::pageWidth);
    EXPECT_GT(tall.sizeHint().height(), 6 * 4 * SettingsRow::minimumHeight);
    EXPECT_LT(shortPage.sizeHint().height(), 2 * SettingsRow::minimumHeight + 100);

    // At a height of 300 the page keeps its width, and its content keeps its full asked-for
    // height. The scroll bar's range above zero is what lets the cut-off rows be reached.
    tall.resize(SettingsPage::pageWidth, 300);
    tall.show();
    QApplication::processEvents();
    EXPECT_EQ(tall.width(), SettingsPage::pageWidth);
    EXPECT_EQ(tall.content()->width(), SettingsPage::pageWidth);
    EXPECT_EQ(tall.content()->height(), tall.sizeHint().height());
    EXPECT_GT(tall.scrollArea()->verticalScrollBar()->maximum(), 0);
}
