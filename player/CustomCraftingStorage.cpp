/*
 * Grows the furnace's slot list on demand; shrinking would drop stored stacks.
 */
#include "player/CustomCraftingStorage.h"

#include "engine/scene/Reflection.h"

ROLVEX_REFLECT(CustomCraftingStorage, Inventory, size);

void CustomCraftingStorage::EnsureSlots(size_t count) {
    if (slots.size() < count) slots.resize(count);
}
