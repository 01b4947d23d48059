#pragma once
// A long page of known rows for scrolling captures on a real X server: a window that shows
// it from a row down and moves on by each wheel click, and what a shot of it must hold.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRasterWindow>
#include <QWheelEvent>

#include <algorithm>
#include <string>

namespace vorlix::test {

inline constexpr int rowsPerClick = 40;

// Each row of the page (up to 131,072) has a colour of its own, also after the stitcher
// drops the two lowest bits of each channel.
inline QRgb pageRow(int row) { return qRgb((row & 63) << 2, ((row >> 6) & 63) << 2, 128 + (((row >> 12) & 31) << 2)); }

inline QImage pageRows(int width, int first, int count)
{
    QImage image(width, count, QImage::Format_RGB32);
    for (int y = 0; y < count; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)), width, pageRow(first + y));
    return image;
}

// A window showing a page of `pageHeight` rows from `top` down, moved on by each wheel click;
// exactly at `geometry`, or where the window manager puts it in a frame of its own.
class PageWindow final : public QRasterWindow {
public:
    PageWindow(QRect geometry, int pageHeight, bool managed = false) : pageHeight(pageHeight)
    {
        setFlag(Qt::X11BypassWindowManagerHint, !managed);
        setGeometry(geometry);
    }

    const int pageHeight;
    int top = 0;
    bool painted = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).drawImage(0, 0, pageRows(width(), top, height()));
        painted = true;
    }
    void wheelEvent(QWheelEvent* event) override
    {
        const int clicks = -event->angleDelta().y() / 120;
        top = std::clamp(top + clicks * rowsPerClick, 0, pageHeight - height());
        update();
    }
};

// Where two pictures of page rows part: their heights and the first row that differs.
inline std::string rowDifference(const QImage& actual, const QImage& expected)
{
    const auto size = [](const QImage& image) {
        return std::to_string(image.width()) + "×" + std::to_string(image.height());
    };
    std::string text = size(actual) + ", expected " + size(expected);
    for (int y = 0; y < std::min(actual.height(), expected.height()); ++y)
        for (int x = 0; x < std::min(actual.width(), expected.width()); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return text + "; row " + std::to_string(y) + " pixel " + std::to_string(x) + " is " +
                       QColor(actual.pixel(x, y)).name().toStdString() + ", expected " +
                       QColor(expected.pixel(x, y)).name().toStdString();
    return text;
}

} // namespace vorlix::test
