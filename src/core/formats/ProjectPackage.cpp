/*
 * Describes read and save failures of a project package as Italian messages for the user. It also
 * names and checks the image files inside a package and turns a document into its JSON and file
 * list, or back again. files takes each referenced image from the store, failing with
 * missingImage, and sorts the files by name beside the encoded document. decodeDocument refuses a
 * newer format version before decoding anything else. It then upgrades older documents step by
 * step to currentFormatVersion.
 */
#include "core/formats/ProjectPackage.h"

#include "core/document/DocumentAnnotations.h"
#include "core/document/StepNumbers.h"
#include "core/model/FileErrors.h"

#include <algorithm>

namespace vorlix::ProjectPackage {

// ---- Errors ----------------------------------------------------------------------------

ReadError::ReadError(Kind kind, std::int64_t version, const QUuid& imageID, ImagePlace place,
                     ImageCoding::Refusal refusal)
    : m_kind(kind),
      m_version(version),
      m_imageID(imageID),
      m_place(place),
      m_refusal(std::move(refusal)),
      m_what(errorDescription().toStdString())
{
}

// Each factory fills only the fields its kind's message uses; the rest keep their defaults.
ReadError ReadError::newerFormat(std::int64_t version) { return {Kind::newerFormat, version, {}}; }
ReadError ReadError::missingImage(const QUuid& imageID) { return {Kind::missingImage, 0, imageID}; }
ReadError ReadError::missingDocument() { return {Kind::missingDocument, 0, {}}; }
ReadError ReadError::imageTooLarge(const QUuid& imageID, ImagePlace place, const ImageCoding::Refusal& refusal)
{
    return {Kind::imageTooLarge, 0, imageID, place, refusal};
}

QString ReadError::errorDescription() const
{
    switch (m_kind) {
    case Kind::newerFormat:
        return QStringLiteral("Il progetto è stato salvato con una versione più recente dell'app (formato %1).")
            .arg(m_version);
    case Kind::missingImage:
        return QStringLiteral("Il progetto è danneggiato: manca un'immagine.");
    case Kind::missingDocument:
        return QStringLiteral("Il progetto è danneggiato: manca il documento.");
    case Kind::imageTooLarge:
        // A cursor image and a panel image get different wording; the refusal's own limit text is
        // appended after it.
        return (m_place.cursor ? QStringLiteral("L'immagine del cursore nel pannello %1 è troppo grande. ")
                               : QStringLiteral("L'immagine del pannello %1 è troppo grande. "))
                   .arg(m_place.panelNumber) +
               ImageCoding::limitPassed(m_refusal);
    }
    // This is reached only for a kind value outside the enumerators.
    return {};
}

WriteError::WriteError(int systemError, QString path)
    : m_systemError(systemError), m_path(std::move(path)), m_what(errorDescription().toStdString())
{
}

QString WriteError::errorDescription() const
{
    // The path is stored but does not appear in the message.
    return QStringLiteral("Impossibile salvare il progetto: %1.").arg(FileErrors::reason(m_systemError));
}

// ---- Writing ---------------------------------------------------------------------------

QString imageFileName(const QUuid& imageID, const QString& fileExtension)
{
    // The id becomes 36 upper-case characters without braces, followed by a dot and the extension.
    return imageID.toString(QUuid::WithoutBraces).toUpper() + u'.' + fileExtension;
}

std::optional<ImageFileName> parseImageFileName(std::string_view name)
{
    constexpr std::size_t idLength = 36;
    // The name needs the 36-character id, the dot and at least one extension character, so 38
    // bytes at least.
    if (name.size() < idLength + 2 || name[idLength] != '.')
        return std::nullopt;
    const auto isHexDigit = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    for (std::size_t i = 0; i < idLength; ++i) {
        // Hyphens must sit at 8, 13, 18 and 23, the 8-4-4-4-12 form. Hex digits of either case
        // pass, although imageFileName writes upper case.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? name[i] != '-' : !isHexDigit(name[i]))
            return std::nullopt;
    }
    const std::string_view extensionBytes = name.substr(idLength + 1);
    const QString extension = QString::fromLatin1(extensionBytes.data(), qsizetype(extensionBytes.size()));
    // The extension must be 1 to 16 ASCII letters or digits.
    if (!isImageFileExtension(extension))
        return std::nullopt;
    const QUuid id = QUuid::fromString(QLatin1StringView(name.data(), qsizetype(idLength)));
    // A null id is refused, whether the text did not parse or spelled the null UUID.
    if (id.isNull())
        return std::nullopt;
    return ImageFileName{id, extension};
}

bool isImageFileExtension(QStringView fileExtension)
{
    constexpr qsizetype maximumLength = 16;
    const auto isAlphanumeric = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    };
    // Empty extensions, and extensions longer than 16 characters, are refused before any character
    // is checked.
    return !fileExtension.isEmpty() && fileExtension.size() <= maximumLength &&
           std::all_of(fileExtension.begin(), fileExtension.end(), isAlphanumeric);
}

