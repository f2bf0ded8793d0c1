#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Coroutine.h"

namespace engine {
class AudioClip;
}

/// Rains meteors around the spell's position: each falls from high above onto a
/// random point within `radius`, deals the player's rolled damage plus `damage` to
/// whatever living thing it touches, and bursts on impact.
class MeteorSwarmScript : public engine::Behaviour {
public:
    /// Set by the spell that placed the swarm.
    int damage = 0;
    /// Carries a Projectile; its name holds "Meteor" so contact does not end it.
    engine::Ref<engine::GameObject> meteor;
    engine::Ref<engine::GameObject> explosion;
    engine::Ref<engine::GameObject> shrapnel;
    engine::Ref<engine::AudioClip> impactSound;
    int count = 8;
    /// Seconds between two meteors.
    float interval = 0.25f;
    /// Metres around the swarm's position where meteors land.
    float radius = 4;
    /// Metres above the landing point where meteors start.
    float height = 30;
    /// Seconds a meteor takes to fall.
    float fallTime = 1;

protected:
    void Start() override;

private:
    engine::Coroutine Rain();
    engine::Coroutine Fall(engine::Ref<engine::GameObject> rock, engine::Vector3 target);
};
