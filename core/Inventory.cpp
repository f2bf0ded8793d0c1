#include "core/Inventory.h"

#include <algorithm>

#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(Inventory, Behaviour, slots, gold);

int Inventory::GetItemIndexByName(const std::string& itemName) const {
    return FirstSlotHolding(slots, itemName);
}

int Inventory::GetSlotAmount(const std::string& itemName) const {
    const int i = GetItemIndexByName(itemName);
    return i < 0 ? -1 : slots[static_cast<size_t>(i)].amount;
}

int Inventory::SlotsFree() const {
    return static_cast<int>(
        std::count_if(slots.begin(), slots.end(), [](const ItemSlot& s) { return s.empty(); }));
}

int Inventory::SlotsOccupied() const {
    return static_cast<int>(slots.size()) - SlotsFree();
}

int Inventory::Count(const Item& item) const {
    int total = 0;
    for (const auto& s : slots) {
        if (!s.empty() && s.item == item) total += s.amount;
    }
    return total;
}

bool Inventory::Remove(const Item& item, int amount) {
    // All or nothing: a short inventory keeps what it has.
    if (Count(item) < amount) return false;
    for (auto& slot : slots) {
        if (slot.empty() || !(slot.item == item)) continue;
        amount -= slot.DecreaseAmount(amount);
        if (amount == 0) return true;
    }
    return false;
}

bool Inventory::CanAdd(const Item& item, int amount) const {
    for (const auto& slot : slots) {
        if (slot.empty()) {
            amount -= item.maxStack();
        } else if (slot.item == item) {
            // A stack above maxStack (older data) has no room, not negative room.
            amount -= std::max(0, item.maxStack() - slot.amount);
        }
        if (amount <= 0) return true;
    }
    return false;
}

bool Inventory::Add(const Item& item, int amount, const engine::Vector3& location) {
    if (!CanAdd(item, amount)) return false;
    for (auto& slot : slots) {
        if (!slot.empty() && slot.item == item) {
            amount -= slot.IncreaseAmount(amount);
            if (amount <= 0) return true;
        }
    }
    for (auto& slot : slots) {
        if (slot.empty()) {
            const int n = std::min(amount, item.maxStack());
            slot = ItemSlot(item, location, n);
            amount -= n;
            if (amount <= 0) return true;
        }
    }
    return false;
}
