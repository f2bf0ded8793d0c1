#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Item.h"
#include "engine/scene/Behaviour.h"

/// A fixed row of item slots and an amount of gold. Every operation walks the slots
/// from index 0 up; none adds or removes slots (the owners size the list).
class Inventory : public engine::Behaviour {
public:
    std::vector<ItemSlot> slots;
    int64_t gold = 0;

    /// First occupied slot holding the name, or -1.
    int GetItemIndexByName(const std::string& itemName) const;
    /// The amount of that first slot (one stack, not the total), or -1.
    int GetSlotAmount(const std::string& itemName) const;
    int SlotsFree() const;
    int SlotsOccupied() const;
    /// All stacks of the item added up.
    int Count(const Item& item) const;
    /// Takes `amount` from the stacks in slot order. When the inventory holds fewer,
    /// nothing is taken and the answer is false.
    bool Remove(const Item& item, int amount);
    bool CanAdd(const Item& item, int amount) const;
    /// Tops up existing stacks first, then fills empty slots lowest first; all or
    /// nothing.
    bool Add(const Item& item, int amount, const engine::Vector3& location = {});

    /// Orders the filled slots by the kind of their definition, then by item name, and
    /// packs them to the front, joining partial stacks of one item. All or nothing:
    /// when the stacks don't fit back, the slots are left exactly as they were and
    /// false comes back (`what` names the container in the warning). A slot whose
    /// item is not registered stays where it is (the error is logged).
    bool SortSlots(const std::string& what);

    /// The order the sort uses for names, as text: case-insensitive, then lowercase
    /// before uppercase. Negative, 0 or positive like strcmp.
    static int CompareText(const std::string& a, const std::string& b);
};
