/*
 * Supplies what skills have in common: the test before a cast, the sound and animation at its
 * start, the tooltip text and the lookup by name. The level comes in as an argument because a
 * definition is shared and holds no caster's progress. CanCast only tests; mana is taken
 * elsewhere, once the cast has ended.
 */
#include "core/ScriptableSkill.h"

#include "core/Extensions.h"
#include "core/Health.h"
#include "core/Mana.h"
#include "core/Skills.h"
#include "core/Utils.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/FloatText.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(LevelBasedInt, void, baseValue, bonusPerLevel);
ROLVEX_REFLECT(LevelBasedLong, void, baseValue, bonusPerLevel);
ROLVEX_REFLECT(LevelBasedFloat, void, baseValue, bonusPerLevel);
ROLVEX_REFLECT(ScriptableSkill, DataAsset, toolTip, image, learnDefault, showCastBar, predecessor,
               predecessorLevel, requiresWeapon, requiredLevel, requiredSkillExperience, maxLevel,
               manaCosts, castTime, cooldown, castRange, castSound);

// A caster without a health or mana component can't cast. With a cost of 10 the caster needs at
// least 11 mana.
bool ScriptableSkill::CanCast(Skills* caster, int skillLevel) {
    return caster->health && caster->health->current() >= 1 && caster->mana &&
           caster->mana->current() > manaCosts.Get(skillLevel);
}

void ScriptableSkill::OnCastStarted(Skills* caster) {
    if (castSound) {
        // Sound and animation are independent: a caster without an audio source still gets the
        // trigger below.
        if (auto* source = caster->GetComponent<AudioSource>())
            source->PlayOneShot(castSound.get());
    }
    if (auto* animator = caster->GetComponent<Animator>()) animator->SetTrigger("Caster");
}

// Empty by default. Skills calls it for completed and for fizzled casts, so an override can't take
// it as proof that the skill acted.
void ScriptableSkill::OnCastFinished(Skills* /*caster*/) {}

std::string ScriptableSkill::ToolTip(int level, bool showRequirements) const {
    // Works on a copy, so the placeholders stay in the asset for the next call.
    std::string tip = toolTip;
    ReplaceAll(tip, "{NAME}", name());
    ReplaceAll(tip, "{LEVEL}", std::to_string(level));
    ReplaceAll(tip, "{CASTTIME}", RolvexUtils::Utils::PrettySeconds(castTime.Get(level)));
    ReplaceAll(tip, "{COOLDOWN}", RolvexUtils::Utils::PrettySeconds(cooldown.Get(level)));
    ReplaceAll(tip, "{CASTRANGE}", FloatToText(castRange.Get(level)));
    ReplaceAll(tip, "{MANACOSTS}", std::to_string(manaCosts.Get(level)));
    if (showRequirements) {
        // The requirements are those of level 1, for learning the skill, whatever `level` is;
        // Skill::ToolTip appends those of the next level.
        tip += "\n<b><i>Required Level: " + std::to_string(requiredLevel.Get(1)) +
               "</i></b>\n<b><i>Required Skill Exp.: " +
               std::to_string(requiredSkillExperience.Get(1)) + "</i></b>\n";
        if (predecessor) {
            tip += "<b><i>Required Skill: " + predecessor->name() + " Lv. " +
                   std::to_string(predecessorLevel) + " </i></b>\n";
        }
    }
    return tip;
}

const DefinitionDictionary<ScriptableSkill>& ScriptableSkill::dict() {
    return CachedRegistry<ScriptableSkill>(
        "ScriptableSkill",
        "If you are using subfolders like 'Warrior/NormalAttack' and 'Archer/NormalAttack', "
        "then rename them to 'Warrior/(Warrior)NormalAttack' and "
        "'Archer/(Archer)NormalAttack' instead.",
        [](const auto&) { return true; });
}

ScriptableSkill& ScriptableSkill::Get(const std::string& name) {
    return GetDefinition(dict(), "ScriptableSkill", name);
}
