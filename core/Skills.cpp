/*
 * Runs a character's casts and adds up the bonuses of its passive skills and buffs. StartCast
 * records the index and end time; Update then watches them and ends the cast through FinishCast,
 * or through FinishCast2 after a blow. Both work on a copy of the skill and write it back, which
 * is how the new cooldown reaches the list. Bonuses are summed afresh on each request, so a change
 * to skills or buffs needs no further notice.
 */
#include "core/Skills.h"

#include "core/BonusSkill.h"
#include "core/BuffSkill.h"
#include "core/Endurance.h"
#include "core/Health.h"
#include "core/Mana.h"
#include "core/ScriptableSkill.h"
#include "core/chatBox.h"
#include "engine/base/Time.h"
#include "engine/math/Math.h"
#include "engine/scene/PersistentEventTraits.h"
#include "engine/scene/Reflect.h"
#include "player/PlayerLook.h"

using namespace engine;

ROLVEX_REFLECT(Skills, Behaviour, health, mana, stamina, defaultSkills, skills, buffs, effectMount,
               onSkillCastStarted, onSkillCastFinished, current, attacked);

// A character without a health component counts as dead.
bool Skills::Alive() const {
    return health && health->current() > 0;
}

// Checks neither mana nor cooldown, so callers test those first. A second call during a cast
// replaces the first one, which then never finishes or costs anything.
void Skills::StartCast(int skillIndex) {
    if (!ValidSkill(skillIndex)) return;
    current = skillIndex;
    Skill& skill = skills[static_cast<size_t>(skillIndex)];
    // Set before the callbacks below, so that they see the skill as casting.
    skill.castTimeEnd = Time::time + skill.castTime();
    skill.data().OnCastStarted(this);
    onSkillCastStarted.Invoke(skill);
}

// Changes only the skill passed in; the caller has to store it back. With a cooldown of 5 at time
// 100, a completed cast (grace 1) is ready at 106, a fizzled one at 105.
void Skills::Pay(Skill& skill, float grace) {
    if (mana) mana->SetCurrent(mana->current() - skill.manaCosts());
    skill.cooldownEnd = Time::time + skill.cooldown() + grace;
}

void Skills::FinishCast(int skillIndex) {
    if (!Alive() || !ValidSkill(skillIndex)) return;
    // A copy: the skill may change the list while it acts.
    Skill skill = skills[static_cast<size_t>(skillIndex)];
    const bool acted = skill.Apply(this, GetLookAt());
    // Runs even when the skill refused to act, as does the event. Both come before payment, so
    // listeners still see the old cooldown.
    skill.data().OnCastFinished(this);
    onSkillCastFinished.Invoke(skill);
    if (acted) Pay(skill, kCooldownGrace);
    // Checked again because the list may have become shorter while the skill acted.
    if (ValidSkill(skillIndex)) skills[static_cast<size_t>(skillIndex)] = skill;
}

void Skills::FinishCast2(int skillIndex) {
    if (!Alive() || !ValidSkill(skillIndex)) return;
    Skill skill = skills[static_cast<size_t>(skillIndex)];
    // Apply is left out on purpose: the skill has no effect, yet its cost is still due.
    skill.data().OnCastFinished(this);
    onSkillCastFinished.Invoke(skill);
    Pay(skill, 0);
    skills[static_cast<size_t>(skillIndex)] = skill;
    if (PlayerLook::player)
        chatBox::fm("spell fizzled", Color::red, PlayerLook::player->transform());
}

void Skills::Update() {
    if (ValidSkill(current)) {
        const float left = skills[static_cast<size_t>(current)].castTimeEnd - Time::time;
        // A skill with no cast time also ends here, in the next Update rather than in StartCast.
        if (left <= 0) {
            FinishCast(current);
            // Cleared even if FinishCast did nothing, as for a dead caster; otherwise the cast
            // would be finished again next frame.
            current = -1;
        } else if (left > 0.1f && attacked) {
            attacked = false;
            FinishCast2(current);
            current = -1;
        }
    } else {
        current = -1;
    }
    CleanupBuffs();
}

