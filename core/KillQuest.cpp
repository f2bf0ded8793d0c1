/*
 * Counts kills in the quest entry's field0, inside the player's PlayerQuests list. OnKilled
 * advances that counter, while IsFulfilled and the tooltip only read it from the Quest they are
 * given.
 */
#include "core/KillQuest.h"

#include <string>

#include "core/Extensions.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"
#include "world/PlayerQuests.h"

using namespace engine;

ROLVEX_REFLECT(KillQuest, ScriptableQuest, killTarget, killAmount);

void KillQuest::OnKilled(GameObject* player, int questIndex, GameObject* victim) {
    if (!player || !victim || !killTarget) return;
    auto* log = player->GetComponent<PlayerQuests>();
    if (!log || questIndex < 0 || static_cast<size_t>(questIndex) >= log->quests.size()) return;
    Quest quest = log->quests[static_cast<size_t>(questIndex)];
    // The counter stops at the goal, so with killAmount 5 a sixth matching kill changes nothing.
    // Names must match exactly.
    if (quest.field0 < killAmount && victim->name() == killTarget->name()) {
        quest.field0++;
        // The raised counter sits in a local copy until the whole entry is written back.
        log->quests[static_cast<size_t>(questIndex)] = quest;
    }
}

bool KillQuest::IsFulfilled(GameObject*, const Quest& quest) {
    return quest.field0 >= killAmount;
}

std::string KillQuest::ToolTip(GameObject* player, const Quest& quest) const {
    std::string tip = ScriptableQuest::ToolTip(player, quest);
    ReplaceAll(tip, "{KILLTARGET}", killTarget ? killTarget->name() : std::string());
    ReplaceAll(tip, "{KILLAMOUNT}", std::to_string(killAmount));
    ReplaceAll(tip, "{KILLED}", std::to_string(quest.field0));
    return tip;
}
