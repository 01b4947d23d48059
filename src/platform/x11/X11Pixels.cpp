#include "platform/x11/X11Pixels.h"

#include "platform/x11/X11Connection.h"

#include <xcb/composite.h>

#include <algorithm>
#include <cstdint>
#include <deque>

namespace vorlix {

namespace {

// A visual the server offers, with the depth it is offered at.
struct OfferedVisual {
    const xcb_visualtype_t* type = nullptr;
    std::uint8_t depth = 0;
};

std::optional<OfferedVisual> offeredVisual(const xcb_setup_t* setup, xcb_visualid_t visual)
{
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem > 0; xcb_screen_next(&screens))
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem > 0; xcb_depth_next(&depths))
            for (auto types = xcb_depth_visuals_iterator(depths.data); types.rem > 0; xcb_visualtype_next(&types))
                if (types.data->visual_id == visual)
                    return OfferedVisual{types.data, depths.data->depth};
    return std::nullopt;
}

// How the server packs the pixels of a drawable of `visual`: the visual's masks, with alpha
// in the bits of its depth that no colour takes (X Render's depth-32 visuals), and the pixmap
// format of its depth, in the server's byte order. Nullopt for a visual that is not TrueColor.
std::optional<PackedLayout> packedLayoutOf(const xcb_setup_t* setup, xcb_visualid_t visual)
{
    const std::optional<OfferedVisual> offered = offeredVisual(setup, visual);
    if (!offered || offered->type->_class != XCB_VISUAL_CLASS_TRUE_COLOR)
        return std::nullopt;
    const xcb_format_t* formats = xcb_setup_pixmap_formats(setup);
    const xcb_format_t* end = formats + xcb_setup_pixmap_formats_length(setup);
    const xcb_format_t* format =
        std::find_if(formats, end, [&](const xcb_format_t& candidate) { return candidate.depth == offered->depth; });
    if (format == end)
        return std::nullopt;
    const xcb_visualtype_t& type = *offered->type;
    const std::uint32_t depthBits = offered->depth >= 32 ? 0xffffffffu : (1u << offered->depth) - 1;
    return PackedLayout{.bitsPerPixel = format->bits_per_pixel,
                        .rowPadBits = format->scanline_pad,
                        .byteOrder = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST
                                         ? PackedLayout::ByteOrder::leastSignificantFirst
                                         : PackedLayout::ByteOrder::mostSignificantFirst,
                        .red = type.red_mask,
                        .green = type.green_mask,
                        .blue = type.blue_mask,
                        .alpha = depthBits & ~(type.red_mask | type.green_mask | type.blue_mask)};
}

// A grab comes in strips of about this many bytes, a few asked for ahead of the one being
// read: the pixels then pass through small buffers that stay in the heap from strip to
// strip, on both sides of the connection, however large the picture.
constexpr std::size_t stripBytes = std::size_t(256) << 10;
constexpr std::size_t stripsAhead = 4;

