#pragma once

#include "core/LevelBased.h"
#include "core/ScriptableSkill.h"

/// A skill with bonuses to the caster's energies and combat values.
class BonusSkill : public ScriptableSkill {
public:
    LevelBasedInt bonusHealthMax;
    LevelBasedInt bonusManaMax;
    LevelBasedInt bonusDamage;
    LevelBasedInt bonusDefense;
    LevelBasedInt bonusMagicDamage;
    LevelBasedInt bonusStamina;
    // Fractions: 0.25 is 25 %. Block, critical and speed only show in tooltips.
    LevelBasedFloat bonusBlockChance;
    LevelBasedFloat bonusCriticalChance;
    LevelBasedFloat bonusHealthPercentPerSecond;
    LevelBasedFloat bonusDexterityPercentPerSecond;
    LevelBasedFloat bonusManaPercentPerSecond;
    LevelBasedFloat bonusSpeed;

    std::string ToolTip(int level, bool showRequirements = false) const override;
};

/// Its bonuses count for as long as it is learned; casting it does nothing.
class PassiveSkill : public BonusSkill {
public:
    bool Apply(Skills* caster, int skillLevel, const engine::Vector3& lookAt) override;
};
