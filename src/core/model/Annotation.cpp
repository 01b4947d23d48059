/*
 * Builds annotations, labels the length of measuring kinds in pixels, and reads and writes
 * annotations as JSON, filling in the kind's default style wherever no style is given.
 */
#include "core/model/Annotation.h"

namespace vorlix {

Annotation Annotation::make(QUuid id, AnnotationKind kind, std::vector<Point> points, QString text,
                            std::optional<Style> style, std::optional<Rect> cropClip)
{
    // A missing style becomes the defaults of this kind, such as line width 9 for an arrow.
    return Annotation{id, kind, std::move(points), std::move(text), style.value_or(Style::defaults(kind)), cropClip};
}

QString measureLabel(double pixels)
{
    // Integer after rounding, so -0.4 prints "0 px", never "-0 px".
    return QString::number(roundedInt64(pixels)) + QStringLiteral(" px");
}

std::optional<QString> Annotation::measureText(double pixelsPerUnit) const
{
    // Points (0,0) and (3,4) at 2 pixels per unit give 5 × 2 = 10, so the label reads "10 px".
    if (textHolds(kind) != KindText::lengthMeasure || !style.showsMeasure || points.size() < 2)
        return std::nullopt;
    return measureLabel(points[0].distance(points[1]) * pixelsPerUnit);
}

namespace {

// id, kind and points must be present in the JSON, while text may be absent.
constexpr auto annotationFields = std::tuple{
    required("id", &Annotation::id),
    required("kind", &Annotation::kind),
    required("points", &Annotation::points),
    field("text", &Annotation::text),
};

} // namespace

Annotation JsonCoding<Annotation>::decode(const JsonValue& v)
{
    Annotation a;
    decodeFields(v, a, annotationFields);
    // decodeFields has already set the kind above, so a missing style falls back to that kind's
    // defaults.
    if (auto style = v.optionalKey("style"))
        a.style = decodeJson<Style>(*style);
    else
        a.style = Style::defaults(a.kind);
    if (auto clip = v.optionalKey("cropClip"))
        a.cropClip = clip->toRect();
    return a;
}

Json JsonCoding<Annotation>::encode(const Annotation& a)
{
    Json out = Json::object();
    encodeFields(out, a, annotationFields);
    out["style"] = encodeJson(a.style);
    if (a.cropClip)
        out["cropClip"] = encodeRect(*a.cropClip);
    return out;
}

} // namespace vorlix
