/*
 * Measures quest progress by what the player's bag holds at the moment of asking, so nothing is
 * stored in the Quest itself. The fulfilment check, the hand-in and the tooltip all find the bag
 * through BagOf and identify the item by its definition's name.
 */
#include "core/GatherQuest.h"

#include <algorithm>
#include <string>

#include "core/Extensions.h"
#include "core/Inventory.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(GatherQuest, ScriptableQuest, gatherItem, gatherAmount);

namespace {

Inventory* BagOf(GameObject* player) {
    // Null covers both a missing player and a player without an Inventory, so callers need one
    // check.
    return player ? player->GetComponent<Inventory>() : nullptr;
}

}  // namespace

bool GatherQuest::IsFulfilled(GameObject* player, const Quest&) {
    Inventory* bag = BagOf(player);
    return gatherItem && bag && bag->Count(Item(*gatherItem)) >= gatherAmount;
}

void GatherQuest::OnCompleted(GameObject* player, const Quest&) {
    if (Inventory* bag = BagOf(player); gatherItem && bag)
        bag->Remove(Item(*gatherItem), gatherAmount);
}

std::string GatherQuest::ToolTip(GameObject* player, const Quest& quest) const {
    std::string tip = ScriptableQuest::ToolTip(player, quest);
    ReplaceAll(tip, "{GATHERAMOUNT}", std::to_string(gatherAmount));
    if (gatherItem) {
        Inventory* bag = BagOf(player);
        const int held = bag ? bag->Count(Item(*gatherItem)) : 0;
        ReplaceAll(tip, "{GATHERITEM}", gatherItem->name());
        // The shown progress stops at the goal: holding 12 when 10 are needed reads as 10.
        ReplaceAll(tip, "{GATHERED}", std::to_string(std::min(held, gatherAmount)));
    }
    return tip;
}
