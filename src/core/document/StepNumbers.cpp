/*
 * Adds, detects and removes step-number annotations across all panels and the document. Adding
 * puts one number on each panel that has no visible number yet, placed inside the panel's top-left
 * corner.
 */
#include "core/document/StepNumbers.h"

#include "core/document/DocumentAnnotations.h"
#include "core/document/PanelShapes.h"
#include "core/model/PanelGeometry.h"

#include <algorithm>

namespace vorlix {

namespace {

bool isStepNumber(const Annotation& a) { return textHolds(a.kind) == KindText::stepNumber; }

} // namespace

int addStepNumbers(DocumentModel& doc, const Style& style)
{
    int added = 0;
    for (Panel& panel : doc.panels) {
        // A panel that already has a visible number is skipped, so a second call adds nothing.
        const bool numbered = std::any_of(panel.annotations.begin(), panel.annotations.end(),
                                          [&](const Annotation& a) { return isStepNumber(a) && !isHidden(panel, a); });
        if (numbered)
            continue;
        // The radius is 0.8 times the font size, with a floor of 8: font 12 gives 9.6, and font 4
        // gives 6.4. The centre sits r + 8 in from the frame's corner, converted to image space.
        const double r = std::max(style.fontSize, 8.0) * 0.8;
        const Rect f = frame(panel);
        const Point centre = imagePointFromCanvas(panel, {f.minX() + r + 8, f.minY() + r + 8});
        panel.annotations.push_back(
            Annotation{QUuid::createUuid(), AnnotationKind::number, {centre}, QString(), style, std::nullopt});
        ++added;
    }
    return added;
}

bool hasNumbers(const DocumentModel& doc)
{
    // Hidden numbers count here, unlike in `addStepNumbers`.
    if (std::any_of(doc.annotations.begin(), doc.annotations.end(), isStepNumber))
        return true;
    return std::any_of(doc.panels.begin(), doc.panels.end(), [&](const Panel& p) {
        return std::any_of(p.annotations.begin(), p.annotations.end(), isStepNumber);
    });
}

int removeStepNumbers(DocumentModel& doc)
{
    std::set<QUuid> ids;
    for (const Annotation& a : doc.annotations)
        if (isStepNumber(a))
            ids.insert(a.id);
    for (const Panel& p : doc.panels)
        for (const Annotation& a : p.annotations)
            if (isStepNumber(a))
                ids.insert(a.id);
    removeAnnotations(doc, ids);
    // The count is of distinct ids, since the set keeps each id once.
    return static_cast<int>(ids.size());
}

} // namespace vorlix
