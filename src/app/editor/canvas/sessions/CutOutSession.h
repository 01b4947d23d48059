#pragma once
// A background removal running on a region of the canvas. The region of the annotated
// document is rendered once, when the session begins; its background is removed by flood
// fills from its edges and from the seeds the user clicks, and previewed in place over a
// checkerboard. Nothing in the document changes until the result is placed as a new
// panel (by the canvas, through the project document); copying leaves the session running.
//
// Every seed, take-back and sensitivity step runs the whole removal again on this thread,
// over the kept rendering: the region is never rendered twice.
//
// `region` is in canvas points, snapped to whole pixels of `source`; seeds are in
// `source` pixels. `result` is the latest removal, none when nothing remained.

#include "core/analysis/CutOut.h"
#include "core/model/DocumentModel.h"
#include "core/render/ImageProviding.h"

#include <QByteArray>
#include <QImage>

#include <optional>
#include <vector>

class QColor;
class QPainter;

namespace vorlix {

namespace CanvasOverlays {
struct Colors;
}

class CutOutSession {
public:
    // A session over a canvas rectangle at least 4 x 4 points that renders; none otherwise.
    static std::optional<CutOutSession> begin(const DocumentModel& model, const Rect& rect,
                                              const ImageProviding& images, double sensitivity);

    const Rect& region() const { return m_region; }
    const QImage& source() const { return m_source; }
    double pixelsPerPoint() const { return m_pixelsPerPoint; }
    const std::vector<CutOut::Hole>& holes() const { return m_holes; }
    const std::optional<CutOut::Result>& result() const { return m_result; }

    // A seed at a canvas point inside the region; `everywhere` for a double click, which
    // replaces the plain seed its first click left.
    void addHole(Point point, bool everywhere, double sensitivity);
    // Takes the last seed back; false when there is none.
    bool removeLastHole(double sensitivity);
    // The removal run again at another sensitivity.
    void setSensitivity(double sensitivity);
    // The result as PNG; nothing when nothing remained.
    std::optional<QByteArray> png() const;

    // Everything but the region veiled, the result over a checkerboard in it, and its
    // label. `everything` covers the frame and the visible rectangle.
    void draw(QPainter& painter, const Rect& dirty, const Rect& everything, double magnification,
              const CanvasOverlays::Colors& colors, const QColor& window) const;

    bool operator==(const CutOutSession&) const = default;

private:
    CutOutSession() = default;
    void removeBackground(double sensitivity);

    Rect m_region;
    QImage m_source;
    double m_pixelsPerPoint = 1;
    std::vector<CutOut::Hole> m_holes;
    std::optional<CutOut::Result> m_result;
};

} // namespace vorlix
