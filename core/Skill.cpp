/*
 * Joins a character's stored skill and buff state to the shared definitions. The structs keep a
 * name, a level and absolute end times; the other values are fetched through data() on each call,
 * so a changed definition shows at once and an unknown name throws from nearly any getter. Time
 * left is worked out from the end times, so nothing has to count down per frame.
 */
#include "core/Skill.h"

#include <algorithm>

#include "core/BuffSkill.h"
#include "core/ScriptableSkill.h"
#include "engine/base/Time.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(Skill, void, name, level, castTimeEnd, cooldownEnd);
ROLVEX_REFLECT(Buff, void, name, level, buffTimeEnd);

namespace {
// The clamp gives exactly 0 once the end has passed, which IsReady and Skills::CleanupBuffs rely
// on when they compare with == 0. An end of 12.5 leaves 2.5 at time 10 and 0 at time 13.
float Remaining(float end) {
    return std::max(end - Time::time, 0.0f);
}
}  // namespace

Skill::Skill(const ScriptableSkill& data)
    : name(data.name()),
      level(data.learnDefault ? 1 : 0),
      castTimeEnd(Time::time),
      cooldownEnd(Time::time) {}

ScriptableSkill& Skill::data() const {
    return ScriptableSkill::Get(name);
}
float Skill::castTime() const {
    return data().castTime.Get(level);
}
float Skill::cooldown() const {
    return data().cooldown.Get(level);
}
float Skill::castRange() const {
    return data().castRange.Get(level);
}
int Skill::manaCosts() const {
    return data().manaCosts.Get(level);
}
Sprite* Skill::image() const {
    return data().image.get();
}
bool Skill::learnDefault() const {
    return data().learnDefault;
}
bool Skill::showCastBar() const {
    return data().showCastBar;
}
ScriptableSkill* Skill::predecessor() const {
    return data().predecessor.get();
}
int Skill::predecessorLevel() const {
    return data().predecessorLevel;
}
bool Skill::requiresWeapon() const {
    return data().requiresWeapon;
}
int Skill::maxLevel() const {
    return data().maxLevel;
}
// At level 0 this is the requirement for learning the skill, at level 3 the one for reaching level
// 4. The maximum level isn't checked here; ToolTip does that before it asks.
int Skill::upgradeRequiredLevel() const {
    return data().requiredLevel.Get(level + 1);
}
int64_t Skill::upgradeRequiredSkillExperience() const {
    return data().requiredSkillExperience.Get(level + 1);
}

float Skill::CastTimeRemaining() const {
    return Remaining(castTimeEnd);
}
float Skill::CooldownRemaining() const {
    return Remaining(cooldownEnd);
}
bool Skill::CanCast(Skills* caster) const {
    // The definition is asked only once cast time and cooldown have both run out.
    return IsReady() && data().CanCast(caster, level);
}
bool Skill::Apply(Skills* caster, const Vector3& lookAt) const {
    return data().Apply(caster, level, lookAt);
}

std::string Skill::ToolTip(bool showRequirements) const {
    // An unlearned skill is described with its level 1 values.
    std::string tip = data().ToolTip(std::max(level, 1), showRequirements);
    // With a maximum of 5, levels 1 to 4 show the upgrade part; level 0 and level 5 don't.
    if (1 <= level && level < maxLevel()) {
        tip +=
            "\n<i>Upgrade:</i>\n<i>  Required Level: " + std::to_string(upgradeRequiredLevel()) +
            "</i>\n<i>  Required Skill Exp.: " + std::to_string(upgradeRequiredSkillExperience()) +
            "</i>\n";
    }
    return tip;
}

// The end is fixed at creation: a buff time of 30 started at time 100 ends at 130, even if the
// definition changes later.
Buff::Buff(const BuffSkill& data, int level_)
    : name(data.name()), level(level_), buffTimeEnd(Time::time + data.buffTime.Get(level_)) {}

BuffSkill& Buff::data() const {
    ScriptableSkill& skill = ScriptableSkill::Get(name);
    // Buff skills share one registry with the other skills, so a found name may still be the wrong
    // kind. The pointer cast yields null then, which becomes the same error type as a missing
    // name.
    auto* buff = dynamic_cast<BuffSkill*>(&skill);
    if (!buff) throw KeyNotFoundError("The ScriptableSkill " + name + " is no buff skill.");
    return *buff;
}
Sprite* Buff::image() const {
    return data().image.get();
}
float Buff::buffTime() const {
    return data().buffTime.Get(level);
}
int Buff::maxLevel() const {
    return data().maxLevel;
}
// The bonus getters read the value at the buff's own level. Skills::Sums doesn't go through them
// but reads the same fields from data().
int Buff::bonusHealthMax() const {
    return data().bonusHealthMax.Get(level);
}
int Buff::bonusManaMax() const {
    return data().bonusManaMax.Get(level);
}
int Buff::bonusDamage() const {
    return data().bonusDamage.Get(level);
}
int Buff::bonusDefense() const {
    return data().bonusDefense.Get(level);
}
int Buff::bonusMagicDamage() const {
    return data().bonusMagicDamage.Get(level);
}
int Buff::bonusStamina() const {
    return data().bonusStamina.Get(level);
}
float Buff::bonusBlockChance() const {
    return data().bonusBlockChance.Get(level);
}
float Buff::bonusCriticalChance() const {
    return data().bonusCriticalChance.Get(level);
}
float Buff::bonusHealthPercentPerSecond() const {
    return data().bonusHealthPercentPerSecond.Get(level);
}
float Buff::bonusDexterityPercentPerSecond() const {
    return data().bonusDexterityPercentPerSecond.Get(level);
}
float Buff::bonusManaPercentPerSecond() const {
    return data().bonusManaPercentPerSecond.Get(level);
}
float Buff::bonusSpeed() const {
    return data().bonusSpeed.Get(level);
}

float Buff::BuffTimeRemaining() const {
    return Remaining(buffTimeEnd);
}
std::string Buff::ToolTip() const {
    // Requirements are left out, since the buff is already running.
    return data().ToolTip(level, false);
}
