/*
 * Builds the Qt suffix list and the save-dialog name filter of an image type from that type's row.
 */
#include "core/model/ImageType.h"

namespace vorlix {

QStringList suffixes(ImageType type)
{
    QStringList out;
    // Empty slots of the fixed two-entry array are skipped, so PNG yields one suffix.
    for (const std::u16string_view suffix : imageTypeRow(type).suffixes)
        if (!suffix.empty())
            out << QString::fromUtf16(suffix.data(), qsizetype(suffix.size()));
    return out;
}

QString nameFilter(ImageType type)
{
    QStringList patterns;
    for (const QString& suffix : suffixes(type))
        patterns << QStringLiteral("*.") + suffix;
    return QStringLiteral("Immagine %1 (%2)").arg(QString::fromUtf16(imageTypeRow(type).title), patterns.join(u' '));
}

} // namespace vorlix
