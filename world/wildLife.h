#pragma once

#include "engine/scene/Behaviour.h"

namespace engine {
class Animator;
class NavMeshAgent;
}  // namespace engine

/// A passive animal: runs away from the player who comes too close, and plays its
/// hit and death animations.
class wildLife : public engine::Behaviour {
public:
    /// Taken from the object at start.
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::Animator> ani;
    engine::Ref<engine::GameObject> player;
    /// Metres: nearer than this, the animal flees.
    float EnemyDistance = 4;

    /// Received-damage handler.
    void getHit();
    /// Death handler.
    void die();

protected:
    void Start() override;
    void Update() override;
    void DeclareMessages(engine::MessageTable& t) const override;
};
