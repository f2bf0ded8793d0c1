#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/scene/Behaviour.h"

class Combat;
class Health;
class Inventory;
struct Item;

/// Outcome of the player's last ingredient craft, shown by the crafting window.
enum class CraftingState : int32_t { None = 0, InProgress = 1, Success = 2, Failed = 3 };

/// Crafting from bag stacks dragged into the crafting window's ingredient slots: the
/// first general recipe that the chosen stacks match exactly is made, if the roll on
/// the player's trained values allows. Also holds the roll that the anvil shares.
class PlayerCrafting : public engine::Behaviour {
public:
    engine::Ref<Health> health;
    engine::Ref<Inventory> inventory;
    /// One entry per ingredient slot: a bag index, or -1 for an empty slot. A bag
    /// index stands in at most one entry.
    std::vector<int32_t> indices;
    CraftingState craftingState = CraftingState::None;

    PlayerCrafting();

    /// Crafts from the named bag slots (in the window's entry order). A craft that is
    /// refused before the roll leaves the state `None`, so the window can try again.
    void Craft(const std::vector<int32_t>& bagIndices);

    void OnDragAndDrop_InventorySlot_CraftingIngredientSlot(std::array<int, 2> slotIndices);
    void OnDragAndDrop_CraftingIngredientSlot_CraftingIngredientSlot(
        std::array<int, 2> slotIndices);
    void OnDragAndClear_CraftingIngredientSlot(int ingredientIndex);
    void OnDragAndDrop_CraftingIngredientSlot_InventorySlot(std::array<int, 2> slotIndices);

    /// Success chance of a craft from the trained values: 0.21 while their weighted
    /// sum is negative, else sum / 100 + 0.2 (unclamped: 0.8 and more always wins).
    static float CraftingChance(const Combat& combat);
    /// One draw in [0, 1) from the game's shared random source against that chance.
    static bool CraftingRoll(const Combat& combat);
    /// The end of every craft: rolls, adds `amount` of `result` on success ("crafted",
    /// counted in the statistics; "inventory full" instead when it does not fit),
    /// says "failed" otherwise, and trains the four crafting attributes either way.
    /// `combat` may be null: the roll then takes every trained value as 0. Answers
    /// whether the result was added.
    static bool FinishCraft(engine::GameObject* player, Inventory& bag, Combat* combat,
                            const Item& result, int amount);

protected:
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    bool ValidEntry(int index) const;
    bool Alive() const;
};
