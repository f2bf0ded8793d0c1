#pragma once

#include "engine/scene/Behaviour.h"

class Health;
class Monster;

/// A creature's trigger volume that offers the player, once it has stayed inside, to
/// the creature as a target.
class AggroArea : public engine::Behaviour {
public:
    engine::Ref<Monster> owner;
    /// The player's health, cached once it has been inside; reads as none once the
    /// player is gone.
    engine::Ref<Health> hp;

protected:
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
};
