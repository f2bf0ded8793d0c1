#pragma once

#include <string>
#include <vector>

#include "core/BonusInterfaces.h"
#include "core/Skill.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/PersistentEvent.h"

class Health;
class Mana;
class Endurance;
class ScriptableSkill;
class BonusSkill;
class Energy;
struct LevelBasedFloat;

/// Listeners take the skill being cast.
using SkillEvent = engine::PersistentEvent<Skill>;

/// A character's skills, casting and buffs. One skill casts at a time: StartCast,
/// then at the end of its cast time the skill acts at GetLookAt, the caster pays its
/// mana and the cooldown starts; a blow during the cast makes it fizzle. Learned
/// passive skills and running buffs add their bonuses.
class Skills : public engine::Behaviour,
               public IHealthBonus,
               public IEnduranceBonus,
               public IManaBonus,
               public ICombatBonus {
public:
    engine::Ref<Health> health;
    engine::Ref<Mana> mana;
    /// Base of the endurance recovery bonus.
    engine::Ref<Endurance> stamina;
    /// One Skill each for a new character.
    std::vector<engine::Ref<ScriptableSkill>> defaultSkills;
    /// Known skills, in definition order.
    std::vector<Skill> skills;
    std::vector<Buff> buffs;
    /// Where projectiles leave the caster.
    engine::Ref<engine::Transform> effectMount;
    SkillEvent onSkillCastStarted;
    SkillEvent onSkillCastFinished;
    /// Index of the skill being cast; -1 for none.
    int current = -1;
    /// Set while a blow on this character is being dealt; a cast in progress fizzles.
    bool attacked = false;

    /// Seconds a finished cast adds to the skill's own cooldown (a fizzle adds none).
    static constexpr float kCooldownGrace = 1.0f;

    void StartCast(int skillIndex);
    /// The cast completes: the skill acts, then mana and cooldown are paid unless it
    /// refused. Nothing while the caster is dead.
    void FinishCast(int skillIndex);
    /// The cast fizzles: mana and the plain cooldown are paid, nothing acts.
    void FinishCast2(int skillIndex);
    /// False once the cooldown has passed; else says "<name> not ready" above the
    /// player and answers true.
    bool OnCoolDown(int skillIndex) const;
    /// First skill of that name whatever its level, or -1.
    int GetSkillIndexByName(const std::string& skillName) const;
    int GetBuffIndexByName(const std::string& buffName) const;
    /// Replaces the buff of the same name in its place, else appends it.
    void AddOrRefreshBuff(const Buff& buff);
    /// Removes every buff whose time has run out.
    void CleanupBuffs();

    int GetHealthBonus(int baseHealth) override;
    /// Whole hit points per tick: the per-second fractions times maximum health.
    int GetHealthRecoveryBonus() override;
    int GetDexterityBonus(int baseEndurance) override;
    int GetManaBonus(int baseMana) override;
    int GetManaRecoveryBonus() override;
    int GetDamageBonus() override;
    int GetDefenseBonus() override;
    int GetMagicDamageBonus() override;
    /// Where the caster's skills act.
    virtual engine::Vector3 GetLookAt() = 0;

protected:
    void Update() override;

private:
    bool Alive() const;
    bool ValidSkill(int index) const {
        return index >= 0 && index < static_cast<int>(skills.size());
    }
    /// Mana and cooldown of a cast that ended; `grace` extra seconds of cooldown.
    void Pay(Skill& skill, float grace);
    /// One bonus summed over the learned passive skills and over the buffs, apart.
    template <class LevelBasedValue>
    auto Sums(LevelBasedValue BonusSkill::*bonus) const;
    template <class LevelBasedValue>
    auto Sum(LevelBasedValue BonusSkill::*bonus) const;
    /// nearest(passives × max) + nearest(buffs × max) of a per-second fraction.
    int RecoveryBonus(LevelBasedFloat BonusSkill::*bonus, const Energy* of) const;
};
