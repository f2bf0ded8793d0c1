/*
 * Keeps stacked items in a row of slots and answers its questions by walking that row. Remove and
 * Add first check the whole request through Count and CanAdd, so their slot-by-slot changes don't
 * have to be undone. SortSlots lifts the stacks out, orders them by definition type and name
 * through CompareText, and feeds them back through Add. Stack limits come from the item's
 * definition, so adding relies on a registered item, while counting and removing compare names
 * alone.
 */
#include "core/Inventory.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "core/Registry.h"
#include "core/ScriptableItem.h"
#include "engine/base/Debug.h"

#include "engine/scene/Reflect.h"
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
        // DecreaseAmount answers what it really took, and the rest carries over to the next stack:
        // taking 7 from stacks of 5 and 4 empties the first and leaves 2 in the second.
        amount -= slot.DecreaseAmount(amount);
        if (amount == 0) return true;
    }
    return false;
}

bool Inventory::CanAdd(const Item& item, int amount) const {
    for (const auto& slot : slots) {
        if (slot.empty()) {
            // An empty slot offers room for one full stack. With maxStack 10, a stack of 8 and two
            // empty slots have room for 2 + 10 + 10 = 22.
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
            // Only new stacks get the given location; topped-up ones keep theirs. With maxStack
            // 10, adding 15 to a stack of 8 puts 2 there, 10 in the first empty slot and 3 in the
            // next.
            slot = ItemSlot(item, location, n);
            amount -= n;
            if (amount <= 0) return true;
        }
    }
    return false;
}

namespace {

std::string KindName(const ScriptableItem& data) {
    // A type without reflection data still sorts, under its short C++ type name.
    if (const TypeInfo* type = Reflection::TypeOf(data)) return type->name();
    return reflection_detail::ShortTypeName(typeid(data));
}

}  // namespace

int Inventory::CompareText(const std::string& a, const std::string& b) {
    const auto folded = [](unsigned char c) { return std::tolower(c); };
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // std::tolower is undefined for negative char values, hence the unsigned cast.
        const int ca = folded(static_cast<unsigned char>(a[i]));
        const int cb = folded(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // Reached only when the texts are equal apart from case, so case just breaks ties: "apple"
    // comes before "Apple".
    for (size_t i = 0; i < n; ++i) {
        const bool lowerA = std::islower(static_cast<unsigned char>(a[i])) != 0;
        const bool lowerB = std::islower(static_cast<unsigned char>(b[i])) != 0;
        if (lowerA != lowerB) return lowerA ? -1 : 1;
    }
    return 0;
}

bool Inventory::SortSlots(const std::string& what) {
    struct Stack {
        ItemSlot slot;
        std::string kind;
    };
    // The new layout is built on a copy: emptied in place, except for stacks whose
    // item can't be looked up, which keep their slot so nothing of them is lost.
    std::vector<ItemSlot> layout = slots;
    std::vector<Stack> stacks;
    for (ItemSlot& slot : layout) {
        if (slot.empty()) continue;
        try {
            stacks.push_back({slot, KindName(slot.item.data())});
        } catch (const KeyNotFoundError& e) {
            Debug::LogError(e.what());
            continue;
        }
        // The stack was copied before this empties its slot. The catch block skips this line,
        // which is what keeps an unregistered stack in place.
        slot.amount = 0;
    }
    // Stacks of one item compare equal and stay in slot order, so when they join, the earlier
    // stack's location is kept.
    std::stable_sort(stacks.begin(), stacks.end(), [](const Stack& a, const Stack& b) {
        if (const int byKind = CompareText(a.kind, b.kind)) return byKind < 0;
        return CompareText(a.slot.item.name, b.slot.item.name) < 0;
    });

    // Refilled through Add, so partial stacks of one item join up. The list
    // takes the layout only if every stack fits back (an oversized stack from old data
    // may need more than one slot).
    std::vector<ItemSlot> original = std::exchange(slots, std::move(layout));
    try {
        for (const Stack& s : stacks) {
            // Add works on the member list, which is why the emptied layout had to be moved in
            // first. A stack of 25 with maxStack 10 needs three slots here.
            if (!Add(s.slot.item, s.slot.amount, s.slot.location)) {
                Debug::LogWarning(what + " was not sorted: " + std::to_string(s.slot.amount) + " " +
                                  s.slot.item.name + " would not fit back.");
                slots = std::move(original);
                return false;
            }
        }
    } catch (...) {
        // An error raised while refilling would leave a half-filled row, so the old slots go back
        // before it travels on.
        slots = std::move(original);
        throw;
    }
    return true;
}
