/*
 * Turns a bonus skill's values at a given level into tooltip text and registers its fields for
 * reflection. The base class supplies the text, and each placeholder in it is then replaced in the
 * same string. A passive skill adds an Apply that does nothing but report success.
 */
#include "core/BonusSkill.h"

#include <fmt/format.h>

#include "core/Extensions.h"
#include "engine/math/Math.h"
#include "engine/scene/Reflect.h"

using namespace engine;

// A new bonus field has to be added to this list to be reflected, and separately to ToolTip to be
// shown.
ROLVEX_REFLECT(BonusSkill, ScriptableSkill, bonusHealthMax, bonusManaMax, bonusDamage, bonusDefense,
               bonusMagicDamage, bonusStamina, bonusBlockChance, bonusCriticalChance,
               bonusHealthPercentPerSecond, bonusDexterityPercentPerSecond,
               bonusManaPercentPerSecond, bonusSpeed);
ROLVEX_REFLECT(PassiveSkill, BonusSkill);

std::string BonusSkill::ToolTip(int level, bool showRequirements) const {
    std::string tip = ScriptableSkill::ToolTip(level, showRequirements);
    const auto whole = [&](const char* key, const LevelBasedInt& v) {
        ReplaceAll(tip, key, std::to_string(v.Get(level)));
    };
    // Fractions become whole percentages: 0.05 is written as 5. The percent sign has to come from
    // the text itself.
    const auto percent = [&](const char* key, const LevelBasedFloat& v) {
        ReplaceAll(tip, key, std::to_string(Math::RoundToInt(v.Get(level) * 100)));
    };
    whole("{BONUSHEALTHMAX}", bonusHealthMax);
    whole("{BONUSMANAMAX}", bonusManaMax);
    whole("{BONUSDAMAGE}", bonusDamage);
    whole("{BONUSDEFENSE}", bonusDefense);
    // This key does not follow the BONUS... pattern of the others, so skill texts must spell it
    // exactly this way.
    whole("{STAMBONUS}", bonusStamina);
    whole("{BONUSMAGICDAMAGE}", bonusMagicDamage);
    percent("{BONUSBLOCKCHANCE}", bonusBlockChance);
    percent("{BONUSCRITICALCHANCE}", bonusCriticalChance);
    percent("{BONUSHEALTHPERCENTPERSECOND}", bonusHealthPercentPerSecond);
    percent("{BONUSDEXTERITYPERCENTPERSECOND}", bonusDexterityPercentPerSecond);
    percent("{BONUSMANAPERCENTPERSECOND}", bonusManaPercentPerSecond);
    // Speed is shown unscaled with two decimals, so 1.5 reads 1.50.
    ReplaceAll(tip, "{BONUSSPEED}", fmt::format("{:.2f}", bonusSpeed.Get(level)));
    return tip;
}

// Returns true whatever the caster, level or direction, and changes nothing.
bool PassiveSkill::Apply(Skills* /*caster*/, int /*skillLevel*/, const Vector3& /*lookAt*/) {
    return true;
}
