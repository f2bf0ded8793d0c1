#pragma once

#include "core/Item.h"
#include "core/UsableItem.h"

/// Feeds the energies when used: health, mana and hunger go up by these amounts.
class PotionItem : public UsableItem {
public:
    int usageHealth = 0;
    int usageMana = 0;
    int usageHunger = 0;

    std::string ToolTip() const override;

    /// Always Usable: potions and food start no cooldown.
    Usability CanUse(PlayerInventory& inventory, int inventoryIndex) override;
    Usability CanUse(PlayerEquipment& equipment, int equipmentIndex,
                     const engine::Vector3& lookAt) override;
    /// Applies the effects to the container's owner and spends one from the slot.
    void Use(PlayerInventory& inventory, int inventoryIndex) override;
    void Use(PlayerEquipment& equipment, int equipmentIndex,
             const engine::Vector3& lookAt) override;

    /// Shows the gains above `player` and moves its health, mana and hunger by the
    /// amounts (negative lowers; the energies clamp).
    void ApplyEffects(engine::GameObject& player) const;

private:
    void Consume(engine::GameObject& owner, ItemSlot& slot) const;
};

class FoodItem : public PotionItem {};
