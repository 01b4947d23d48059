#include "core/document/CropAndStrips.h"

#include "core/document/PanelComposition.h"
#include "core/document/PanelRecrop.h"
#include "core/model/PanelGeometry.h"
#include "core/shapes/KindBehaviour.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

namespace vorlix {

namespace {

// Where a canvas point on a panel goes: to the same pixel of that panel after the change.
// Nothing when no panel holds it (the topmost drawn first) or its panel is gone.
std::optional<Point> carried(Point point, const std::vector<Panel>& before, const std::map<QUuid, const Panel*>& after)
{
    for (auto old = before.rbegin(); old != before.rend(); ++old) {
        if (!frame(*old).contains(point))
            continue;
        const auto it = after.find(old->id);
        if (it == after.end())
            return std::nullopt;
        return canvasPointFromImage(*it->second, imagePointFromCanvas(*old, point));
    }
    return std::nullopt;
}

// Whether the annotation's point `index` is a corner of its text box (a text's top-left, a
// callout's box) rather than a point drawn on the content itself (a callout's tail).
bool placesTextBox(const Annotation& annotation, std::size_t index)
{
    return isTextual(annotation.kind) && !(kindBehaviour(annotation.kind).points == PointLayout::callout && index == 1);
}

// Applies the change, then moves each point of the document-level annotations with the
// image content of the panel that was under it. A text box goes with the content under
// its middle, where its text is drawn, even when its corner lies beside the panel (a text
// typed just inside a panel's edge starts outside it).
void keepingDocumentAnnotationsOnPanels(DocumentModel& doc, const std::function<void(DocumentModel&)>& change)
{
    const std::vector<Panel> before = doc.panels;
    change(doc);
    if (doc.annotations.empty())
        return;
    std::map<QUuid, const Panel*> after;
    for (const Panel& p : doc.panels)
        after.emplace(p.id, &p);
    for (Annotation& a : doc.annotations) {
        std::optional<Point> boxShift;
        if (isTextual(a.kind) && !a.points.empty()) {
            const Point middle = CanvasShape{a.kind, a.points, a.text, a.style}.textFrame().center();
            if (const std::optional<Point> moved = carried(middle, before, after))
                boxShift = *moved - middle;
        }
        for (std::size_t i = 0; i < a.points.size(); ++i) {
            Point& point = a.points[i];
            if (boxShift && placesTextBox(a, i))
                point = point + *boxShift;
            else if (const std::optional<Point> moved = carried(point, before, after))
                point = *moved;
        }
    }
}

} // namespace

void applyCrop(DocumentModel& doc, const std::optional<Rect>& crop, const QUuid& panelID)
{
    Panel* panel = findPanel(doc, panelID);
    if (!panel)
        return;
    if (doc.panels.size() == 1 && !doc.annotations.empty()) {
        for (Annotation& a : doc.annotations) {
            for (Point& p : a.points)
                p = imagePointFromCanvas(*panel, p);
            panel->annotations.push_back(std::move(a));
        }
        doc.annotations.clear();
    }
    *panel = recropped(*panel, crop);
}

bool removeStrip(DocumentModel& doc, const QUuid& panelID, Point canvasStart, Point canvasEnd)
{
    Panel* panel = findPanel(doc, panelID);
    if (!panel)
        return false;
    const Rect f = frame(*panel);
    Point a;
    Point b;
    if (std::abs(canvasEnd.x - canvasStart.x) > std::abs(canvasEnd.y - canvasStart.y)) {
        a = {std::clamp(canvasStart.x, f.minX(), f.maxX()), f.midY()};
        b = {std::clamp(canvasEnd.x, f.minX(), f.maxX()), f.midY()};
    } else {
        a = {f.midX(), std::clamp(canvasStart.y, f.minY(), f.maxY())};
        b = {f.midX(), std::clamp(canvasEnd.y, f.minY(), f.maxY())};
    }
    const Point ia = imagePointFromCanvas(*panel, a);
    const Point ib = imagePointFromCanvas(*panel, b);
    RemovedStrip strip;
    if (std::abs(ib.x - ia.x) > std::abs(ib.y - ia.y))
        strip = {RemovedStrip::Axis::columns, std::min(ia.x, ib.x), std::max(ia.x, ib.x)};
    else
        strip = {RemovedStrip::Axis::rows, std::min(ia.y, ib.y), std::max(ia.y, ib.y)};
    if (!(strip.upper - strip.lower >= 2.0))
        return false;
    keepingDocumentAnnotationsOnPanels(doc, [&](DocumentModel& d) {
        findPanel(d, panelID)->removedStrips.push_back(strip);
        layoutAutomaticPanels(d);
    });
    return true;
}

void restoreStrips(DocumentModel& doc, const QUuid& panelID)
{
    if (!findPanel(doc, panelID))
        return;
    keepingDocumentAnnotationsOnPanels(doc, [&](DocumentModel& d) {
        findPanel(d, panelID)->removedStrips.clear();
        layoutAutomaticPanels(d);
    });
}

} // namespace vorlix
