#pragma once

#include <cstdint>

#include "core/LevelBased.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Event.h"

class Level;

/// Points toward the next level. Gains level up (one onLevelUp per level); at the
/// top level the points stop at the level's maximum; losses never lower the level.
class Experience : public engine::Behaviour {
public:
    engine::Ref<Level> level;
    float deathLossPercent = 0.05f;
    int64_t _current = 0;
    LevelBasedLong _max{10, 10};
    engine::Event<> onLevelUp;

    int64_t current() const { return _current; }
    void SetCurrent(int64_t value);
    /// Points needed at the current level.
    int64_t max() const;
    /// current / max, 0 when either is 0.
    float Percent() const;

    /// nearest((clamp(victimLevel − attackerLevel, −10, 10) × 0.1 + 1) × reward).
    static int64_t BalanceReward(int64_t reward, int attackerLevel, int victimLevel);

    /// A creature the player killed pays its balanced experience reward.
    void OnKilledEnemy(engine::GameObject* victim);
    /// Death costs deathLossPercent of the level's maximum.
    void OnDeath();

protected:
    void DeclareMessages(engine::MessageTable& t) const override;
};

/// The base experience a creature's death is worth.
class ExperienceReward : public engine::Behaviour {
public:
    int64_t amount = 0;
};
