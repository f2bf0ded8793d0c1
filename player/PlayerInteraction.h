#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"

class Health;
class Interactable;
class PlayerLook;

/// Finds what the player looks at within `range` and uses it on a double tap.
class PlayerInteraction : public engine::Behaviour {
public:
    /// No interaction while it is 0 or less.
    engine::Ref<Health> health;
    engine::Ref<PlayerLook> look;
    /// Metres.
    float range = 3;
    /// The behaviour the look ray finds this frame (one that is an Interactable).
    engine::Ref<engine::Behaviour> current;
    /// Taps counted towards a double tap.
    float clicked = 0;
    /// Game time of the first counted tap.
    float clicktime = 0;
    /// Seconds within which the second tap must follow the first.
    float clickdelay = 0.5f;

    /// The Interactable hit by a ray from the head along `direction`, or null. The
    /// player's own objects and layer 2 are left out.
    Interactable* RaycastFindInteractable(const engine::Vector3& direction);
    /// Casts again towards `lookAt` and interacts with what it finds.
    void Interact(const engine::Vector3& lookAt);
    /// This frame's primary press completes a double tap.
    bool DoubleClick();

protected:
    void Update() override;

private:
    bool Dead() const;
    /// The ray's start: the look's head pivot, or the object itself without one.
    engine::Vector3 Head() const;
    engine::Behaviour* FindAlong(const engine::Vector3& direction);
};
