#include "app/support/HeapTrimmer.h"

#include <QPixmap>
#include <QPixmapCache>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlix;
using namespace std::chrono_literals;

// Pieces of controls a style cached during the work, under a palette that may never come
// back, go with the trim.
TEST(HeapTrimmer, DropsCachedPixmapsOnceTheWorkHasEnded)
{
    QPixmap drawn(16, 16);
    drawn.fill(Qt::red);
    ASSERT_TRUE(QPixmapCache::insert(QStringLiteral("bevel"), drawn));
    HeapTrimmer trimmer(10ms);
    trimmer.workEnded();
    QPixmap found;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QPixmapCache::find(QStringLiteral("bevel"), &found); }, 5000));
}
