/*
 * Turns chosen bag slots into a crafted item, and keeps the crafting window's ingredient entries.
 * Those entries hold bag indices, with -1 for empty, so a stack stays in the bag while it is laid
 * out. Craft works on the indices passed to it, checks everything before it spends anything, then
 * removes the ingredients and lets FinishCraft roll and deliver. `craftingState` carries the
 * outcome, and a change to the entries resets it.
 */
#include "player/PlayerCrafting.h"

#include <algorithm>

#include "core/Combat.h"
#include "core/Health.h"
#include "core/Inventory.h"
#include "core/ScriptableRecipe.h"
#include "core/chatBox.h"
#include "engine/base/Random.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "player/PlayerInventory.h"
#include "ui/GameStateManager.h"

using namespace engine;

ROLVEX_REFLECT(PlayerCrafting, Behaviour, health, inventory, indices);

// The list has a fixed length of one entry per possible ingredient; handlers overwrite entries and
// never add or erase them.
PlayerCrafting::PlayerCrafting() : indices(static_cast<size_t>(ScriptableRecipe::recipeSize), -1) {}

float PlayerCrafting::CraftingChance(const Combat& c) {
    // Each weighted point adds one percent to a base of 20: crafting 50 with the rest at 0 gives
    // 45, so a chance of 0.65. From a sum of 80 on the chance reaches 1 and the roll cannot fail.
    // A negative sum gets a fixed 0.21.
    const float s = c.baseCrafting1 * 0.9f + c.baseIntelligence1 * 0.5f + c.baseFocus1 * 0.4f +
                    c.baseStength1 * 0.3f + c.baseDexterity1 * 0.3f;
    return s < 0 ? 0.21f : s / 100.0f + 0.2f;
}

namespace {

// Every craft draws from the game's one generator, so a seeded run rolls the same.
bool Draw(float chance) {
    // Dividing by 2 to the 32nd maps a 32-bit number to 0 up to, but not including, 1. With the
    // strict comparison a chance of 1 always succeeds and a chance of 0 never does.
    const double draw = static_cast<double>(Random::Next()) / 4294967296.0;
    return draw < static_cast<double>(chance);
}

}  // namespace

bool PlayerCrafting::CraftingRoll(const Combat& combat) {
    return Draw(CraftingChance(combat));
}

// Returns whether the result reached the bag, so false covers both a failed roll and a full bag;
// only the floating text tells them apart. It does not touch the ingredients: the caller must have
// removed them.
bool PlayerCrafting::FinishCraft(GameObject* player, Inventory& bag, Combat* combat,
                                 const Item& result, int amount) {
    Transform* over = player ? player->transform() : nullptr;
    // Without combat stats the chance is 0.2, the same as for a weighted sum of 0.
    const bool success = combat ? CraftingRoll(*combat) : Draw(0.2f);
    bool added = false;
    if (success) {
        added = bag.Add(result, amount, Vector3::zero);
        if (added) {
            chatBox::fm("crafted", Color::green, over);
            GameStateManager::itemsCraftedS++;
        } else {
            chatBox::fm("inventory full", Color::red, over);
        }
    } else {
        chatBox::fm("failed", Color::red, over);
    }
    // The skills are adjusted after a failed attempt as well as after a successful one.
    if (combat) {
        for (const char* attribute : {"Crafting", "Focus", "Loyalty", "Luck"})
            combat->adjustSkill(attribute);
    }
    return added;
}

bool PlayerCrafting::Alive() const {
    return health && health->current() >= 1;
}

bool PlayerCrafting::ValidEntry(int index) const {
    return index >= 0 && static_cast<size_t>(index) < indices.size();
}

