/*
 * Checks the bounds and seeding of the random source, and that LogCapture collects what Debug
 * writes. Each random test seeds first, so its draws don't depend on the tests that ran before it.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/base/LogCapture.h"
#include "engine/base/Random.h"

using namespace engine;

namespace {

TEST(RandomTest, IntRangeNeverReachesUpperBound) {
    Random::InitState(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::Range(0, 1);
        ASSERT_EQ(v, 0);
        const int w = Random::Range(-3, 4);
        ASSERT_GE(w, -3);
        ASSERT_LT(w, 4);
        seen.insert(w);
    }
    // The values -3 to 3 make seven, and 2000 draws make it practically certain that each turns
    // up.
    EXPECT_EQ(seen.size(), 7u);
    // An empty range gives its lower bound.
    EXPECT_EQ(Random::Range(5, 5), 5);
}

TEST(RandomTest, FloatRangeStaysWithinBothBounds) {
    Random::InitState(7);
    for (int i = 0; i < 2000; ++i) {
        const float v = Random::Range(-1.5f, 2.5f);
        ASSERT_GE(v, -1.5f);
        // Unlike the int range, this one may return its upper bound.
        ASSERT_LE(v, 2.5f);
        ASSERT_LE(Random::insideUnitSphere().sqrMagnitude(), 1.0f);
    }
    EXPECT_EQ(Random::Range(3.0f, 3.0f), 3.0f);
}

TEST(RandomTest, SameSeedSameSequence) {
    Random::InitState(99);
    std::vector<int> a;
    for (int i = 0; i < 20; ++i)
        a.push_back(Random::Range(0, 1000));
    Random::InitState(99);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Random::Range(0, 1000), a[static_cast<size_t>(i)]);
}

TEST(LogTest, SubscribersReceiveTypeAndMessage) {
    LogCapture log;
    Debug::Log("hello");
    Debug::LogWarning("careful");
    Debug::LogErrorFormat("bad {}", 42);
    ASSERT_EQ(log.entries().size(), 3u);
    EXPECT_EQ(log.entries()[0].type, LogType::Log);
    EXPECT_EQ(log.entries()[1].type, LogType::Warning);
    EXPECT_EQ(log.entries()[2].message, "bad 42");
    // The warning must not count as an error.
    EXPECT_EQ(log.ErrorCount(), 1);
}

}  // namespace
