#pragma once
// Figures of one width for numbers that change in place (sizes, zoom, colour codes), so
// that a changing value does not make its neighbours shift: the font as it is when its
// digits already share one width, else the fixed-pitch font at its size and weight.

#include <QFont>

namespace vorlix {

bool hasTabularDigits(const QFont& font);
QFont withTabularDigits(const QFont& font);

} // namespace vorlix
