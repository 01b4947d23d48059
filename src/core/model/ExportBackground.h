/*
 * Maps each export background choice to the text it is stored by, its title in the dialog and the
 * background an export paints. The EnumTexts table gives the JSON coding its texts, and the
 * static_assert checks them against the enumeration's order. canvasBackground yields nothing for
 * the document case, which leaves the document's own background in place.
 */
#pragma once
// The background the user picks for an exported picture: the document's own, none
// (transparent) or white.

#include "core/model/DocumentModel.h"
#include "core/model/Json.h"

#include <QString>

#include <optional>

namespace vorlix {

enum class ExportBackground { document, transparent, white };

template <>
struct EnumTexts<ExportBackground> {
    static constexpr const char* typeName = "ExportBackground";
    static constexpr std::array table{std::pair{ExportBackground::document, std::string_view("document")},
                                      std::pair{ExportBackground::transparent, std::string_view("transparent")},
                                      std::pair{ExportBackground::white, std::string_view("white")}};
};
static_assert(textsFollowEnumeration<ExportBackground>(), "one text per ExportBackground, in the enumeration's order");

inline QString title(ExportBackground background)
{
    switch (background) {
    case ExportBackground::document:
        return QStringLiteral("Come nel documento");
    case ExportBackground::transparent:
        return QStringLiteral("Trasparente");
    case ExportBackground::white:
        return QStringLiteral("Bianco");
    }
    // Reached only for a value that is none of the three enumerators, such as one cast from an
    // integer; the title is then empty.
    return {};
}

// The background an export paints; nothing means the document's own.
inline std::optional<CanvasBackground> canvasBackground(ExportBackground background)
{
    switch (background) {
    case ExportBackground::document:
        return std::nullopt;
    case ExportBackground::transparent:
        return TransparentBackground{};
    case ExportBackground::white:
        // All four channels at 1, the colour this enumerator names white.
        return ColorBackground{RGBAColor{1, 1, 1, 1}};
    }
    return std::nullopt;
}

} // namespace vorlix
