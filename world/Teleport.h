#pragma once

#include "engine/scene/Behaviour.h"

/// A trigger volume that moves the player to `teleportTarget` at once.
class Teleport : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> teleportTarget;

protected:
    void OnTriggerEnter(engine::Collider* other) override;
};
