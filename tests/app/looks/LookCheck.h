#pragma once
// What a person sees checked on a shown window, as numbers: every text whole in the room
// it is drawn in (a text cut on purpose shows its whole self in its tool tip), no two
// sibling widgets over each other, nothing outside its window, and the rows of each
// settings section on one left and one right edge. Each fault is one line naming the
// widget ("Window › QLabel «Spessore»") and what is wrong, so a failure reads as a list.

#include <QString>
#include <QStringList>

class QMenu;
class QWidget;

namespace vorlix::test {

// Texts, overlaps and bounds of `window` and everything shown in it.
QStringList lookFaults(const QWidget& window);
// The items of a menu: each text and icon within its item's rectangle.
QStringList menuFaults(const QMenu& menu);
// The rows of every settings section in `page`: titles starting at one left edge and
// controls ending at one right edge.
QStringList alignmentFaults(const QWidget& page);

// Writes the window as it shows into the screenshots folder of the build, as `name`.png,
// or `name`@2x.png at a device pixel ratio of 2.
void writeScreenshot(QWidget& window, const QString& name);

} // namespace vorlix::test
