#pragma once

#include <array>

#include "engine/scene/Behaviour.h"

class Health;
class NpcTrading;
class PlayerInventory;

/// Buying a merchant's wares and selling bag stacks, for the bag's gold at the
/// items' own prices; also the trading window's sell-slot drags.
class PlayerNpcTrading : public engine::Behaviour {
public:
    engine::Ref<Health> health;
    engine::Ref<PlayerInventory> inventory;

    /// Buys `amount` (1 to the item's stack limit) of the merchant's sale item
    /// `index`, when the gold suffices and the bag has room.
    void BuyItem(int index, int amount, const NpcTrading* npc);
    /// Sells `amount` (1 to the stack's amount) from bag slot `index`; `npc` is not
    /// used, every merchant pays the same.
    void SellItem(int index, int amount, const NpcTrading* npc);

    void OnDragAndDrop_InventorySlot_NpcSellSlot(std::array<int, 2> slotIndices);
    void OnDragAndClear_NpcSellSlot(int slotIndex);

protected:
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    bool Alive() const;
};
