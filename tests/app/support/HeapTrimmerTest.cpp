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

// What work freed stays for the time after work, which a shorter trim asked for meanwhile
// does not bring forward; a short trim alone comes at its time.
TEST(HeapTrimmer, KeepsWhatWorkFreedForTheTimeAfterWork)
{
    const auto cached = [] {
        QPixmap found;
        return QPixmapCache::find(QStringLiteral("bevel"), &found);
    };
    QPixmap drawn(16, 16);
    drawn.fill(Qt::red);
    ASSERT_TRUE(QPixmapCache::insert(QStringLiteral("bevel"), drawn));
    HeapTrimmer trimmer(600ms);
    trimmer.workEnded();
    trimmer.trimAfter(10ms);
    QTest::qWait(300);
    EXPECT_TRUE(cached()) << "trimmed before the time after work";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cached(); }, 5000));

    ASSERT_TRUE(QPixmapCache::insert(QStringLiteral("bevel"), drawn));
    trimmer.trimAfter(10ms);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cached(); }, 300));
}
