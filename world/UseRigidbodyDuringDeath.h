#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"

namespace engine {
class Rigidbody;
}

/// Lets a body fall as a physics object at death, pushed forward, holds it still
/// again when the death time is over, and puts it back where it was made at respawn.
class UseRigidbodyDuringDeath : public engine::Behaviour {
public:
    engine::Ref<engine::Rigidbody> rigidBody;
    /// The push along the object's forward direction at death.
    float applyForce = 1000;
    bool resetPositionWhenRespawning = true;
    /// The pose when the object was made.
    engine::Vector3 startPosition;
    engine::Quaternion startRotation;

    void OnDeath();
    void OnDeathTimeElapsed();
    void OnRespawn();
    void StartFall();
    void StopFall();

protected:
    void Awake() override;
    void DeclareMessages(engine::MessageTable& t) const override;
};
