#include "app/support/TabularDigits.h"

#include "app/support/SystemFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

namespace vorlix {

bool hasTabularDigits(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const double zero = metrics.horizontalAdvance(u'0');
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        if (metrics.horizontalAdvance(QChar(digit)) != zero)
            return false;
    }
    return true;
}

QFont withTabularDigits(const QFont& font)
{
    if (hasTabularDigits(font))
        return font;
    // The interface's fonts are sized in pixels; one given in points keeps the pixels it shows at.
    QFont fixed =
        digitsFont(font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize(), QFont::Weight(font.weight()));
    fixed.setHintingPreference(font.hintingPreference());
    return fixed;
}

} // namespace vorlix
