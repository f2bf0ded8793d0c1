#pragma once

#include <cstdint>

/// The player's locomotion state. MOUNTED_SLIDING, DEAD and ATTACKING are never
/// entered; they keep their numbers because stored tables name states by value.
enum class MoveState : uint8_t {
    IDLE = 0,
    STUNNED = 1,
    WALKING = 2,
    RUNNING = 3,
    AIRBORNE = 4,
    CLIMBING = 5,
    SWIMMING = 6,
    MOUNTED = 7,
    MOUNTED_AIRBORNE = 8,
    MOUNTED_SLIDING = 9,
    MOUNTED_SWIMMING = 10,
    DEAD = 11,
    ATTACKING = 12,
};
