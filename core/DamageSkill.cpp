/*
 * Extends the base skill tooltip by filling its {DAMAGE} placeholder with the damage value of the
 * requested level.
 */
#include "core/DamageSkill.h"

#include "core/Extensions.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(DamageSkill, ScriptableSkill, damage);

std::string DamageSkill::ToolTip(int level, bool showRequirements) const {
    std::string tip = ScriptableSkill::ToolTip(level, showRequirements);
    ReplaceAll(tip, "{DAMAGE}", std::to_string(damage.Get(level)));
    return tip;
}
