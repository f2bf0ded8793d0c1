#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/Inventory.h"
#include "core/ScriptableItem.h"
#include "engine/input/KeyCode.h"

class Health;
class Player;

/// The local player's bag: the slot moves, use and drops the bag window, the
/// tooltips and the hotbar ask for, and the drags between bag slots.
class PlayerInventory : public Inventory {
public:
    /// Swap, split, merge, use and the drop at the pointer are refused while this is
    /// at 0 or missing. Unset: the Health on this object, taken at start.
    engine::Ref<Health> health;
    /// The player component on this object, found at start; the usable items read
    /// their category cooldowns from it.
    engine::Ref<Player> pL;
    /// Slots a new character's bag gets.
    int size = 10;
    /// What a new character's bag starts with, in slot order, up to `size`.
    std::vector<ScriptableItemAndAmount> defaultItems;
    /// While one of these is held, a drag between bag slots splits.
    std::vector<engine::KeyCode> ss{engine::KeyCode::LeftShift, engine::KeyCode::RightShift};
    /// Radius multiplier for drops next to the player or a point.
    float dropRadius = 1;
    /// Tries at finding a reachable drop point before dropping at the centre.
    int dropSolverAttempts = 3;
    /// The bag window's split toggle: the next drag between bag slots splits. Any such
    /// drag that doesn't merge clears it, whether or not the split happens.
    bool splitIT = false;

    /// How far from the player the pointer may put a drop; the reach is exclusive.
    static constexpr float kPointerDropReach = 6;

    // Slot pair moves. Each needs a living player, two distinct valid indices, and
    // otherwise does nothing.
    void SwapInventoryInventory(int fromIndex, int toIndex);
    /// Moves the smaller half of a stack of 2 or more into an empty slot.
    void InventorySplit(int fromIndex, int toIndex);
    /// Tops the target stack of the same item up from the source, up to maxStack.
    void InventoryMerge(int fromIndex, int toIndex);

    /// Uses the slot's item when the player lives and the item agrees (Usable).
    /// Potions and food fire the player's "Drink" trigger before they act. Raises
    /// KeyNotFoundError for a slot whose item name is not registered.
    void UseItem(int index);
    /// The after-use hook of the item's definition, for usable items.
    void OnUsedItem(const Item& item);

    // Drops lay a stack into the world as the item's drop template, turned like the
    // player, carrying `location` unchanged. Each answers whether a drop was made: not
    // when there was no place for it or the item has no drop template.
    /// At the pointer's hit on the world, when that lies within reach of the player.
    bool DropItem(const Item& item, int amount, const engine::Vector3& location);
    /// At a reachable point next to the player.
    bool DropItem2(const Item& item, int amount, const engine::Vector3& location);
    /// At a reachable point next to `dropLocation`.
    bool DropItem3(const Item& item, int amount, const engine::Vector3& location,
                   const engine::Vector3& dropLocation);

    // Slot drops: a slot is emptied only when its stack was laid into the world, so a
    // drop that fails keeps the stack. Invalid indices and empty slots do nothing.
    /// Drops at the pointer while the player lives.
    void DropItem(int index);
    /// Drops at the pointer (no health test).
    void DropItemAndClearSlot(int index);
    /// Drops next to the player.
    void DropItemAndClearSlot2(int index);
    /// Empties the slot without dropping anything.
    void DropItemAndClearSlot3(int index);

    /// Orders the filled slots by the kind of their definition, then by item name, and
    /// packs them to the front, joining partial stacks of one item. All or nothing:
    /// when the stacks don't fit back, the bag is left exactly as it was. A slot whose
    /// item is not registered stays where it is (the error is logged).
    void sortInventory();

    void OnDeath() {}
    void OnRespawn() {}

    /// Dragging bag slot {from, to} onto another: merge equal stacks, else split (with
    /// the toggle or a split key), else swap.
    void OnDragAndDrop_InventorySlot_InventorySlot(std::array<int, 2> slotIndices);
    /// Dragging a bag slot out over no window: drops it at the pointer.
    void OnDragAndClear_InventorySlot(int slotIndex);

protected:
    void Start() override;
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    bool Alive() const;
    bool ValidIndex(int index) const;
    /// The common gate of the pair moves.
    bool PairAllowed(int fromIndex, int toIndex) const;
    /// The stack at `index` after its drop was made (or refused).
    void ClearIfDropped(int index, bool dropped);
};