QByteArray encodeDocument(const DocumentModel& document)
{
    // nlohmann objects keep their keys sorted, so every level comes out in key order.
    const std::string text = encodeJson(document).dump(2);
    // The JSON text is copied byte for byte into the QByteArray.
    return QByteArray(text.data(), qsizetype(text.size()));
}

PackageFiles files(const DocumentModel& document, const ImageStore& images)
{
    PackageFiles out;
    // Each image is looked up in the order referencedImageIDs gives, then the list is sorted, so
    // its final order depends only on the file names.
    for (const QUuid& id : referencedImageIDs(document)) {
        std::optional<ImageAsset> asset = images.asset(id);
        if (!asset)
            throw ReadError::missingImage(id);
        out.imageFiles.emplace_back(imageFileName(id, asset->fileExtension), std::move(asset->data));
    }
    std::sort(out.imageFiles.begin(), out.imageFiles.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    out.documentJSON = encodeDocument(document);
    return out;
}

// ---- Decoding and upgrading ------------------------------------------------------------

namespace {

void setLineDots(std::vector<Annotation>& annotations)
{
    // Only line annotations change; every other kind keeps its style.
    for (Annotation& a : annotations)
        if (a.kind == AnnotationKind::line)
            a.style.lineDots = true;
}

} // namespace

DocumentModel decodeDocument(std::string_view data)
{
    const Json json = parseJson(data);
    const JsonValue root(json);

    // The version alone first, so that a newer document is refused whatever else it
    // holds. A huge whole number is a newer version too, not damage.
    const JsonValue probe = root.key("formatVersion");
    // A version that fits only in unsigned 64 bits, such as 2^63, is caught here and reported
    // clamped to INT64_MAX before toInt64 sees it.
    if (probe.raw().is_number_unsigned() && probe.raw().get<std::uint64_t>() > std::uint64_t(currentFormatVersion))
        throw ReadError::newerFormat(
            std::int64_t(std::min<std::uint64_t>(probe.raw().get<std::uint64_t>(), std::uint64_t(INT64_MAX))));
    const std::int64_t version = probe.toInt64();
    // A signed version above the current one is refused here, still before the body is decoded.
    if (version > currentFormatVersion)
        throw ReadError::newerFormat(version);

    // The body is decoded only after the version checks, so a newer document is reported as newer
    // rather than as a decode error.
    DocumentModel document = decodeJson<DocumentModel>(root);

    // Before version 2 a panel's crop hid its annotations without recording it in them.
    if (version < 2) {
        // For version 1, each annotation of a cropped panel takes the panel's crop as its
        // cropClip; panels without a crop are left alone.
        for (Panel& panel : document.panels) {
            if (!panel.crop)
                continue;
            for (Annotation& a : panel.annotations)
                a.cropClip = panel.crop;
        }
    }
    // Before version 3 every line was drawn with dotted ends.
    if (version < 3) {
        // Both panel annotations and document-level annotations are changed. A version 1 document
        // goes through both upgrades, in this order.
        for (Panel& panel : document.panels)
            setLineDots(panel.annotations);
        setLineDots(document.annotations);
    }
    // The document is stamped as current, so writing it out produces the current format.
    document.formatVersion = currentFormatVersion;

    // The step numbers are added as annotations with the default number style, then the flag is
    // cleared, so decoding a document saved afterwards does not add them a second time.
    if (document.showsStepNumbers) {
        addStepNumbers(document, Style::defaults(AnnotationKind::number));
        document.showsStepNumbers = false;
    }
    return document;
}

} // namespace vorlix::ProjectPackage
