#pragma once

#include <string>
#include <vector>

#include "core/Item.h"

// Slots as "Namexamount" each, "-" for an empty one: one line of expectation per row
// of slots in the bag and equipment tests.
inline std::vector<std::string> SlotTexts(const std::vector<ItemSlot>& slots) {
    std::vector<std::string> out;
    for (const auto& s : slots)
        out.push_back(s.empty() ? "-" : s.item.name + "x" + std::to_string(s.amount));
    return out;
}
