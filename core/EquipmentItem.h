#pragma once

#include <string>
#include <vector>

#include "core/UsableItem.h"

namespace engine {
class Texture;
}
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

    /// Never when no equipment slot takes the item; worn items have no cooldown here.
    Usability CanUse(PlayerInventory& inventory, int inventoryIndex) override;
    /// Never: worn items are not used from the equipment (weapons are).
    Usability CanUse(PlayerEquipment& equipment, int equipmentIndex,
                     const engine::Vector3& lookAt) override;
    /// Equips the bag slot's item: tops up a matching stack, or pushes conflicting held
    /// items back into the bag and swaps. A full bag refuses the whole move.
    void Use(PlayerInventory& inventory, int inventoryIndex) override;
    void Use(PlayerEquipment& equipment, int equipmentIndex,
             const engine::Vector3& lookAt) override;

    /// The slot definition's category is set and this item's category starts with it.
    bool CanEquip(const PlayerEquipment& equipment, int inventoryIndex, int equipmentIndex) const;
    /// Lowest slot index that CanEquip accepts, or -1.
    int FindEquipableSlotFor(const PlayerEquipment& equipment, int inventoryIndex) const;

    /// Which held items equipping an item of this name pushes back: the words of the
    /// first conflict rule whose own words occur in the name; empty when none does.
    static const std::vector<std::string>& ConflictingWords(const std::string& itemName);
    /// Moves every held item that conflicts with an item named `newItemName` into
    /// `bag`, all or none: when they don't all fit (or there is no bag) nothing moves,
    /// `fullMessage` floats in red above the player and the answer is false.
    static bool PushBackConflicts(PlayerEquipment& equipment, Inventory* bag,
                                  const std::string& newItemName, const std::string& fullMessage);

private:
    PlayerEquipment* EquipmentOf(PlayerInventory& inventory);
    Inventory* PlayersInventory();
};

/// Ammunition worn in an equipment slot and spent by ranged weapons.
class AmmoItem : public EquipmentItem {};
