/*
 * Codes the document and its layout to JSON through field tables, and the canvas background by
 * hand as a one-key object. Compile-time checks hold the annotation kinds against the newest row
 * of kindsOfFormatVersions, so that adding a kind fails the build until the format version rises.
 * It also looks panels up by id and decodes document text.
 */
#include "core/model/DocumentModel.h"

#include "core/model/EnumerationTable.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace vorlix {

namespace {

// decodeRecord and encodeRecord both read this one table, so the keys read and written cannot
// drift apart.
constexpr auto layoutFields = std::tuple{
    required("mode", &PanelLayout::mode),
    required("spacing", &PanelLayout::spacing),
};

constexpr auto documentFields = std::tuple{
    required("formatVersion", &DocumentModel::formatVersion),
    field("panels", &DocumentModel::panels),
    field("annotations", &DocumentModel::annotations),
    field("background", &DocumentModel::background),
    field("padding", &DocumentModel::padding),
    field("layout", &DocumentModel::layout),
    field("numberingStart", &DocumentModel::numberingStart),
    field("showsStepNumbers", &DocumentModel::showsStepNumbers),
    field("panelShadow", &DocumentModel::panelShadow),
    field("panelCornerRadius", &DocumentModel::panelCornerRadius),
    field("cutMark", &DocumentModel::cutMark),
};

// Whether the versions of kindsOfFormatVersions rise to the current one, its last row.
constexpr bool formatVersionsRiseToTheCurrent()
{
    // Each row's version must be strictly greater than the one before it.
    for (std::size_t i = 1; i < kindsOfFormatVersions.size(); ++i)
        if (kindsOfFormatVersions[i].version <= kindsOfFormatVersions[i - 1].version)
            return false;
    return kindsOfFormatVersions.back().version == DocumentModel::currentFormatVersion;
}

// The first kind that the current version's row does not name in its place, or the last
// kind when the row names more after it.
constexpr std::optional<AnnotationKind> kindUnknownToTheCurrentVersion()
{
    // Walks the space-separated texts of the last row alongside the enumeration's texts, in order.
    // With "arrow line", "arrow" is compared first and 6 characters are removed; for the last word
    // find fails, the whole rest is taken, and the removal empties it.
    std::string_view rest = kindsOfFormatVersions.back().kinds;
    for (const auto& [kind, text] : EnumTexts<AnnotationKind>::table) {
        const std::string_view named = rest.substr(0, rest.find(' '));
        if (named != text)
            return kind;
        rest.remove_prefix(std::min(rest.size(), named.size() + 1));
    }
    // The row names more texts than the enumeration has kinds; the last kind is blamed.
    if (!rest.empty())
        return EnumTexts<AnnotationKind>::table.back().first;
    return std::nullopt;
}
static_assert(textsFollowEnumeration<AnnotationKind>());
static_assert(formatVersionsRiseToTheCurrent(), "the format versions rise, and the last is the current one");
static_assert(noRowAtFault<kindUnknownToTheCurrentVersion>(),
              "a new annotation kind needs a new format version: raise DocumentModel::currentFormatVersion and add "
              "its row to kindsOfFormatVersions");

} // namespace

CanvasBackground JsonCoding<CanvasBackground>::decode(const JsonValue& v)
{
    v.expectObject();
    const bool transparent = v.hasKey("transparent");
    const bool color = v.hasKey("color");
    // Exactly one of the two keys is accepted: both or neither fail.
    if (transparent == color)
        v.fail(DecodeErrorKind::typeMismatch, "Invalid number of keys found, expected one.");
    if (transparent) {
        v.key("transparent").expectObject();
        return TransparentBackground{};
    }
    const JsonValue payload = v.key("color");
    // The colour is wrapped in an object under the key "_0".
    return ColorBackground{decodeJson<RGBAColor>(payload.key("_0"))};
}

Json JsonCoding<CanvasBackground>::encode(const CanvasBackground& b)
{
    if (const auto* c = std::get_if<ColorBackground>(&b))
        return Json{{"color", Json{{"_0", encodeJson(c->color)}}}};
    // Transparent is written as an empty object under its key, as decode expects.
    return Json{{"transparent", Json::object()}};
}

PanelLayout JsonCoding<PanelLayout>::decode(const JsonValue& v) { return decodeRecord<PanelLayout>(v, layoutFields); }
Json JsonCoding<PanelLayout>::encode(const PanelLayout& l) { return encodeRecord(l, layoutFields); }

DocumentModel JsonCoding<DocumentModel>::decode(const JsonValue& v)
{
    return decodeRecord<DocumentModel>(v, documentFields);
}

Json JsonCoding<DocumentModel>::encode(const DocumentModel& d) { return encodeRecord(d, documentFields); }

// Linear search; the first match wins and a missing id gives nullptr.
const Panel* findPanel(const DocumentModel& doc, const QUuid& panelID)
{
    for (const Panel& p : doc.panels)
        if (p.id == panelID)
            return &p;
    return nullptr;
}

Panel* findPanel(DocumentModel& doc, const QUuid& panelID)
{
    for (Panel& p : doc.panels)
        if (p.id == panelID)
            return &p;
    return nullptr;
}

DocumentModel decodeDocument(std::string_view jsonText)
{
    const Json json = parseJson(jsonText);
    // Parses the whole text first, then decodes the document from the parsed value.
    return decodeJson<DocumentModel>(JsonValue(json));
}

} // namespace vorlix
