#pragma once
// The colour of the finished picture under the pointer (annotations, filters and panel
// placement included) for the colour picker and the ruler's edge snapping, and two
// document queries that go with them: the panel under a point and whether the image
// under some points is dark.
//
// The pixels are those of a native export on a transparent background, exactly. The
// sampler renders only bands of the export's rows, across its whole width, around what
// it is asked (Exporter::renderRows), and keeps them, with the filtered pieces they
// needed, until `invalidate()`: the first query after a change costs a band of rows,
// never the whole picture, and later ones in the same band a lookup. The owner
// invalidates after every change of the document (and when it switches to another
// document: the sampler does not notice). Main thread only.

#include "core/model/DocumentModel.h"
#include "core/model/Geometry.h"
#include "core/render/ImageProviding.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vorlix {

namespace Renderer {
class RenderCache;
}

class PixelSampler {
public:
    PixelSampler();
    ~PixelSampler();
    PixelSampler(const PixelSampler&) = delete;
    PixelSampler& operator=(const PixelSampler&) = delete;

    // Drops the kept rows and filtered pieces; the next query renders again.
    void invalidate();
    // Rows of the export rendered since the sampler was made.
    std::int64_t renderedRows() const { return m_renderedRows; }

    // The un-premultiplied, opaque colour at a canvas point; nothing where nothing is
    // drawn, outside the picture, or when the document cannot be rendered.
    std::optional<RGBAColor> color(Point point, const DocumentModel& document, const ImageProviding& images);

    // The canvas rectangle of the runs of pixels through the point, horizontally and
    // vertically, that differ from the point's pixel by at most `tolerance` in each
    // byte (R, G, B, A, premultiplied). Nothing where no pixel is drawn. A run up or
    // down renders the few columns around the point in the rows it crosses, in patches
    // that double as they go.
    std::optional<Rect> edges(Point point, const DocumentModel& document, const ImageProviding& images, int tolerance);
    // The same when it renders at most `rows` rows of the columns up and down; nothing
    // when the runs go on further, which `edges` answers at its cost.
    std::optional<std::optional<Rect>> edgesWithin(Point point, const DocumentModel& document,
                                                   const ImageProviding& images, int tolerance, int rows);

private:
    // The export's pixels: the canvas point of the top-left pixel's corner, pixels per
    // point, and the size.
    struct Grid {
        Point origin;
        double scale = 1;
        int width = 0;
        int height = 0;
    };
    // Rendered rows `first` ... `first` + image height - 1, as the export has them
    // (ARGB32_Premultiplied).
    struct Band {
        int first = 0;
        QImage image;
    };

    std::optional<Grid> grid(const DocumentModel& document);
    std::optional<QPoint> pixel(const Grid& grid, Point point) const;
    // The pixels of row `y`, four bytes each; a band of rows is rendered when none kept
    // holds it: `rows` rows from `y` on in `direction` (1 down, -1 up), or with
    // `direction` 0 the aligned band around `y`. Nothing when the rows cannot be rendered.
    const uchar* row(const Grid& grid, int y, int direction, int rows, const DocumentModel& document,
                     const ImageProviding& images);

    std::optional<Grid> m_grid;
    // Rendered pixels of `area` of the export, as it has them.
    struct Patch {
        QRect area;
        QImage image;
    };
    // Row `y` of a kept band; nothing when none holds it.
    const uchar* keptRow(int y);
    // The pixel (x, y), four bytes, from a patch of the few columns around `x`: a run up
    // or down renders `rows` rows from `y` on in `direction` (1 down, -1 up) of those
    // columns alone. Nothing when the pixels cannot be rendered.
    const uchar* columnPixel(const Grid& grid, int x, int y, int direction, int rows, const DocumentModel& document,
                             const ImageProviding& images);

    std::vector<Band> m_bands;    // least recently rendered first
    std::vector<Patch> m_columns; // least recently rendered first
    // Rows of columns a run may still render, while `edgesWithin` bounds it.
    std::optional<qsizetype> m_columnRowsLeft;
    bool m_columnsRanOut = false;
    std::size_t m_lastBand = 0; // the one that held the row last asked for
    std::unique_ptr<Renderer::RenderCache> m_cache;
    std::int64_t m_renderedRows = 0;
};

// The topmost panel (last in drawing order) whose frame holds the point (left and top
// edges inside, right and bottom outside); nothing when none does.
const Panel* panelAt(const DocumentModel& document, Point point);

// Whether the image under the canvas points is dark, judged on the panel under the
// first point with the margin (canvas points) converted to its image pixels. Nothing
// without points, without a panel there, or when the image cannot tell.
std::optional<bool> isDarkBackground(const DocumentModel& document, const std::vector<Point>& points, double margin,
                                     const ImageProviding& images);

} // namespace vorlix
