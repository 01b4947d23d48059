#include "platform/ScreenSource.h"

#include <QImage>

#include <cmath>

namespace vorlix {

QString ScreenGrabError::message() const
{
    if (!reason.isEmpty())
        return reason;
    switch (kind) {
    case Kind::displayNotFound:
        return QStringLiteral("Monitor non trovato.");
    case Kind::refused:
        return QStringLiteral("Il desktop non ha permesso di catturare lo schermo.");
    case Kind::grabFailed:
        break;
    }
    return QStringLiteral("Impossibile catturare lo schermo.");
}

void ScreenSource::grabScreensAtOnce(const std::vector<ScreenInfo>& screens, std::function<void(ScreensGrab)> done)
{
    ScreenPictures pictures;
    for (const ScreenInfo& screen : screens) {
        ScreenGrab grab = grabScreen(screen);
        if (auto* image = std::get_if<QImage>(&grab); image && !image->isNull())
            pictures.emplace(screen.id, std::move(*image));
    }
    done(std::move(pictures));
}

ScreenPictures splitDesktopPicture(const QImage& desktop, const std::vector<ScreenInfo>& screens)
{
    ScreenPictures parts;
    QRect bounds;
    for (const ScreenInfo& screen : screens)
        bounds = bounds.united(screen.geometry);
    if (desktop.isNull() || bounds.isEmpty())
        return parts;
    // The picture is in device pixels, at one ratio to the logical desktop for every screen:
    // the desktop draws a screen of a lower scale than another's enlarged, and one that the
    // windowing system reports at a lower scale than its own (XWayland, which reports every
    // screen in points) at its own. Its pixels are kept as they are.
    const double ratioX = double(desktop.width()) / bounds.width();
    const double ratioY = double(desktop.height()) / bounds.height();
    for (const ScreenInfo& screen : screens) {
        const QRectF place((screen.geometry.x() - bounds.x()) * ratioX, (screen.geometry.y() - bounds.y()) * ratioY,
                           screen.geometry.width() * ratioX, screen.geometry.height() * ratioY);
        const QRect pixels = QRect(QPoint(qRound(place.left()), qRound(place.top())),
                                   QPoint(qRound(place.right()) - 1, qRound(place.bottom()) - 1))
                                 .intersected(desktop.rect());
        if (pixels.isEmpty())
            continue;
        QImage part = desktop.copy(pixels);
        part.setDevicePixelRatio(double(part.width()) / screen.geometry.width());
        parts.emplace(screen.id, std::move(part));
    }
    return parts;
}

int pixelLength(double points, double scale) { return static_cast<int>(std::lround(points * scale)); }

QRect pixelRect(const QRectF& points, double scale)
{
    return QRect(pixelLength(points.x(), scale), pixelLength(points.y(), scale), pixelLength(points.width(), scale),
                 pixelLength(points.height(), scale));
}

const ScreenInfo* screenOf(const QRect& rect, const std::vector<ScreenInfo>& screens)
{
    const ScreenInfo* best = nullptr;
    qint64 bestArea = -1;
    for (const ScreenInfo& screen : screens) {
        const QRect common = screen.geometry.intersected(rect);
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = &screen;
            bestArea = area;
        }
    }
    return best;
}

} // namespace vorlix
