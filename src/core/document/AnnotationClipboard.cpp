/*
 * Copies chosen annotations as canvas-space shapes, serialises them to JSON and back, and pastes
 * them into a document or into a new standalone one. `copy` converts each annotation's points to
 * canvas through its owner, and `shape` and `bounds` work in those canvas coordinates. `paste`
 * offsets each item, picks an owner for it and converts the points back into that owner's space.
 * `encoded` and `decode` share `clipboardFields`, while `itemFields` reaches each item through
 * `JsonCoding`. `decode` turns a `DecodeError` or any exceeded limit into an empty optional.
 */
#include "core/document/AnnotationClipboard.h"

#include "core/document/DocumentAnnotations.h"

#include <cmath>

namespace vorlix {

namespace {

// Each entry pairs a JSON key with the item member it fills; every key is required.
constexpr auto itemFields = std::tuple{
    required("kind", &AnnotationClipboard::Item::kind),
    required("points", &AnnotationClipboard::Item::points),
    required("text", &AnnotationClipboard::Item::text),
    required("style", &AnnotationClipboard::Item::style),
};

// The one top-level table, so writing and reading cannot disagree on keys.
constexpr auto clipboardFields = std::tuple{
    required("formatVersion", &AnnotationClipboard::formatVersion),
    required("items", &AnnotationClipboard::items),
};

} // namespace

AnnotationClipboard AnnotationClipboard::copy(const DocumentModel& doc, const std::set<QUuid>& ids)
{
    AnnotationClipboard clipboard;
    // Walking the draw order keeps the copied items stacked as they were drawn. Hidden panel
    // annotations never appear in that order, so they are not copied even when selected.
    for (const QUuid& id : annotationIDsInDrawOrder(doc)) {
        if (!ids.contains(id))
            continue;
        const auto o = owner(doc, id);
        const auto a = annotation(doc, id);
        if (!o || !a)
            continue;
        // Panel-owned points come back mapped to canvas, with their measured text.
        CanvasShape s = canvasShape(doc, *a, *o);
        clipboard.items.push_back({s.kind, std::move(s.points), std::move(s.text), std::move(s.style)});
    }
    return clipboard;
}

CanvasShape AnnotationClipboard::shape(const Item& item, Point offset)
{
    CanvasShape s{item.kind, item.points, item.text, item.style};
    for (Point& p : s.points)
        p = p + offset;
    return s;
}

Rect AnnotationClipboard::bounds() const
{
    // An empty clipboard stays null; callers must check `isNull`.
    Rect r = Rect::null();
    for (const Item& item : items)
        r = r.united(shape(item, {}).bounds());
    return r;
}

QByteArray AnnotationClipboard::encoded() const
{
    const std::string text = encodeRecord(*this, clipboardFields).dump();
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<AnnotationClipboard> AnnotationClipboard::decode(const QByteArray& data)
{
    try {
        const Json json = parseJson(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
        const JsonValue root(json);
        // Check the version and the sizes before decoding anything large.
        if (root.key("formatVersion").toInt64() > currentFormatVersion)
            return std::nullopt;
        if (root.key("items").arraySize() > maximumItems)
            return std::nullopt;
        AnnotationClipboard clipboard = decodeRecord<AnnotationClipboard>(root, clipboardFields);
        // The running total is checked after every item, so decoding stops at the first item that
        // pushes it over `maximumPoints`.
        std::size_t totalPoints = 0;
        for (const Item& item : clipboard.items) {
            totalPoints += item.points.size();
            if (item.points.size() > maximumPointsPerItem || totalPoints > maximumPoints ||
                item.text.size() > maximumTextLength)
                return std::nullopt;
        }
        return clipboard;
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

std::vector<QUuid> AnnotationClipboard::paste(DocumentModel& doc, Point offset) const
{
    std::vector<QUuid> ids;
    for (const Item& item : items) {
        const CanvasShape s = shape(item, offset);
        // Fresh ids, so pasting the same clipboard twice never repeats an id.
        const QUuid id = QUuid::createUuid();
        // The owner is chosen from the offset points: in a one-panel document every item lands on
        // that panel, converted into its image space.
        const AnnotationOwner o = ownerForNewShape(doc, s.points, s.kind);
        insert(doc, Annotation{id, s.kind, convertFromCanvas(doc, s.points, o), s.text, s.style, std::nullopt}, o);
        ids.push_back(id);
    }
    return ids;
}

DocumentModel AnnotationClipboard::standaloneDocument() const
{
    DocumentModel doc;
    // No panels here, so the canvas points are kept as they are, as document-level annotations.
    for (const Item& item : items)
        doc.annotations.push_back(
            Annotation{QUuid::createUuid(), item.kind, item.points, item.text, item.style, std::nullopt});
    return doc;
}

// This specialisation lets `decodeRecord` read each element of the "items" array.
AnnotationClipboard::Item JsonCoding<AnnotationClipboard::Item>::decode(const JsonValue& v)
{
    return decodeRecord<AnnotationClipboard::Item>(v, itemFields);
}

Json JsonCoding<AnnotationClipboard::Item>::encode(const AnnotationClipboard::Item& item)
{
    return encodeRecord(item, itemFields);
}

} // namespace vorlix
