/*
 * Records that the player reached a place by setting field0 of the quest's entry in PlayerQuests
 * to 1. IsFulfilled and the tooltip later read that flag from the Quest they are given.
 */
#include "core/LocationQuest.h"

#include "core/Extensions.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "world/PlayerQuests.h"

using namespace engine;

ROLVEX_REFLECT(LocationQuest, ScriptableQuest);

void LocationQuest::OnLocation(GameObject* player, int questIndex, Collider* location) {
    if (!player || !location) return;
    auto* log = player->GetComponent<PlayerQuests>();
    if (!log || questIndex < 0 || static_cast<size_t>(questIndex) >= log->quests.size()) return;
    // The place is recognised by object name alone, so renaming either the asset or the trigger
    // object breaks the link.
    if (location->gameObject()->name() != name()) return;
    Quest quest = log->quests[static_cast<size_t>(questIndex)];
    // This is a flag, not a counter, so entering the place again changes nothing.
    quest.field0 = 1;
    log->quests[static_cast<size_t>(questIndex)] = quest;
}

bool LocationQuest::IsFulfilled(GameObject*, const Quest& quest) {
    return quest.field0 == 1;
}

std::string LocationQuest::ToolTip(GameObject* player, const Quest& quest) const {
    std::string tip = ScriptableQuest::ToolTip(player, quest);
    ReplaceAll(tip, "{LOCATIONSTATUS}", quest.field0 != 0 ? "Done" : "Pending");
    return tip;
}
