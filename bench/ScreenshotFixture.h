/*
 * Both generators build a whole picture from its size alone. screenshotFixture paints layered
 * shapes with a QPainter: a gradient wallpaper, a patch of overlapping radial lights, then two
 * windows, each with a shadow, a title bar, a sidebar, rows of code-like words picked by a linear
 * congruential sequence, and a button. photoFixture writes pixels row by row. For each row it sums
 * several octaves of detail::addValueNoise into a brightness row and a tint row, then mixes these
 * with a vertical sky ramp and per-pixel grain.
 */
#pragma once
// Generated pictures that compress like real ones. screenshotFixture: a desktop
// screenshot, with a wallpaper gradient, windows with title bars, sidebars, lines of
// anti-aliased text in several colours, buttons, icons and a smooth photo-like area (needs
// a QGuiApplication with fonts). photoFixture: a photograph over the whole picture, with
// soft light, texture at several scales and sensor grain. Both deterministic.

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vorlix::bench {

inline QImage screenshotFixture(int width = 5120, int height = 2880)
{
    // The wallpaper fill covers every pixel, so the uninitialised image needs no clearing first.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient wallpaper(0, 0, width, height);
    wallpaper.setColorAt(0, QColor(32, 74, 135));
    wallpaper.setColorAt(0.5, QColor(120, 60, 140));
    wallpaper.setColorAt(1, QColor(230, 120, 60));
    p.fillRect(image.rect(), wallpaper);

    // A photo-like area: smooth shapes and soft light, no noise.
    const QRect photo(width * 3 / 5, height / 12, width / 3, height / 3);
    p.fillRect(photo, QColor(70, 110, 160));
    // Twelve lights are scattered inside the patch by stepping 397 and 263 pixels modulo its size.
    // At 5120 x 2880 the patch is 1706 x 960 at (3072, 240), so light 1 is centred at (3469, 503).
    // Each light fades from alpha 200 to transparent over a quarter of the patch width, blending
    // over the earlier ones.
    for (int i = 0; i < 12; ++i) {
        QRadialGradient light(photo.x() + (i * 397) % photo.width(), photo.y() + (i * 263) % photo.height(),
                              photo.width() / 4.0);
        light.setColorAt(0, QColor::fromHsv((i * 37) % 360, 120, 230, 200));
        light.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(photo, light);
    }

    QFont ui(QStringLiteral("DejaVu Sans"));
    ui.setPixelSize(26);
    QFont code(QStringLiteral("DejaVu Sans Mono"));
    code.setPixelSize(24);
    const QColor syntax[] = {QColor(30, 30, 30), QColor(0, 92, 197), QColor(215, 58, 73), QColor(34, 134, 58),
                             QColor(111, 66, 193)};
    const char* words[] = {"const",   "auto", "image", "return", "panel", "canvas", "ritaglia", "salva",
                           "esporta", "for",  "if",    "QImage", "width", "height", "0.5",      "nullptr"};

    const QRect windows[] = {{width / 20, height / 10, width / 2, height * 3 / 4},
                             {width * 3 / 5, height / 2, width / 3, height * 2 / 5}};
    int seed = 1;
    for (const QRect& w : windows) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 60));
        // The shadow is drawn first, offset by (8, 12), and the window body covers all of it
        // except that offset edge.
        p.drawRoundedRect(w.translated(8, 12), 14, 14);
        p.setBrush(QColor(250, 250, 250));
        p.drawRoundedRect(w, 14, 14);
        p.fillRect(QRect(w.x(), w.y(), w.width(), 64), QColor(236, 236, 238));
        const QColor lights[] = {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(lights[i]);
            p.drawEllipse(QPoint(w.x() + 30 + i * 34, w.y() + 32), 11, 11);
        }
        const QRect sidebar(w.x(), w.y() + 64, w.width() / 5, w.height() - 64);
        p.fillRect(sidebar, QColor(242, 242, 247));
        p.setFont(ui);
        // Sidebar rows are 52 pixels apart; the loop stops once a row plus a 90-pixel margin would
        // pass the sidebar's height.
        for (int i = 0; i * 52 + 90 < sidebar.height(); ++i) {
            p.setBrush(QColor::fromHsv((i * 47) % 360, 160, 220));
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(sidebar.x() + 20, sidebar.y() + 20 + i * 52, 30, 30, 7, 7);
            p.setPen(QColor(60, 60, 67));
            p.drawText(sidebar.x() + 64, sidebar.y() + 44 + i * 52, QStringLiteral("Cartella %1").arg(i + 1));
        }
        p.setFont(code);
        const QFontMetrics m(code);
        // Lines are 34 pixels apart, and their indent cycles through five steps of 48 pixels. A
        // line ends after nine words or once x comes within 200 pixels of the window's right edge.
        for (int line = 0; line * 34 + 120 < w.height(); ++line) {
            int x = sidebar.right() + 30 + (line % 5) * 48;
            for (int word = 0; word < 9 && x < w.right() - 200; ++word) {
                // The mask keeps the seed non-negative, so both modulo indices stay in range. The
                // seed carries over into the second window, which continues the same word
                // sequence.
                seed = (seed * 1103515245 + 12345) & 0x7fffffff;
                const QString text = QString::fromLatin1(words[(seed >> 8) % 16]);
                p.setPen(syntax[(seed >> 4) % 5]);
                p.drawText(x, w.y() + 110 + line * 34, text);
                // The next word starts after this word's advance plus one space.
                x += m.horizontalAdvance(text) + m.horizontalAdvance(u' ');
            }
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 122, 255));
        p.drawRoundedRect(w.right() - 220, w.bottom() - 80, 180, 50, 10, 10);
        p.setPen(Qt::white);
        p.setFont(ui);
        p.drawText(QRect(w.right() - 220, w.bottom() - 80, 180, 50), Qt::AlignCenter, QStringLiteral("Salva"));
    }
    p.end();
    return image;
}

