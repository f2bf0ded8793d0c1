/*
 * Pays for a spell in two passes: the first counts what the bag holds, the second removes it, so a
 * refusal leaves the bag untouched.
 */
#include "core/Reagents.h"

#include <map>

#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"

using namespace engine;

bool Reagents::Take(const std::vector<std::string>& reagents, Ref<PlayerInventory>& bag) {
    if (reagents.empty()) return false;
    if (!bag && PlayerLook::player) bag = PlayerLook::player->GetComponent<PlayerInventory>();
    if (!bag) return false;

    std::map<std::string, int> needed;
    for (const std::string& name : reagents)
        ++needed[name];
    for (const auto& [name, count] : needed) {
        // Units add up across slots: slots of 1 and 2 cover a need of 3.
        int held = 0;
        for (const ItemSlot& slot : bag->slots) {
            if (!slot.empty() && slot.item.name == name) held += slot.amount;
        }
        if (held < count) return false;
    }
    // The index is used unchecked because the counts above showed that enough of each name is
    // held.
    for (const std::string& name : reagents) {
        const int index = FirstSlotHolding(bag->slots, name);
        bag->slots[static_cast<size_t>(index)].DecreaseAmount(1);
    }
    return true;
}
