#pragma once

#include <cstdint>

namespace engine {

/// Frame clock, written by the frame loop (Runtime) and read by everyone. Inside
/// the fixed step, `time` is the fixed time and `deltaTime` equals `fixedDeltaTime`.
struct Time {
    /// Seconds of scaled game time since start.
    static inline float time = 0;
    /// Scaled seconds of this frame (or of the fixed step inside it).
    static inline float deltaTime = 0;
    static inline float unscaledTime = 0;
    static inline float unscaledDeltaTime = 0;
    /// Scaled time at the start of the current fixed step.
    static inline float fixedTime = 0;
    /// Seconds per fixed step; the game may change it.
    static inline float fixedDeltaTime = 0.02f;
    /// A frame longer than this counts as this long (keeps fixed steps bounded).
    static inline float maximumDeltaTime = 1.0f / 3.0f;
    /// Multiplies the passage of game time; 0 pauses it. Game-writable.
    static inline float timeScale = 1;
    /// Seconds since start, unscaled; headless runs advance it by the frame time.
    static inline double realtimeSinceStartup = 0;
    static inline int64_t frameCount = 0;
    static inline bool inFixedTimeStep = false;

    /// Back to the start-up values (tests and the runner).
    static void Reset();
};

}  // namespace engine
