#pragma once

#include <cstdint>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

/// The game's one random source (main thread). Seed it for repeatable runs.
struct Random {
    static void InitState(uint32_t seed);
    /// Back to the start-up seed, so that a run after a reset draws what a fresh one does.
    static void Reset();
    /// Whole number from a to b-1; a when b <= a + 1. With b < a, from b+1 to a.
    static int Range(int a, int b);
    /// Real number from a to b; either bound may be returned.
    static float Range(float a, float b);
    /// Real number from 0 to 1, both included.
    static float value();
    static Vector2 insideUnitCircle();
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
    static Quaternion rotation();
    /// The raw 32-bit draw behind all of the above.
    static uint32_t Next();
};

}  // namespace engine
