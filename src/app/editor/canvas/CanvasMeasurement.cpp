// The ruler tool's marks pinned into the document as labelled lines: the measurement, or
// the automatic ruler between the colour edges around the pointer. Canvas points, y
// downwards.

#include "app/editor/canvas/Canvas.h"
#include "app/editor/canvas/MeasurementLabels.h"
#include "app/support/Beeper.h"
#include "core/document/DocumentAnnotations.h"

using namespace Qt::StringLiterals;

namespace vorlix {

std::vector<Segment> Canvas::measureSegments() const
{
    if (toolRow(m_state.tool).gesture != ToolGesture::measure)
        return {};
    const double ppp = m_state.measurement ? pixelsPerPoint(m_state.measurement->start) : 1;
    return vorlix::measureSegments(m_state.measurement, m_state.autoRuler, ppp);
}

void Canvas::pinMeasure()
{
    const std::vector<Segment> segments = measureSegments();
    if (segments.empty()) {
        Beeper::beep();
        return;
    }
    Style lineStyle = style(AnnotationKind::line);
    lineStyle.lineWidth = 2;
    lineStyle.dashed = false;
    lineStyle.chalk = false;
    lineStyle.showsMeasure = true;
    std::set<QUuid> ids;
    endContinuousChange();
    m_editor.perform(u"Fissa la misura"_s, [&](DocumentModel& doc) {
        ids.clear();
        for (const auto& [from, to] : segments) {
            const QUuid id = QUuid::createUuid();
            insert(doc, CanvasShape{AnnotationKind::line, {from, to}, {}, lineStyle}, id);
            ids.insert(id);
        }
    });
    setMeasurement(std::nullopt);
    setSelection(std::move(ids));
    m_host.refitFrame();
}

} // namespace vorlix
