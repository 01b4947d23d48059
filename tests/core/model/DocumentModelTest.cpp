/*
 * Checks decoding and encoding of whole documents. Only formatVersion is required, a new document
 * writes eleven keys, and every field off its default survives a round trip. Badly formed
 * backgrounds, layouts and numbers are refused with a kind and the coding path where they failed.
 */
#include "core/model/DocumentModel.h"

#include "support/ModelBuilders.h"

#include <gtest/gtest.h>

using namespace vorlix;

namespace {
// Returns the DecodeError that decodeDocument throws. If decoding succeeds, the test fails and a
// blank dataCorrupted error is returned so the caller's checks still run.
DecodeError failureOf(std::string_view text)
{
    try {
        decodeDocument(text);
    } catch (const DecodeError& e) {
        return e;
    }
    ADD_FAILURE() << text << " decoded";
    return DecodeError(DecodeErrorKind::dataCorrupted, "", "");
}
} // namespace

TEST(DocumentModel, VersionAloneDecodesToAnEmptyDocument)
{
    const std::string current = std::to_string(DocumentModel::currentFormatVersion);
    EXPECT_EQ(decodeDocument(R"({"formatVersion": )" + current + "}"), DocumentModel{});
    // A null padding is accepted, and the version need not be the current one.
    EXPECT_EQ(decodeDocument(R"({"formatVersion": 2, "padding": null})").formatVersion, 2);
    EXPECT_EQ(failureOf(R"({"panels": []})").kind(), DecodeErrorKind::keyNotFound);
    EXPECT_EQ(failureOf(R"({"formatVersion": 3, "padding": "40"})").kind(), DecodeErrorKind::typeMismatch);
}

TEST(DocumentModel, NewDocumentWritesAllElevenKeys)
{
    const Json j = encodeJson(DocumentModel{});
    // Eleven keys even for defaults: no key is left out because its value equals the default.
    EXPECT_EQ(j.size(), 11u);
    EXPECT_EQ(j["background"], Json::parse(R"({"transparent": {}})"));
    EXPECT_EQ(j["layout"], Json::parse(R"({"mode": "vertical", "spacing": 24.0})"));
    EXPECT_EQ(j["cutMark"], "lightning");
    EXPECT_EQ(decodeJson<DocumentModel>(JsonValue(j)), DocumentModel{});
}

TEST(DocumentModel, EveryFieldOffItsDefaultRoundTrips)
{
    const DocumentModel d = test::offDefaultDocument();
    const std::string text = encodeJson(d).dump(2);
    EXPECT_EQ(decodeDocument(text), d);
    EXPECT_NE(d, DocumentModel{});
}

TEST(DocumentModel, BackgroundNeedsExactlyOneCase)
{
    // Only known case keys are counted, so an empty object and one naming two cases both fail. The
    // decode below shows that an unknown extra key beside a single case is ignored.
    for (const char* background : {R"({})", R"({"transparent": {}, "color": {"_0": "#000000"}})"}) {
        SCOPED_TRACE(background);
        const DecodeError e = failureOf(std::string(R"({"formatVersion": 3, "background": )") + background + "}");
        EXPECT_EQ(e.kind(), DecodeErrorKind::typeMismatch);
        EXPECT_EQ(e.description(), "Invalid number of keys found, expected one.");
        EXPECT_EQ(e.codingPath(), "background");
    }
    const DocumentModel d =
        decodeDocument(R"({"formatVersion": 3, "background": {"color": {"_0": "#102030"}, "other": 1}})");
    EXPECT_EQ(d.background, CanvasBackground(ColorBackground{RGBAColor::hex("#102030")}));
}

TEST(DocumentModel, LayoutIsStrict)
{
    // A layout needs both mode and spacing. A missing key is keyNotFound and an unknown mode is
    // dataCorrupted.
    EXPECT_EQ(failureOf(R"({"formatVersion": 3, "layout": {"mode": "grid"}})").kind(), DecodeErrorKind::keyNotFound);
    EXPECT_EQ(failureOf(R"({"formatVersion": 3, "layout": {"mode": "spiral", "spacing": 3}})").kind(),
              DecodeErrorKind::dataCorrupted);
}

TEST(DocumentModel, AbsurdNumbersAreRefusedWithTheirPath)
{
    struct Case {
        const char* json;
        const char* path;
    };
    // Paths join keys with dots and add [i] for each array index, down to a point's coordinate.
    // 1e19 is beyond a 64-bit integer, and 2.5 is not whole.
    const Case cases[] = {
        {R"({"formatVersion": 3, "padding": 1e300})", "padding"},
        {R"({"formatVersion": 3, "annotations": [{"id": "00000000-0000-4000-8000-000000000001",
            "kind": "line", "points": [[0, 0], [1e300, 5]]}]})",
         "annotations[0].points[1][0]"},
        {R"({"formatVersion": 3, "annotations": [{"id": "00000000-0000-4000-8000-000000000001",
            "kind": "line", "points": [[0, null]]}]})",
         "annotations[0].points[0][1]"},
        {R"({"formatVersion": 3, "numberingStart": 1e19})", "numberingStart"},
        {R"({"formatVersion": 3, "numberingStart": 2.5})", "numberingStart"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(failureOf(c.json).codingPath(), c.path);
    }
    // 1e400 does not fit a double and is refused while parsing.
    EXPECT_THROW(decodeDocument(R"({"formatVersion": 3, "padding": 1e400})"), DecodeError);
}

TEST(DocumentModel, PanelOrderMatters)
{
    DocumentModel d = test::offDefaultDocument();
    // The copy gets a new id so the two panels differ, which makes the swap a real reordering.
    d.panels.push_back(d.panels.front());
    d.panels.back().id = test::uuid(77);
    DocumentModel swapped = d;
    std::swap(swapped.panels[0], swapped.panels[1]);
    EXPECT_NE(d, swapped);
}
