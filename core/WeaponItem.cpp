#include "core/WeaponItem.h"

#include "core/Extensions.h"
#include "engine/base/Time.h"
#include "engine/math/FloatText.h"
#include "engine/scene/Reflect.h"
#include "player/PlayerEquipment.h"

using namespace engine;

ROLVEX_REFLECT(WeaponItem, EquipmentItem, attackRange, damage, upperBodyAnimationParameter);
ROLVEX_REFLECT(MeleeWeaponItem, WeaponItem, sphereCastRadius, stuns, sickens, confuses, bleeds,
               burns, changesTerrain, statusChance, timeToWait, wepType, layers,
               changeTerrainEffect);
ROLVEX_REFLECT(RangedWeaponItem, WeaponItem, requiredAmmo, zoom, user, recoilHorizontal,
               recoilVertical, projectile);

std::string WeaponItem::ToolTip() const {
    std::string tip = EquipmentItem::ToolTip();
    ReplaceAll(tip, "{ATTACKRANGE}", FloatToText(attackRange));
    ReplaceAll(tip, "{DAMAGE}", std::to_string(damage));
    return tip;
}

Usability MeleeWeaponItem::CanUse(PlayerEquipment& equipment, int /*equipmentIndex*/,
                                  const Vector3& /*lookAt*/) {
    return equipment.usageEndTime > Time::time ? Usability::Cooldown : Usability::Usable;
}

std::string RangedWeaponItem::ToolTip() const {
    std::string tip = WeaponItem::ToolTip();
    ReplaceAll(tip, "{REQUIREDAMMO}",
               !requiredAmmo.empty() && requiredAmmo.front() ? requiredAmmo.front()->name()
                                                             : std::string());
    return tip;
}