// Not a silent query: a running cooldown puts text above the player on each call. An unknown index
// answers false without a message.
bool Skills::OnCoolDown(int skillIndex) const {
    if (!ValidSkill(skillIndex)) return false;
    const Skill& skill = skills[static_cast<size_t>(skillIndex)];
    if (skill.cooldownEnd < Time::time) return false;
    if (PlayerLook::player)
        chatBox::fm(skill.name + " not ready", Color::red, PlayerLook::player->transform());
    return true;
}

int Skills::GetSkillIndexByName(const std::string& skillName) const {
    for (size_t i = 0; i < skills.size(); ++i) {
        if (skills[i].name == skillName) return static_cast<int>(i);
    }
    return -1;
}

int Skills::GetBuffIndexByName(const std::string& buffName) const {
    for (size_t i = 0; i < buffs.size(); ++i) {
        if (buffs[i].name == buffName) return static_cast<int>(i);
    }
    return -1;
}

// Buffs of one name don't stack; the new level and end time replace the old. This keeps names
// unique, and Sums would count a duplicate twice.
void Skills::AddOrRefreshBuff(const Buff& buff) {
    const int index = GetBuffIndexByName(buff.name);
    if (index >= 0)
        buffs[static_cast<size_t>(index)] = buff;
    else
        buffs.push_back(buff);
}

void Skills::CleanupBuffs() {
    std::erase_if(buffs, [](const Buff& b) { return b.BuffTimeRemaining() == 0; });
}

// ---- bonuses ------------------------------------------------------------------------

template <class LevelBasedValue>
auto Skills::Sums(LevelBasedValue BonusSkill::*bonus) const {
    using V = decltype((std::declval<BonusSkill&>().*bonus).Get(1));
    V fromPassives{};
    for (const Skill& skill : skills) {
        if (skill.level <= 0) continue;
        // Skills that aren't passive are passed over; a name missing from the registry throws.
        if (auto* p = dynamic_cast<PassiveSkill*>(&skill.data()))
            fromPassives += (p->*bonus).Get(skill.level);
    }
    // Time left isn't tested, so an expired buff counts until CleanupBuffs removes it.
    V fromBuffs{};
    for (const Buff& buff : buffs)
        fromBuffs += (buff.data().*bonus).Get(buff.level);
    return std::pair<V, V>{fromPassives, fromBuffs};
}

template <class LevelBasedValue>
auto Skills::Sum(LevelBasedValue BonusSkill::*bonus) const {
    const auto [passives, fromBuffs] = Sums(bonus);
    return passives + fromBuffs;
}

// The two parts are rounded separately: 0.004 from passives and 0.004 from buffs at a maximum of
// 100 give 0 + 0, where a joint 0.8 would round to 1. Without an energy component the bonus is 0.
int Skills::RecoveryBonus(LevelBasedFloat BonusSkill::*bonus, const Energy* of) const {
    const auto [passives, fromBuffs] = Sums(bonus);
    const float max = of ? static_cast<float>(of->max()) : 0;
    return Math::RoundToInt(passives * max) + Math::RoundToInt(fromBuffs * max);
}

// Bonuses are flat amounts, so the base value passed in plays no part here or in the next two
// methods.
int Skills::GetHealthBonus(int /*baseHealth*/) {
    return Sum(&BonusSkill::bonusHealthMax);
}
int Skills::GetManaBonus(int /*baseMana*/) {
    return Sum(&BonusSkill::bonusManaMax);
}
int Skills::GetDexterityBonus(int /*baseEndurance*/) {
    return Sum(&BonusSkill::bonusStamina);
}
int Skills::GetDamageBonus() {
    return Sum(&BonusSkill::bonusDamage);
}
int Skills::GetDefenseBonus() {
    return Sum(&BonusSkill::bonusDefense);
}
int Skills::GetMagicDamageBonus() {
    return Sum(&BonusSkill::bonusMagicDamage);
}
int Skills::GetHealthRecoveryBonus() {
    return RecoveryBonus(&BonusSkill::bonusHealthPercentPerSecond, health.get());
}
int Skills::GetManaRecoveryBonus() {
    return RecoveryBonus(&BonusSkill::bonusManaPercentPerSecond, mana.get());
}
