/*
 * Resolves items by name and moves amounts between slots. An Item carries no definition data, so
 * prices, limits and tooltips go through data() and fail with it when the name is unknown.
 * IncreaseAmount and DecreaseAmount clamp the request and answer what really changed, which Merge
 * relies on to keep the total constant.
 */
#include "core/Item.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "core/Extensions.h"
#include "core/ScriptableItem.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(Item, void, name);
ROLVEX_REFLECT(ItemSlot, void, item, amount, location);

Item::Item(const ScriptableItem& data) : name(data.name()) {}

ScriptableItem& Item::data() const {
    return ScriptableItem::Get(name);
}
int Item::maxStack() const {
    return data().maxStack;
}
int64_t Item::buyPrice() const {
    return data().buyPrice;
}
int64_t Item::sellPrice() const {
    return data().sellPrice;
}
bool Item::sellable() const {
    return data().sellable;
}
std::string Item::ToolTip() const {
    return data().ToolTip();
}

int ItemSlot::IncreaseAmount(int n) {
    // No negative room: an oversized stack (from old data) is left as it is.
    const int room = std::max(0, item.maxStack() - amount);
    const int added = std::clamp(n, 0, room);
    amount += added;
    return added;
}

int ItemSlot::DecreaseAmount(int n) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires. A
    // negative n removes nothing.
    const int removed = std::clamp(n, 0, std::max(amount, 0));
    amount -= removed;
    return removed;
}

std::string ItemSlot::ToolTip() const {
    // Returning here spares an empty slot the definition lookup, which could raise for its
    // leftover or blank name.
    if (empty()) return {};
    std::string tip = item.ToolTip();
    ReplaceAll(tip, "{AMOUNT}", std::to_string(amount));
    ReplaceAll(tip, "{MARKEDLOCATION}",
               fmt::format("({:.1f}, {:.1f}, {:.1f})", location.x, location.y, location.z));
    return tip;
}

int FirstSlotHolding(const std::vector<ItemSlot>& slots, const std::string& itemName) {
    for (size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i].empty() && slots[i].item.name == itemName) return static_cast<int>(i);
    }
    return -1;
}

namespace SlotPair {

void Swap(ItemSlot& a, ItemSlot& b) {
    std::swap(a, b);
}

bool Split(ItemSlot& from, ItemSlot& to) {
    if (from.amount < 2 || to.amount != 0) return false;
    // Integer division rounds down: a stack of 7 sends 3 and keeps 4.
    const int moved = from.amount / 2;
    to = ItemSlot(from.item, from.location, moved);
    from.amount -= moved;
    return true;
}

bool Merge(ItemSlot& from, ItemSlot& to) {
    if (from.empty() || to.empty() || !(from.item == to.item)) return false;
    // The source loses exactly what the target accepted. With maxStack 10, merging 6 into 8 moves
    // 2, leaving 4 and 10.
    from.DecreaseAmount(to.IncreaseAmount(from.amount));
    return true;
}

}  // namespace SlotPair
