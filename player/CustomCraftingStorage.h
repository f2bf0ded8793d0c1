#pragma once

#include <cstdint>

#include "core/Inventory.h"

/// A furnace's slots, addressed by index through the furnace's ingredient, fuel and
/// result ranges; the save keeps them under the furnace's key.
class CustomCraftingStorage : public Inventory {
public:
    /// Slots a fill step adds; the list is never shorter than the furnace's ranges.
    int32_t size = 5;

    /// Grows the slot list to `count` empty-ended slots; never shrinks it.
    void EnsureSlots(size_t count);
};
