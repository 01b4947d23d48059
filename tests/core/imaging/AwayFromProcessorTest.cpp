#include "core/imaging/AwayFromProcessor.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace vorlix;

namespace {

cpu_set_t processors(std::initializer_list<int> numbers)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int n : numbers)
        CPU_SET(n, &set);
    return set;
}

cpu_set_t ownProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    return set;
}

std::vector<int> allowedProcessors()
{
    const cpu_set_t set = ownProcessors();
    std::vector<int> numbers;
    for (int n = 0; n < CPU_SETSIZE; ++n)
        if (CPU_ISSET(n, &set))
            numbers.push_back(n);
    return numbers;
}

} // namespace

// Each case runs on a thread of its own, limited to `allowed`, so the test's own thread
// keeps its processors.
TEST(AwayFromProcessor, StepsOffOnlyTheProcessorItRunsOnAndGivesItBack)
{
    const std::vector<int> allowed = allowedProcessors();
    if (allowed.size() < 2)
        GTEST_SKIP() << "needs two processors";
    const int a = allowed[0];
    const int b = allowed[1];
    struct Case {
        const char* name;
        cpu_set_t allowed;
        bool onItsOwnProcessor; // on `a`, else told to leave `b`, where it cannot run
        bool moves;
    };
    const Case cases[] = {
        {"on it, another allowed", processors({a, b}), true, true},
        {"elsewhere", processors({a}), false, false},
        {"on it, no other allowed", processors({a}), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::thread([&c, a, b] {
            // Started on `a`, which the wider set keeps it on until something moves it.
            const cpu_set_t first = processors({a});
            ASSERT_EQ(sched_setaffinity(0, sizeof first, &first), 0);
            ASSERT_EQ(sched_setaffinity(0, sizeof c.allowed, &c.allowed), 0);
            const int processor = c.onItsOwnProcessor ? a : b;
            {
                const AwayFromProcessor away(processor);
                EXPECT_EQ(away.moved(), c.moves);
                if (c.moves) {
                    EXPECT_NE(sched_getcpu(), processor);
                    const cpu_set_t now = ownProcessors();
                    EXPECT_FALSE(CPU_ISSET(processor, &now));
                }
            }
            const cpu_set_t after = ownProcessors();
            EXPECT_TRUE(CPU_EQUAL(&after, &c.allowed));
        }).join();
    }
    const AwayFromProcessor nowhere(-1);
    EXPECT_FALSE(nowhere.moved());
}
