#include "core/render/Layer.h"

#include "core/render/LargeImage.h"

#include <QPaintDevice>

#include <algorithm>

namespace vorlix {

namespace {

// The device's pixels.
QRect deviceRect(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    if (!device)
        return {};
    // Images and pixmaps report their size in pixels, windows in logical units.
    const double ratio = device->devType() == QInternal::Widget ? device->devicePixelRatio() : 1.0;
    return QRect(0, 0, static_cast<int>(device->width() * ratio), static_cast<int>(device->height() * ratio));
}

// The pixels of `rect` (inside the image) as an image of their own sharing the memory.
QImage view(QImage& image, const QRect& rect)
{
    if (rect.isEmpty())
        return {};
    return QImage(image.bits() + rect.y() * image.bytesPerLine() + qsizetype(rect.x()) * 4, rect.width(), rect.height(),
                  image.bytesPerLine(), image.format());
}

} // namespace

QRect paintableDeviceRect(const QPainter& painter)
{
    QRect area = deviceRect(painter);
    if (painter.hasClipping())
        area &= painter.deviceTransform().mapRect(painter.clipBoundingRect()).toAlignedRect();
    return area;
}

void drawAtDevicePixels(QPainter& painter, const QImage& image, QPoint origin)
{
    const QTransform device = painter.deviceTransform();
    if (!device.isInvertible())
        return;
    painter.save();
    // A world transform that cancels the rest of the chain (view transform and
    // device pixel ratio), so user space is device pixels.
    painter.setWorldTransform(device.inverted() * painter.worldTransform());
    painter.drawImage(origin, image);
    painter.restore();
}

Layer::Layer(QPainter& target, std::optional<QRectF> bounds, double opacity)
    : m_target(target), m_opacity(std::clamp(opacity, 0.0, 1.0))
{
    const QTransform device = target.deviceTransform();
    // The layer's pixels are laid out over the whole device within the bounds, whatever
    // the clip leaves: a stroke clipped to the layer's edge, or a gradient or picture
    // whose span starts there, then comes out the same whichever part of the target is
    // painted. Only the part within the clip is cleared, drawn and composited.
    m_layout = deviceRect(target);
    if (bounds)
        m_layout &= device.mapRect(bounds->normalized()).toAlignedRect();
    m_area = m_layout & paintableDeviceRect(target);
    if (!device.isInvertible() || !(m_opacity > 0) || m_area.isEmpty())
        m_layout = m_area = {};

    // Uninitialised: pixels outside the area are never read.
    m_image =
        largeImage(std::max(m_layout.width(), 1), std::max(m_layout.height(), 1), QImage::Format_ARGB32_Premultiplied);
    const QRect inImage = m_area.translated(-m_layout.topLeft());
    if (!m_image.isNull())
        view(m_image, inImage).fill(Qt::transparent);
    m_painter.begin(&m_image);
    m_painter.setClipRect(inImage);
    m_painter.setRenderHints(target.renderHints());
    m_painter.setPen(target.pen());
    m_painter.setBrush(target.brush());
    m_painter.setFont(target.font());
    m_painter.setTransform(device * QTransform::fromTranslate(-m_layout.x(), -m_layout.y()));
}

Layer::~Layer() { end(); }

void Layer::end()
{
    if (m_ended)
        return;
    m_ended = true;
    m_painter.end();
    if (m_area.isEmpty())
        return;
    m_target.save();
    m_target.setOpacity(m_target.opacity() * m_opacity);
    drawAtDevicePixels(m_target, view(m_image, m_area.translated(-m_layout.topLeft())), m_area.topLeft());
    m_target.restore();
}

} // namespace vorlix
