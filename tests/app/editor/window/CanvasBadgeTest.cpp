// The badges over the canvas follow what they are told, and never take the pointer; their
// figures, and the toolbar indicators', keep one width in any interface font.

#include "app/editor/window/CanvasBadge.h"
#include "app/editor/window/BarIndicator.h"
#include "app/support/TabularDigits.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>

#include <gtest/gtest.h>

using namespace vorlix;

TEST(SizeBadge, RoundsEachSide)
{
    // Each side rounds on its own: 1279.51 becomes 1280 and 719.49 becomes 719; zero still shows
    // "0 × 0 px".
    for (const auto& [size, text] : {std::pair{QSizeF(1280, 720), "1280 × 720 px"},
                                     {QSizeF(1279.51, 719.49), "1280 × 719 px"},
                                     {QSizeF(0, 0), "0 × 0 px"}}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SizeBadge::text(size), QString::fromUtf8(text));
    }
    SizeBadge badge;
    // Empty until a size is shown.
    EXPECT_EQ(badge.text(), QString());
    // 480.4 rounds down, giving "640 × 480 px".
    badge.showSize(QSizeF(640, 480.4));
    EXPECT_EQ(badge.text(), QStringLiteral("640 × 480 px"));
}

TEST(UnsavedBadge, FollowsTheEditedFlag)
{
    UnsavedBadge badge;
    EXPECT_EQ(badge.text(), QStringLiteral("NON SALVATO"));
    // Hidden from the start, before any edited flag arrives.
    EXPECT_TRUE(badge.isHidden());
    badge.showEdited(true);
    EXPECT_FALSE(badge.isHidden());
    badge.showEdited(false);
    EXPECT_TRUE(badge.isHidden());
}

TEST(CanvasBadge, FadesWhileHoveredAndLetsClicksThrough)
{
    SizeBadge badge;
    // Clicks pass through the badge to the canvas beneath.
    EXPECT_TRUE(badge.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(badge.targetOpacity(), 1.0);
    badge.setHovered(true);
    // Hovering only changes the target opacity; leaving returns it to fully opaque.
    EXPECT_EQ(badge.targetOpacity(), CanvasBadge::hoveredOpacity);
    badge.setHovered(false);
    EXPECT_EQ(badge.targetOpacity(), 1.0);
}

TEST(CanvasBadge, BadgeAndIndicatorFiguresKeepOneWidthInAnInterfaceFontWhoseDigitsDiffer)
{
    // Searches the installed families for one whose digits differ in width; without one the check
    // below would prove nothing, so the test skips.
    QString proportional;
    for (const QString& family : QFontDatabase::families())
        if (!hasTabularDigits(QFont(family))) {
            proportional = family;
            break;
        }
    if (proportional.isEmpty())
        GTEST_SKIP() << "no installed font has digits of different widths";
    // The destructor restores the application font even when an ASSERT ends the test early.
    struct Restore {
        QFont font = QApplication::font();
        ~Restore() { QApplication::setFont(font); }
    } restore;
    QApplication::setFont(QFont(proportional));

    SizeBadge badge;
    // The badge draws its text with a child label, so the label's font is the one checked.
    const QLabel* label = badge.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    // Though the application font has proportional digits, badge, caption and value fonts must
    // still have tabular ones.
    EXPECT_TRUE(hasTabularDigits(label->font()));
    EXPECT_TRUE(hasTabularDigits(BarIndicator::captionFont()));
    EXPECT_TRUE(hasTabularDigits(ValueIndicator::valueFont()));
    // Caption text stays at normal weight and values at demibold.
    EXPECT_EQ(BarIndicator::captionFont().weight(), QFont::Normal);
    EXPECT_EQ(ValueIndicator::valueFont().weight(), QFont::DemiBold);
}
