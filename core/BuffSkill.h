#pragma once

#include <string>
#include <vector>

#include "core/BonusSkill.h"

class PlayerInventory;

/// A bonus skill whose bonuses last a while as a buff.
class BuffSkill : public BonusSkill {
public:
    /// Seconds.
    LevelBasedFloat buffTime{60, 0};
    /// Shown on whoever gets the buff.
    engine::Ref<engine::GameObject> effect;

    std::string ToolTip(int level, bool showRequirements = false) const override;
    /// A copy of `effect` at `spawnTarget`'s position, unrotated, as its child.
    void SpawnEffect(Skills* caster, engine::Transform* spawnTarget) const;
};

/// Buffs the caster, paid for with reagents from the bag.
class SelfBuffSkill : public BuffSkill {
public:
    /// Item names; one unit of each is used per cast.
    std::vector<std::string> reagents;
    /// The local player's bag, found on first use.
    engine::Ref<PlayerInventory> playerInventory;

    /// Refused (false) when the reagents are missing; a dead caster spends them and
    /// gets nothing.
    bool Apply(Skills* caster, int skillLevel, const engine::Vector3& lookAt) override;
    bool checkReagents();
};
