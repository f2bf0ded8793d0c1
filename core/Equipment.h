#pragma once

#include <vector>

#include "core/BonusInterfaces.h"
#include "core/Item.h"
#include "engine/scene/Behaviour.h"

class Health;
class Inventory;
class EquipmentItem;

/// Worn and held items; their bonuses add to the wearer's energies and combat.
class Equipment : public engine::Behaviour,
                  public IHealthBonus,
                  public IEnduranceBonus,
                  public IManaBonus,
                  public ICombatBonus {
public:
    engine::Ref<Health> health;
    /// Where unequipped items go.
    engine::Ref<Inventory> inventory;
    std::vector<ItemSlot> slots;

    /// First occupied slot holding the name, or -1.
    int GetItemIndexByName(const std::string& itemName) const;

    // The base values are not used: worn items add flat bonuses.
    int GetHealthBonus(int baseHealth) override;
    int GetHealthRecoveryBonus() override { return 0; }
    int GetDexterityBonus(int baseDexterity) override;
    int GetManaBonus(int baseMana) override;
    int GetManaRecoveryBonus() override { return 0; }
    int GetDamageBonus() override;
    int GetDefenseBonus() override;
    int GetMagicDamageBonus() override;

private:
    template <class F>
    int Sum(F field) const;
};
