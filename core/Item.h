#pragma once

#include <string>
#include <vector>

#include "engine/math/Vector3.h"

class ScriptableItem;

/// An item instance reduced to its definition's name; the definition is looked up
/// in the item registry on every call.
struct Item {
    std::string name;

    Item() = default;
    explicit Item(std::string itemName) : name(std::move(itemName)) {}
    explicit Item(const ScriptableItem& data);

    /// Raises KeyNotFoundError when the name is not registered.
    ScriptableItem& data() const;
    int maxStack() const;
    int64_t buyPrice() const;
    int64_t sellPrice() const;
    bool sellable() const;
    std::string ToolTip() const;

    friend bool operator==(const Item& a, const Item& b) { return a.name == b.name; }
};

/// One place holding a stack of one item. Empty when amount is 0 or less; an
/// emptied slot keeps its item name and location.
struct ItemSlot {
    Item item;
    int amount = 0;
    /// Where the item was picked up or placed.
    engine::Vector3 location;

    ItemSlot() = default;
    ItemSlot(Item i, engine::Vector3 loc, int n) : item(std::move(i)), amount(n), location(loc) {}

    bool empty() const { return amount <= 0; }
    /// Adds up to the room left below maxStack; answers how many were added. A stack
    /// already above maxStack takes nothing and keeps what it has.
    int IncreaseAmount(int n);
    /// Removes up to what the slot holds; answers how many were removed.
    int DecreaseAmount(int n);
    /// Empty for an empty slot; else the item's tooltip with {AMOUNT} and
    /// {MARKEDLOCATION} filled in.
    std::string ToolTip() const;
};

/// Index of the first occupied slot holding an item of that name, or -1.
int FirstSlotHolding(const std::vector<ItemSlot>& slots, const std::string& itemName);

/// The slot pair moves that the bag and the equipment share. Callers check their own
/// gates (a living player, valid and distinct indices) first.
namespace SlotPair {

/// Exchanges the two slots whole: item, amount and location.
void Swap(ItemSlot& a, ItemSlot& b);
/// Moves the smaller half, floor(n / 2), of a stack of n >= 2 into a target whose
/// amount is exactly 0; the target takes the source's item and location. Answers
/// whether anything moved.
bool Split(ItemSlot& from, ItemSlot& to);
/// When both slots are filled with the same item, the target takes from the source
/// as much as its item's maxStack leaves room for. Answers whether the two qualified
/// (a full target qualifies and takes nothing).
bool Merge(ItemSlot& from, ItemSlot& to);

}  // namespace SlotPair
