/*
 * Keeps the time of day as fractional hours, moves it on by the frame's delta time and splits it
 * into hour and minute on reading, wrapping there too because timeOfDay is public and may hold a
 * value outside the day.
 */
#include "engine/kits/skyclock/SkyClock.h"

#include <cmath>

#include "engine/base/Time.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"

namespace engine {

ROLVEX_REFLECT(SkyClock, Behaviour, timeOfDay, dayLength, player);

namespace {

float WrapHours(float hours) {
    // fmod keeps the sign of its input: -1 stays -1 and becomes 23 below.
    float wrapped = std::fmod(hours, 24.0f);
    if (wrapped < 0) wrapped += 24.0f;
    // fmod of a value just below 0 can round up to exactly 24.
    return wrapped >= 24.0f ? 0.0f : wrapped;
}

}  // namespace

int SkyClock::hour() const {
    return static_cast<int>(WrapHours(timeOfDay));
}

int SkyClock::minute() const {
    const float hours = WrapHours(timeOfDay);
    const int m = static_cast<int>((hours - std::floor(hours)) * 60.0f);
    return m > 59 ? 59 : m;
}

void SkyClock::SetTime(int hourOfDay, int minuteOfHour) {
    // 6 and 90 give 6 + 1.5 = 7.5, read back as 7:30.
    timeOfDay = WrapHours(static_cast<float>(hourOfDay) + static_cast<float>(minuteOfHour) / 60.0f);
}

void SkyClock::Update() {
    if (dayLength <= 0) return;
    // A day of dayLength minutes: 24 hours pass in dayLength * 60 seconds.
    timeOfDay = WrapHours(timeOfDay + Time::deltaTime * 24.0f / (dayLength * 60.0f));
}

SkyClock* SkyClock::Main() {
    return FindObjectOfType<SkyClock>();
}

int SkyClock::CurrentHour() {
    const SkyClock* clock = Main();
    return clock ? clock->hour() : kStartHour;
}

}  // namespace engine
