#pragma once

#include <vector>

#include "engine/scene/Behaviour.h"

class Combat;
class Health;

/// A burning zone around a fire: once a second, every player or "Zombie" creature
/// standing in its trigger takes a fire blow from the zone's own fighter, which may
/// set it burning.
class HealthZoneEffect : public engine::Behaviour {
public:
    /// The zone's fighter: its attributes roll the damage; it is the attacker.
    engine::Ref<Combat> combat;
    /// The tick is scheduled.
    bool repeatingIsStarted = false;
    /// Who stands inside, in order of entry.
    std::vector<engine::Ref<Health>> entitysInsideZone;

    /// One second's blows, one to everybody inside in order of entry.
    void HealthZoneTick();

protected:
    void Start() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    /// The health of the tagged object the collider belongs to; null for anything else.
    static Health* TargetOf(engine::Collider* other);
    void StopTick();
};