// Fills `picture` (of `reader`'s format) with the pixels of `drawable` in `pixels`, packed as
// `reader` reads them, through GetImage a strip at a time; false when the server refuses one.
// The pixels keep the picture's format's promise as they are read: X leaves the spare bits
// of a pixel undefined (0 on Xvfb and on many servers), where RGB32 holds 0xFF, and a client
// may put colour above alpha into a depth-32 window.
bool readInStrips(xcb_connection_t* connection, xcb_drawable_t drawable, const QRect& pixels,
                  const PackedPixelReader& reader, QImage& picture)
{
    uchar* const bits = picture.bits();
    const std::size_t stride = std::size_t(picture.bytesPerLine());
    const std::size_t rowBytes = packedRowBytes(reader.layout(), pixels.width());
    const int stripRows = int(std::clamp<std::size_t>(stripBytes / rowBytes, 1, std::size_t(pixels.height())));
    struct Strip {
        int firstRow;
        int rows;
        xcb_get_image_cookie_t cookie;
    };
    std::deque<Strip> asked;
    int nextRow = 0;
    const auto askNext = [&] {
        const int rows = std::min(stripRows, pixels.height() - nextRow);
        asked.push_back({nextRow, rows,
                         xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, std::int16_t(pixels.x()),
                                       std::int16_t(pixels.y() + nextRow), std::uint16_t(pixels.width()),
                                       std::uint16_t(rows), ~0u)});
        nextRow += rows;
    };
    while (nextRow < pixels.height() && asked.size() < stripsAhead)
        askNext();
    bool whole = true;
    while (!asked.empty()) {
        const Strip strip = asked.front();
        asked.pop_front();
        if (!whole) {
            xcb_discard_reply(connection, strip.cookie.sequence);
            continue;
        }
        Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(connection, strip.cookie, nullptr));
        if (nextRow < pixels.height())
            askNext();
        if (!reply || std::size_t(xcb_get_image_data_length(reply.get())) < rowBytes * std::size_t(strip.rows)) {
            whole = false;
            continue;
        }
        const std::uint8_t* data = xcb_get_image_data(reply.get());
        for (int y = 0; y < strip.rows; ++y)
            reader.readRow(bits + std::size_t(strip.firstRow + y) * stride, data + std::size_t(y) * rowBytes,
                           std::size_t(pixels.width()));
    }
    return whole;
}

} // namespace

X11Pixels::X11Pixels(xcb_connection_t* connection, std::chrono::milliseconds keepUnusedPicturesFor)
    : m_connection(connection), m_keepUnusedPicturesFor(keepUnusedPicturesFor)
{
    // Checked a few times within the time unused memory is kept.
    m_sweep.setInterval(std::max(m_keepUnusedPicturesFor / 4, std::chrono::milliseconds(50)));
    QObject::connect(&m_sweep, &QTimer::timeout, [this] {
        if (!m_pictures.releaseUnusedFor(m_keepUnusedPicturesFor))
            m_sweep.stop();
    });
    const xcb_query_extension_reply_t* composite = xcb_get_extension_data(connection, &xcb_composite_id);
    if (composite && composite->present) {
        Reply<xcb_composite_query_version_reply_t> version(
            xcb_composite_query_version_reply(connection, xcb_composite_query_version(connection, 0, 2), nullptr));
        m_hasComposite = version && (version->major_version > 0 || version->minor_version >= 2);
    }
}

QImage X11Pixels::windowPixels(xcb_window_t window, const QRect& part, xcb_visualid_t visual)
{
    // Only a redirected window (under a compositing manager) has a pixmap to name.
    const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
    Reply<xcb_generic_error_t> error(
        xcb_request_check(m_connection, xcb_composite_name_window_pixmap_checked(m_connection, window, pixmap)));
    if (error)
        return {};
    QImage picture = image(pixmap, part, visual);
    xcb_free_pixmap(m_connection, pixmap);
    return picture;
}

const PackedPixelReader* X11Pixels::readerOf(xcb_visualid_t visual)
{
    auto found = m_readers.find(visual);
    if (found == m_readers.end()) {
        const std::optional<PackedLayout> layout = packedLayoutOf(xcb_get_setup(m_connection), visual);
        found = m_readers.emplace(visual, layout ? PackedPixelReader::of(*layout) : std::nullopt).first;
    }
    return found->second ? &*found->second : nullptr;
}

QImage X11Pixels::image(xcb_drawable_t drawable, const QRect& pixels, xcb_visualid_t visual)
{
    const PackedPixelReader* reader = readerOf(visual);
    if (!reader)
        return {};
    // Plain GetImage rather than shared memory: memory shared with the server is new to
    // both sides whenever it is made, at a page fault on each side for every 4 KB (a 5K
    // screen's 59 MB cost 29,000, 0.2 to 0.5 s on a virtual machine), and kept, it is held
    // by the server too. The picture's own memory takes large pages and is kept a while
    // for the next grab.
    QImage picture = m_pictures.image(pixels.size(), reader->format());
    if (picture.isNull())
        return {};
    if (!m_sweep.isActive())
        m_sweep.start();
    return readInStrips(m_connection, drawable, pixels, *reader, picture) ? picture : QImage();
}

} // namespace vorlix
