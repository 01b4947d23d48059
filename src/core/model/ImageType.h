#pragma once
// The file types a picture is exported as, one row each in `imageTypes::rows`: every fact
// that the export dialog, the exporter and the encoder know of a type. Adding a type is
// adding its enumerator and its row; the encoder's switch then asks for its writer, and
// the dialog lists it, names its files and flattens or keeps transparency by its row.

#include "core/model/EnumerationTable.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace vorlix {

enum class ImageType : std::uint8_t { png, jpeg };

struct ImageTypeRow {
    ImageType type = ImageType::png;
    const char16_t* title = u""; // the choice in the export dialog: "JPEG"
    // The file name suffixes without the dot, the one given to a new file first.
    std::array<std::u16string_view, 2> suffixes{};
    // False: the picture is composed over opaque white, since the file cannot keep
    // transparency (left as it is, a transparent pixel would come out black).
    bool keepsAlpha = false;
    // Takes a lossy compression quality.
    bool hasQuality = false;
};

namespace imageTypes {

// In the enumeration's order, which is the export dialog's.
inline constexpr std::array rows = std::to_array<ImageTypeRow>({
    {.type = ImageType::png, .title = u"PNG", .suffixes = {u"png"}, .keepsAlpha = true},
    {.type = ImageType::jpeg, .title = u"JPEG", .suffixes = {u"jpg", u"jpeg"}, .hasQuality = true},
});
static_assert(everyEnumeratorHasItsRow<rows, &ImageTypeRow::type>(),
              "one row per image type, in the enumeration's order");

} // namespace imageTypes

constexpr const ImageTypeRow& imageTypeRow(ImageType type) { return imageTypes::rows[std::size_t(type)]; }

// The suffixes of the type's files, lower case, without the dot: {"jpg", "jpeg"}.
QStringList suffixes(ImageType type);
// The save dialog's name filter: "Immagine JPEG (*.jpg *.jpeg)".
QString nameFilter(ImageType type);

} // namespace vorlix
