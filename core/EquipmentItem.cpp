#include "core/EquipmentItem.h"

#include "core/Extensions.h"
#include "engine/render/Texture.h"
#include "engine/scene/Reflection.h"

using namespace engine;

// The two caches are run-time state, not data.
ROLVEX_REFLECT(EquipmentItem, UsableItem, modelPrefab, modelPrefab2, category, healthBonus,
               manaBonus, damageBonus, magicdamageBonus, defenseBonus, dexterityBonus, itemTexture);
ROLVEX_REFLECT(AmmoItem, EquipmentItem);

std::string EquipmentItem::ToolTip() const {
    std::string tip = UsableItem::ToolTip();
    ReplaceAll(tip, "{CATEGORY}", category);
    ReplaceAll(tip, "{HEALTHBONUS}", std::to_string(healthBonus));
    ReplaceAll(tip, "{MANABONUS}", std::to_string(manaBonus));
    ReplaceAll(tip, "{DAMAGEBONUS}", std::to_string(damageBonus));
    ReplaceAll(tip, "{MAGICDAMAGEBONUS}", std::to_string(magicdamageBonus));
    ReplaceAll(tip, "{DEXBONUS}", std::to_string(dexterityBonus));
    ReplaceAll(tip, "{DEFENSEBONUS}", std::to_string(defenseBonus));
    return tip;
}
