/*
 * Puts the listed items into the chest's first slots, trying at start and on each update until a
 * chest with slots is there.
 */
#include "player/AddItemToInventory.h"

#include <algorithm>

#include "core/ScriptableItem.h"
#include "engine/scene/Reflection.h"
#include "player/Storage.h"

using namespace engine;

ROLVEX_REFLECT(AddItemToInventory, Behaviour, inventoryToAddItem, itemData, generated);

void AddItemToInventory::Start() {
    Fill();
}

void AddItemToInventory::Update() {
    Fill();
}

void AddItemToInventory::Fill() {
    Storage* chest = inventoryToAddItem.get();
    if (generated || itemData.empty() || !chest || chest->slots.empty()) return;
    generated = true;
    // Only the chest's own slots: nothing is written past its end.
    const size_t n = std::min(
        {itemData.size(), static_cast<size_t>(std::max(chest->size, 0)), chest->slots.size()});
    for (size_t i = 0; i < n; ++i) {
        const ScriptableItem* item = itemData[i].get();
        // A null entry still uses up its index: with A, null, B the chest's slot 1 stays untouched
        // and B lands in slot 2.
        if (!item) continue;
        chest->slots[i] = ItemSlot(Item(*item), Vector3::zero, item->maxStack);
    }
}
