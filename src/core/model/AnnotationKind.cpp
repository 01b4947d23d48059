/*
 * Each query reads the kind's row at the kind's own index, which works because the rows follow the
 * enumeration's order (checked by static_assert in the header).
 */
#include "core/model/AnnotationKind.h"

namespace vorlix {

namespace {

const AnnotationKindRow& factsOf(AnnotationKind kind) { return annotationKinds::rows[static_cast<std::size_t>(kind)]; }

} // namespace

QString displayName(AnnotationKind kind) { return QString::fromUtf16(factsOf(kind).displayName); }
KindText textHolds(AnnotationKind kind) { return factsOf(kind).textHolds; }
bool isTextual(AnnotationKind kind) { return textHolds(kind) == KindText::written; }
bool marksText(AnnotationKind kind) { return factsOf(kind).marksText; }
bool isPanelFilter(AnnotationKind kind) { return factsOf(kind).isPanelFilter; }
bool hasColor(AnnotationKind kind) { return factsOf(kind).hasColor; }
KindMeasure measuredBy(AnnotationKind kind) { return factsOf(kind).measuredBy; }
// The row's function changes only the fields in which this kind differs, so the caller passes in a
// style that already holds the base values.
void setKindDefaults(AnnotationKind kind, Style& style) { factsOf(kind).setDefaults(style); }

} // namespace vorlix
