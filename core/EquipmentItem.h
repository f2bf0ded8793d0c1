#pragma once

#include <string>

#include "core/UsableItem.h"

namespace engine {
class Texture;
}
class PlayerEquipment;
class Inventory;

/// Something worn or held in an equipment slot; its bonuses count while it is.
class EquipmentItem : public UsableItem {
public:
    engine::Ref<engine::GameObject> modelPrefab;
    engine::Ref<engine::GameObject> modelPrefab2;
    /// Matched against the equipment slots' required category (prefix match).
    std::string category;
    int healthBonus = 0;
    int manaBonus = 0;
    int damageBonus = 0;
    int magicdamageBonus = 0;
    int defenseBonus = 0;
    int dexterityBonus = 0;
    engine::Ref<engine::Texture> itemTexture;
    // Found on first use and kept on the definition; handles re-resolve once the
    // player object they came from is gone.
    engine::Ref<PlayerEquipment> equipment;
    engine::Ref<Inventory> playerInventory;

    std::string ToolTip() const override;
};

/// Ammunition worn in an equipment slot and spent by ranged weapons.
class AmmoItem : public EquipmentItem {};
