// What a failed check shows of this program's values (support/Printers.h, in front of
// every test file): enumerators by name, styles as their JSON, Qt's text as text.

#include "core/model/AnnotationKind.h"
#include "core/model/DocumentEditor.h"
#include "core/model/ExportOptions.h"
#include "core/model/Style.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vorlix;

TEST(Printers, FailuresNameEnumeratorsAndShowStyles)
{
    struct Case {
        std::string printed;
        const char* expected;
    };
    const Case cases[] = {
        {testing::PrintToString(AnnotationKind::callout), "AnnotationKind::callout"},
        {testing::PrintToString(ChangeCause::undo), "ChangeCause::undo"},
        {testing::PrintToString(ExportOptions::ColorHandling::source), "ExportOptions::ColorHandling::source"},
        {testing::PrintToString(std::optional{ImageType::jpeg}), "(ImageType::jpeg)"},
        {testing::PrintToString(static_cast<AnnotationKind>(200)), "(AnnotationKind)200"},
        {testing::PrintToString(QStringLiteral("60 è")), "\"60 è\""},
        {testing::PrintToString(QChar(u'9')), "'9' (U+39)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.printed, c.expected);

    Style style = Style::defaults(AnnotationKind::arrow);
    style.lineWidth = 7.5;
    const std::string printed = testing::PrintToString(style);
    EXPECT_TRUE(printed.starts_with("Style {")) << printed;
    EXPECT_NE(printed.find("\"lineWidth\":7.5"), std::string::npos) << printed;
}
