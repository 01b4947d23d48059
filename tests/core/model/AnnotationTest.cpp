/*
 * Checks annotations against their JSON form and their measure label: the facts kept for each
 * kind, how an absent style differs from an empty one, which texts fail to decode, a round trip
 * that leaves out an absent crop clip, and how a line's length becomes a rounded, clamped label.
 */
#include "core/model/Annotation.h"

#include "support/ModelBuilders.h"

#include <gtest/gtest.h>

using namespace vorlix;

namespace {
// Uses Json::parse rather than parseJson, so callers pass well-formed JSON and any DecodeError
// they expect comes from decoding.
Annotation decodeAnnotation(const std::string& text)
{
    const Json j = Json::parse(text);
    return decodeJson<Annotation>(JsonValue(j));
}
// The id that test::uuid(1) encodes to, judging by how uuid(9) is written in the round-trip test.
const std::string idText = R"("id": "00000000-0000-4000-8000-000000000001")";
} // namespace

TEST(AnnotationKind, TableOfFacts)
{
    EXPECT_EQ(displayName(AnnotationKind::pencil), "tratto a mano");
    EXPECT_EQ(displayName(AnnotationKind::callout), "fumetto");
    EXPECT_TRUE(isPanelFilter(AnnotationKind::lens));
    EXPECT_TRUE(hasColor(AnnotationKind::lens));
    EXPECT_FALSE(hasColor(AnnotationKind::stamp));
    EXPECT_TRUE(isTextual(AnnotationKind::callout));
    EXPECT_FALSE(enumFromText<AnnotationKind>("Arrow").has_value());
    EXPECT_EQ(enumFromText<AnnotationKind>("lens"), AnnotationKind::lens);
}

TEST(Annotation, MissingStyleIsTheKindsDefaultAndEmptyStyleTheBase)
{
    // No style key gives the kind's defaults, while an empty style object gives Style{}, so the
    // two cases must stay distinct.
    const Annotation noStyle = decodeAnnotation("{" + idText + R"(, "kind": "highlighter", "points": [[0, 0]]})");
    EXPECT_EQ(noStyle.style, Style::defaults(AnnotationKind::highlighter));
    EXPECT_EQ(noStyle.text, "");
    EXPECT_FALSE(noStyle.cropClip.has_value());
    const Annotation emptyStyle =
        decodeAnnotation("{" + idText + R"(, "kind": "highlighter", "points": [], "style": {}})");
    EXPECT_EQ(emptyStyle.style, Style{});
}

TEST(Annotation, RequiredFieldsAndKnownKinds)
{
    // Each text lacks one requirement: no id, no kind, no points, a kind spelled with a capital
    // (kind names match exactly), or a null coordinate.
    for (const std::string& text :
         {std::string(R"({"kind": "arrow", "points": []})"), "{" + idText + R"(, "points": []})",
          "{" + idText + R"(, "kind": "arrow"})", "{" + idText + R"(, "kind": "Arrow", "points": []})",
          "{" + idText + R"(, "kind": "arrow", "points": [[0, null]]})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(decodeAnnotation(text), DecodeError);
    }
}

TEST(Annotation, RoundTripsAndOmitsAnEmptyClip)
{
    const Annotation a = Annotation::make(test::uuid(9), AnnotationKind::text, {{1, 2}}, QStringLiteral("è"));
    const Json j = encodeJson(a);
    EXPECT_FALSE(j.contains("cropClip"));
    EXPECT_EQ(j["id"], "00000000-0000-4000-8000-000000000009");
    EXPECT_EQ(decodeJson<Annotation>(JsonValue(j)), a);
}

TEST(Annotation, MeasureText)
{
    Style measured = Style::defaults(AnnotationKind::line);
    measured.showsMeasure = true;
    const auto line = Annotation::make(test::uuid(1), AnnotationKind::line, {{0, 0}, {3, 4}}, {}, measured);
    // The segment (0,0)-(3,4) is 5 long, and the argument scales it, so 5 × 2 = 10.
    EXPECT_EQ(line.measureText(2), "10 px");
    EXPECT_EQ(line.measureText(2.5), "13 px"); // 12.5 rounds away from zero
    auto arrow = line;
    arrow.kind = AnnotationKind::arrow;
    // An arrow, a single point and showsMeasure off each give no label on their own.
    EXPECT_FALSE(arrow.measureText(1));
    auto onePoint = line;
    onePoint.points.resize(1);
    EXPECT_FALSE(onePoint.measureText(1));
    auto unmeasured = line;
    unmeasured.style.showsMeasure = false;
    EXPECT_FALSE(unmeasured.measureText(1));
    // measureLabel gives 0 rather than -0 for -0.4 and saturates a huge length at the largest
    // 64-bit integer.
    EXPECT_EQ(measureLabel(-0.4), "0 px");
    EXPECT_EQ(measureLabel(1e300), "9223372036854775807 px");
}
