#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/PersistentEvent.h"

namespace engine {
class Camera;
}
class Health;
class WhichLut;

/// The player's death and return: the dead colour grading at death, and a dead
/// player who walks into a "Respawn" trigger comes back with half of every energy.
class PlayerRespawning : public engine::Behaviour {
public:
    engine::Ref<Health> health;
    /// The respawn effect, made where the player comes back.
    engine::Ref<engine::GameObject> rP;
    /// Raised when a dead player touches a respawn trigger; wired to OnRespawn.
    engine::PersistentEvent<> onRespawn;
    /// The main camera when unset at start; carries the WhichLut.
    engine::Ref<engine::Camera> cam;
    /// Looked up on `cam` on first use.
    engine::Ref<WhichLut> wL;

    /// Layer the living player is on.
    static constexpr int kAliveLayer = 8;

    /// Wired to the health's empty event.
    void OnDeath();
    void OnRespawn();

protected:
    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    WhichLut* Lut();
};
