#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/PersistentEvent.h"

/// Death and return for anything with energies: `deathTime` seconds after a death the
/// object is hidden (renderers and colliders off, its own and its children's), and
/// `respawnTime` seconds later it is shown again with every energy on it full.
class OnDeathRespawn : public engine::Behaviour {
public:
    /// Seconds from death to disappearing.
    float deathTime = 30;
    /// Seconds from disappearing to reappearing.
    float respawnTime = 10;
    engine::PersistentEvent<> onRespawn;
    engine::PersistentEvent<> onDeathTimeElapsed;

    /// Wired to the object's death event.
    void OnDeath();
    void Disappear();
    void Reappear();
    void SetVisibility(bool visible);

protected:
    void DeclareMessages(engine::MessageTable& t) const override;
};
