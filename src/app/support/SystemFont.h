#pragma once
// The interface's fonts: the application's own family (or the fixed-width one, for
// figures that change while they are read) at a size in logical pixels, and a weight
// when one is given. Every size of the interface is in logical pixels, which a screen's
// scale multiplies; a typographic point size would follow the screen's dots per inch
// instead and outgrow the room the layouts give the text. A fraction of a pixel is
// dropped, so a text never grows past that room.

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vorlix {

inline QFont withPixelSize(QFont font, double pixels)
{
    font.setPixelSize(std::max(1, int(std::floor(pixels))));
    return font;
}

inline QFont systemFont(double pixels, std::optional<QFont::Weight> weight = std::nullopt)
{
    QFont font = withPixelSize(QApplication::font(), pixels);
    if (weight)
        font.setWeight(*weight);
    return font;
}

// Digits of one width keep a changing value from shaking its neighbours.
inline QFont digitsFont(double pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font = withPixelSize(QFontDatabase::systemFont(QFontDatabase::FixedFont), pixels);
    font.setWeight(weight);
    return font;
}

} // namespace vorlix