void PlayerCrafting::Craft(const std::vector<int32_t>& bagIndices) {
    // A refusal before the roll hands the window its button back.
    const auto refuse = [this] { craftingState = CraftingState::None; };
    if (!Alive() || !inventory) return refuse();
    // More slots than a recipe can have is refused before any of them is read.
    if (bagIndices.empty() || bagIndices.size() > static_cast<size_t>(ScriptableRecipe::recipeSize))
        return refuse();

    std::vector<ItemSlot> chosen;
    for (size_t i = 0; i < bagIndices.size(); ++i) {
        const int index = bagIndices[i];
        if (index < 0 || static_cast<size_t>(index) >= inventory->slots.size()) return refuse();
        // Searches only the entries before this one. In 3, 5, 3 the last 3 is found again and
        // refused; otherwise one stack would be offered to the recipe twice.
        if (std::find(bagIndices.begin(), bagIndices.begin() + static_cast<long>(i), index) !=
            bagIndices.begin() + static_cast<long>(i))
            return refuse();
        const ItemSlot& slot = inventory->slots[static_cast<size_t>(index)];
        if (slot.empty()) return refuse();
        // Stores a copy of the slot, so the recipe test works on a snapshot of the bag.
        chosen.push_back(slot);
    }

    const ScriptableRecipe* recipe = nullptr;
    // The first recipe in the dictionary's order that accepts the slots wins, even if a later one
    // would too.
    for (const auto& [name, candidate] : ScriptableRecipe::dict()) {
        if (candidate && candidate->CanCraftWith(chosen)) {
            recipe = candidate.get();
            break;
        }
    }
    if (!recipe || !recipe->result) return refuse();

    // Room for the whole result, not one unit: ingredients are never spent on a
    // result that cannot go into the bag.
    const Item result(*recipe->result);
    // Asked while the ingredients are still in the bag, so the space they are about to free does
    // not count.
    if (!inventory->CanAdd(result, recipe->resultAmount)) {
        chatBox::fm("inventory full", Color::red, transform());
        return refuse();
    }

    // The ingredients go before the roll, so a failed craft still costs them. Removal names the
    // item and the recipe's amount, not the chosen slot, and any surplus in the chosen stacks is
    // not asked for.
    for (const auto& ingredient : recipe->ingredients) {
        if (ingredient.amount >= 1 && ingredient.item)
            inventory->Remove(Item(*ingredient.item), ingredient.amount);
    }
    const bool added = FinishCraft(gameObject(), *inventory, gameObject()->GetComponent<Combat>(),
                                   result, recipe->resultAmount);
    craftingState = added ? CraftingState::Success : CraftingState::Failed;
}

void PlayerCrafting::OnDragAndDrop_InventorySlot_CraftingIngredientSlot(
    std::array<int, 2> slotIndices) {
    if (craftingState == CraftingState::InProgress) return;
    // The pair arrives as source, then target: here the bag slot comes first, while the drag back
    // to the bag sends the entry first.
    const auto [bagIndex, entry] = slotIndices;
    if (!ValidEntry(entry)) return;
    // A bag slot may stand in one entry only, which matches the duplicate check in Craft.
    if (std::find(indices.begin(), indices.end(), bagIndex) != indices.end()) return;
    indices[static_cast<size_t>(entry)] = bagIndex;
    craftingState = CraftingState::None;
}

void PlayerCrafting::OnDragAndDrop_CraftingIngredientSlot_CraftingIngredientSlot(
    std::array<int, 2> slotIndices) {
    if (craftingState == CraftingState::InProgress) return;
    const auto [from, to] = slotIndices;
    if (!ValidEntry(from) || !ValidEntry(to)) return;
    // Swapping with an empty entry works as a move, since its -1 changes places too.
    std::swap(indices[static_cast<size_t>(from)], indices[static_cast<size_t>(to)]);
    craftingState = CraftingState::None;
}

void PlayerCrafting::OnDragAndClear_CraftingIngredientSlot(int ingredientIndex) {
    if (craftingState == CraftingState::InProgress) return;
    if (!ValidEntry(ingredientIndex)) return;
    indices[static_cast<size_t>(ingredientIndex)] = -1;
    craftingState = CraftingState::None;
}

void PlayerCrafting::OnDragAndDrop_CraftingIngredientSlot_InventorySlot(
    std::array<int, 2> slotIndices) {
    if (craftingState == CraftingState::InProgress) return;
    const auto [entry, bagIndex] = slotIndices;
    if (!ValidEntry(entry)) return;
    // The entry's stack is swapped with the target slot inside the bag before the entry is
    // cleared, because its index is needed for the swap. With another kind of inventory the entry
    // is just cleared.
    if (auto* bag = dynamic_cast<PlayerInventory*>(inventory.get()))
        bag->SwapInventoryInventory(indices[static_cast<size_t>(entry)], bagIndex);
    indices[static_cast<size_t>(entry)] = -1;
    craftingState = CraftingState::None;
}

void PlayerCrafting::DeclareMessages(MessageTable& t) const {
    t.On("OnDragAndDrop_InventorySlot_CraftingIngredientSlot",
         &PlayerCrafting::OnDragAndDrop_InventorySlot_CraftingIngredientSlot);
    t.On("OnDragAndDrop_CraftingIngredientSlot_CraftingIngredientSlot",
         &PlayerCrafting::OnDragAndDrop_CraftingIngredientSlot_CraftingIngredientSlot);
    t.On("OnDragAndClear_CraftingIngredientSlot",
         &PlayerCrafting::OnDragAndClear_CraftingIngredientSlot);
    t.On("OnDragAndDrop_CraftingIngredientSlot_InventorySlot",
         &PlayerCrafting::OnDragAndDrop_CraftingIngredientSlot_InventorySlot);
}
