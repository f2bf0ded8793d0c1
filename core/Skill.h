#pragma once

#include <cstdint>
#include <string>

#include "engine/math/Vector3.h"
#include "engine/scene/Object.h"

namespace engine {
class Sprite;
}
class ScriptableSkill;
class BuffSkill;
class Skills;

/// A skill a character knows: the definition's name and the casting state. Every
/// derived value looks the definition up by name and raises KeyNotFoundError when the
/// registry doesn't hold it.
struct Skill {
    std::string name;
    /// 0: not learned.
    int level = 0;
    /// Game seconds.
    float castTimeEnd = 0;
    float cooldownEnd = 0;

    Skill() = default;
    /// Level 1 when the definition is learned by default, else 0; both times now.
    explicit Skill(const ScriptableSkill& data);

    ScriptableSkill& data() const;
    float castTime() const;
    float cooldown() const;
    float castRange() const;
    int manaCosts() const;
    engine::Sprite* image() const;
    bool learnDefault() const;
    bool showCastBar() const;
    ScriptableSkill* predecessor() const;
    int predecessorLevel() const;
    bool requiresWeapon() const;
    int maxLevel() const;
    /// The definition's requirements at level + 1.
    int upgradeRequiredLevel() const;
    int64_t upgradeRequiredSkillExperience() const;

    /// Seconds left; 0 once passed.
    float CastTimeRemaining() const;
    float CooldownRemaining() const;
    bool IsReady() const { return CastTimeRemaining() == 0 && CooldownRemaining() == 0; }
    bool IsCasting() const { return CastTimeRemaining() > 0; }
    bool CanCast(Skills* caster) const;
    /// False when the definition refused the cast.
    bool Apply(Skills* caster, const engine::Vector3& lookAt) const;
    std::string ToolTip(bool showRequirements = false) const;
};

/// A running buff: the buff skill's name, its level and when it ends.
struct Buff {
    std::string name;
    int level = 0;
    /// Game seconds.
    float buffTimeEnd = 0;

    Buff() = default;
    /// Ends at now + the skill's buff time at `level`.
    Buff(const BuffSkill& data, int level);

    /// The buff skill; raises KeyNotFoundError when the name isn't registered or names
    /// a skill that is no buff.
    BuffSkill& data() const;
    engine::Sprite* image() const;
    float buffTime() const;
    int maxLevel() const;
    int bonusHealthMax() const;
    int bonusManaMax() const;
    int bonusDamage() const;
    int bonusDefense() const;
    int bonusMagicDamage() const;
    int bonusStamina() const;
    float bonusBlockChance() const;
    float bonusCriticalChance() const;
    float bonusHealthPercentPerSecond() const;
    float bonusDexterityPercentPerSecond() const;
    float bonusManaPercentPerSecond() const;
    float bonusSpeed() const;

    /// Seconds left; 0 once passed.
    float BuffTimeRemaining() const;
    std::string ToolTip() const;
};
