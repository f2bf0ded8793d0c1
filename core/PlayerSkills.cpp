/*
 * Spends skill experience on raising skill levels and answers which skills are known. Each level
 * gained adds one point through OnLevelUp, and Upgrade takes points off again once CanUpgrade
 * agrees. Both learned queries read the inherited skills list, which Upgrade changes in place.
 */
#include "core/PlayerSkills.h"

#include "core/Health.h"
#include "core/Level.h"
#include "core/ScriptableSkill.h"
#include "core/chatBox.h"
#include "engine/scene/PersistentEventTraits.h"
#include "engine/scene/Reflect.h"
#include "player/PlayerLook.h"

using namespace engine;

ROLVEX_REFLECT(PlayerSkills, Skills, level, look, skillExperience);
ROLVEX_REFLECT(SkillExperienceReward, Behaviour, amount);

bool PlayerSkills::HasLearned(const std::string& skillName) const {
    // An entry at level 0 is listed but does not count as learned.
    return HasLearnedWithLevel(skillName, 1);
}

bool PlayerSkills::HasLearnedWithLevel(const std::string& skillName, int skillLevel) const {
    for (const Skill& skill : skills) {
        if (skill.name == skillName && skill.level >= skillLevel) return true;
    }
    return false;
}

bool PlayerSkills::CanUpgrade(const Skill& skill) const {
    if (skill.level >= skill.maxLevel()) return false;
    if (!level || level->current < skill.upgradeRequiredLevel()) return false;
    if (skillExperience < skill.upgradeRequiredSkillExperience()) return false;
    const ScriptableSkill* predecessor = skill.predecessor();
    // A skill without a predecessor passes here; one asking for its predecessor at level 3 is
    // refused while that stands at 2.
    return !predecessor || HasLearnedWithLevel(predecessor->name(), skill.predecessorLevel());
}

void PlayerSkills::Upgrade(int skillIndex) {
    if (skillIndex < 0 || skillIndex >= static_cast<int>(skills.size())) return;
    if (!health || health->current() <= 0) return;
    Skill& skill = skills[static_cast<size_t>(skillIndex)];
    if (!CanUpgrade(skill)) return;
    // The cost is read before the level rises, so the amount paid is the one CanUpgrade compared
    // and the balance cannot drop below zero.
    skillExperience -= skill.upgradeRequiredSkillExperience();
    ++skill.level;
}

void PlayerSkills::OnLevelUp() {
    if (PlayerLook::player) chatBox::fm("Level Up", Color::white, PlayerLook::player->transform());
    ++skillExperience;
}

Vector3 PlayerSkills::GetLookAt() {
    return look ? look->lookPositionRaycasted() : transform()->position();
}

void PlayerSkills::DeclareMessages(MessageTable& t) const {
    t.On("OnLevelUp", &PlayerSkills::OnLevelUp);
}
