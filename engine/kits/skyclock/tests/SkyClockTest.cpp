/*
 * Steps the runtime in fixed frames to check that the clock advances, wraps and stops, and sets
 * times outside the day to check how they read back.
 */
#include <gtest/gtest.h>

#include "engine/kits/skyclock/SkyClock.h"
#include "engine/scene/Runtime.h"

using namespace engine;

TEST(SkyClockTest, MovesOnWithGameTimeAndWrapsAtMidnight) {
    auto* clock = GameObject::Create("Sky")->AddComponent<SkyClock>();
    clock->dayLength = 1;  // one minute a day: an hour every 2.5 s
    clock->SetTime(23, 30);
    EXPECT_EQ(clock->hour(), 23);
    EXPECT_EQ(clock->minute(), 30);
    EXPECT_EQ(SkyClock::CurrentHour(), 23);

    Runtime::Get().StepFrames(125, 0.02f);  // 2.5 s: one hour on
    EXPECT_EQ(clock->hour(), 0);
    // Many small float additions may end just short of the half hour, which reads as 29.
    EXPECT_NEAR(clock->minute(), 30, 1);

    clock->dayLength = 0;  // a still sky
    // At the earlier speed these 4 s would add 1.6 hours and reach hour 2.
    Runtime::Get().StepFrames(200, 0.02f);
    EXPECT_EQ(clock->hour(), 0);
}

TEST(SkyClockTest, SettingOutsideADayWrapsAndNoClockReadsTheStartHour) {
    // Needs a scene without a clock, so it comes before the creation.
    EXPECT_EQ(SkyClock::CurrentHour(), SkyClock::kStartHour);
    auto* clock = GameObject::Create("Sky")->AddComponent<SkyClock>();
    const struct {
        int hour, minute, wantHour, wantMinute;
    } cases[] = {{25, 0, 1, 0}, {-1, 0, 23, 0}, {6, 90, 7, 30}, {0, -30, 23, 30}};
    for (const auto& c : cases) {
        clock->SetTime(c.hour, c.minute);
        EXPECT_EQ(clock->hour(), c.wantHour) << c.hour << ":" << c.minute;
        EXPECT_EQ(clock->minute(), c.wantMinute) << c.hour << ":" << c.minute;
    }
}
