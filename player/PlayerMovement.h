#pragma once

#include <cstdint>

#include "engine/scene/MonoBehaviour.h"

class Health;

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

/// Turns touch input into the player's locomotion, one state at a time.
class PlayerMovement : public engine::MonoBehaviour {
public:
    /// The player turns to face `target` every step.
    bool targetFollow = false;
    MoveState state = MoveState::IDLE;
    /// The enemy shown in the heads-up display's health panel.
    engine::Ref<engine::Transform> target;
    engine::Ref<Health> targetH;
};
