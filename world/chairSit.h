#pragma once

#include "engine/math/Quaternion.h"
#include "engine/scene/Behaviour.h"

namespace Kinetrax {
class CharacterKinetrax;
}

namespace engine {
class Animator;
}

/// A chair or a bed: a tap from close by seats the player on it or lays it down.
/// The player gets up by moving (the movement clears both poses).
class chairSit : public engine::Behaviour {
public:
    bool isBed = false;
    bool isOver = false;
    /// The player's controller and animator, found on first use.
    engine::Ref<Kinetrax::CharacterKinetrax> opC;
    engine::Ref<engine::Animator> opA;

    /// Squared metres: the player must be nearer than about 2.83 m.
    static constexpr float kReachSquared = 8;
    /// Where a bed lays the player: raised, and moved along the world z axis.
    static constexpr float kBedRise = 0.7f;
    static constexpr float kBedShift = 0.45f;

    /// What a tap's release does.
    void Tap();
    /// The lying rotation for a bed of this rotation: half a turn about its own up.
    static engine::Quaternion LyingRotation(const engine::Quaternion& bed);

protected:
    void OnMouseEnter() override;
    void OnMouseExit() override;
    void OnMouseUp() override;
};
