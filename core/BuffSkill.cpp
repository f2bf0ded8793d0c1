/*
 * Grants a skill's bonuses to its caster as a timed buff: reagents are taken first, then the
 * caster's health is checked, and only then is the buff added and the effect spawned.
 */
#include "core/BuffSkill.h"

#include "core/Extensions.h"
#include "core/Health.h"
#include "core/Reagents.h"
#include "core/Skill.h"
#include "core/Skills.h"
#include "core/Utils.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Reflect.h"
#include "player/PlayerInventory.h"

using namespace engine;

ROLVEX_REFLECT(BuffSkill, BonusSkill, buffTime, effect);
ROLVEX_REFLECT(SelfBuffSkill, BuffSkill, reagents);

std::string BuffSkill::ToolTip(int level, bool showRequirements) const {
    std::string tip = BonusSkill::ToolTip(level, showRequirements);
    ReplaceAll(tip, "{BUFFTIME}", RolvexUtils::Utils::PrettySeconds(buffTime.Get(level)));
    return tip;
}

void BuffSkill::SpawnEffect(Skills* /*caster*/, Transform* spawnTarget) const {
    if (!effect || !spawnTarget) return;
    GameObject* copy =
        Object::Instantiate(effect.get(), spawnTarget->position(), Quaternion::identity);
    // As a child, the effect follows the target when it moves.
    copy->transform()->SetParent(spawnTarget);
}

bool SelfBuffSkill::checkReagents() {
    return Reagents::Take(reagents, playerInventory);
}

bool SelfBuffSkill::Apply(Skills* caster, int skillLevel, const Vector3& /*lookAt*/) {
    if (!checkReagents()) return false;
    // The reagents are gone by now, so the cast counts as carried out; false is kept for a cast
    // refused before anything was spent.
    if (!caster->health || caster->health->current() <= 0) return true;
    caster->AddOrRefreshBuff(Buff(*this, skillLevel));
    SpawnEffect(caster, caster->transform());
    return true;
}