namespace detail {

// A value in [0, 1) for a lattice point, the same on every machine.
inline float latticeValue(std::uint32_t x, std::uint32_t y, std::uint32_t octave)
{
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ octave * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    // Only the low 24 bits are used, divided by 2^24; the largest, 0xffffff, gives just under 1.
    return float(h & 0xffffff) / float(0x1000000);
}

// Smoothly interpolated lattice values with a cell of `cell` pixels, for one row.
inline void addValueNoise(std::vector<float>& row, int y, int cell, std::uint32_t octave, float amplitude)
{
    // Precondition: cell is positive. The fraction is eased with 3t² - 2t³, so the slope is zero
    // at cell edges; t = 0.25 becomes 0.15625.
    const std::uint32_t y0 = std::uint32_t(y / cell);
    float ty = float(y % cell) / float(cell);
    ty = ty * ty * (3 - 2 * ty);
    for (std::size_t x = 0; x < row.size(); ++x) {
        const std::uint32_t x0 = std::uint32_t(x) / std::uint32_t(cell);
        float tx = float(x % std::size_t(cell)) / float(cell);
        tx = tx * tx * (3 - 2 * tx);
        // Bilinear blend of the four surrounding lattice corners, using the eased fractions as
        // weights.
        const float top = latticeValue(x0, y0, octave) * (1 - tx) + latticeValue(x0 + 1, y0, octave) * tx;
        const float bottom = latticeValue(x0, y0 + 1, octave) * (1 - tx) + latticeValue(x0 + 1, y0 + 1, octave) * tx;
        // Subtracting 0.5 centres the value, so each call adds between -amplitude/2 and
        // +amplitude/2.
        row[x] += amplitude * (top * (1 - ty) + bottom * ty - 0.5f);
    }
}

} // namespace detail

inline QImage photoFixture(int width = 5120, int height = 2880)
{
    QImage image(width, height, QImage::Format_RGB32);
    std::vector<float> light(static_cast<std::size_t>(width));
    std::vector<float> tint(static_cast<std::size_t>(width));
    std::uint32_t grain = 12345;
    // At a width of 5120 this gives a scale of 32, so the brightness octaves use cells of 512,
    // 128, 32 and 4 pixels and the tint uses 384. The floor of 1 keeps cells non-zero for narrow
    // images.
    const int scale = std::max(1, width / 160);
    for (int y = 0; y < height; ++y) {
        // The two row buffers are reused for every row, so they must be zeroed before the noise is
        // added again.
        std::fill(light.begin(), light.end(), 0.0f);
        std::fill(tint.begin(), tint.end(), 0.0f);
        detail::addValueNoise(light, y, scale * 16, 1, 120);
        detail::addValueNoise(light, y, scale * 4, 2, 50);
        detail::addValueNoise(light, y, scale, 3, 24);
        detail::addValueNoise(light, y, 4, 4, 6);
        detail::addValueNoise(tint, y, scale * 12, 5, 1.6f);
        // Format_RGB32 stores one 32-bit QRgb per pixel, so the scan line is written directly.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // sky falls from 1 on the top row towards 0 at the bottom.
        const float sky = 1 - float(y) / float(height);
        for (int x = 0; x < width; ++x) {
            grain = grain * 1664525u + 1013904223u;
            // The top two bits of the generator, 0 to 3, minus 1.5 give grain of -1.5, -0.5, 0.5
            // or 1.5. The state runs on across rows.
            const float noise = float(grain >> 30) - 1.5f;
            const float l = 110 + 60 * sky + light[std::size_t(x)];
            const float t = tint[std::size_t(x)];
            const auto channel = [&](float v) { return std::clamp(int(v + noise), 0, 255); };
            // Tint pushes red up and blue down by opposite amounts, and sky adds up to 25 to blue.
            // Each channel is clamped to 0..255 after the grain is added.
            row[x] = qRgb(channel(l * (1 + 0.35f * t)), channel(l * (0.95f + 0.1f * sky)),
                          channel(l * (1 - 0.3f * t) + 25 * sky));
        }
    }
    return image;
}

} // namespace vorlix::bench
