#pragma once

#include <cmath>

#include "engine/scene/Runtime.h"

// The game tests drive time by hand: whole frames of a fixed length.
namespace stepping {

constexpr float kFrame = 0.02f;

inline void Frame() {
    engine::Runtime::Get().Step(kFrame);
}
inline void Frames(int n) {
    engine::Runtime::Get().StepFrames(n, kFrame);
}
/// As many whole frames as come nearest to `s` seconds.
inline void Seconds(float s) {
    Frames(static_cast<int>(std::lround(s / kFrame)));
}

}  // namespace stepping
