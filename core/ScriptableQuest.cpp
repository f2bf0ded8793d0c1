/*
 * Connects a player's quest entries to their shared definitions. A Quest looks its definition up
 * through data() and forwards kills, locations, completion and tooltips, passing its index or
 * itself along so the definition knows which entry is meant. OnLocation also watches the entry for
 * progress and announces it.
 */
#include "core/ScriptableQuest.h"

#include "core/Extensions.h"
#include "core/chatBox.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "player/PlayerLook.h"
#include "world/PlayerQuests.h"

using namespace engine;

ROLVEX_REFLECT(ScriptableQuest, DataAsset, toolTip, requiredLevel, predecessor, rewardGold,
               rewardExperience, rewardItem);
ROLVEX_REFLECT(Quest, void, name, field0, completed);

// Empty defaults: a quest kind overrides just the events it reacts to.
void ScriptableQuest::OnKilled(GameObject*, int, GameObject*) {}
void ScriptableQuest::OnLocation(GameObject*, int, Collider*) {}
void ScriptableQuest::OnCompleted(GameObject*, const Quest&) {}

std::string ScriptableQuest::ToolTip(GameObject* /*player*/, const Quest& /*quest*/) const {
    std::string tip = toolTip;
    ReplaceAll(tip, "{NAME}", name());
    ReplaceAll(tip, "{REWARDGOLD}", std::to_string(rewardGold));
    ReplaceAll(tip, "{REWARDEXPERIENCE}", std::to_string(rewardExperience));
    // Without a reward item the placeholder is replaced by nothing rather than left in the text.
    ReplaceAll(tip, "{REWARDITEM}", rewardItem ? rewardItem->name() : std::string());
    return tip;
}

const DefinitionDictionary<ScriptableQuest>& ScriptableQuest::dict() {
    return CachedRegistry<ScriptableQuest>(
        "ScriptableQuest",
        "If you are using subfolders like 'Warrior/BeginnerQuest' and 'Archer/BeginnerQuest', "
        "then rename them to 'Warrior/(Warrior)BeginnerQuest' and "
        "'Archer/(Archer)BeginnerQuest' instead.",
        [](const auto&) { return true; });
}

ScriptableQuest& ScriptableQuest::Get(const std::string& name) {
    return GetDefinition(dict(), "ScriptableQuest", name);
}

std::string Quest::predecessor() const {
    const ScriptableQuest& d = data();
    return d.predecessor ? d.predecessor->name() : std::string();
}

void Quest::OnKilled(GameObject* player, int questIndex, GameObject* victim) const {
    data().OnKilled(player, questIndex, victim);
}

void Quest::OnLocation(GameObject* player, int questIndex, Collider* location) const {
    ScriptableQuest& d = data();
    auto* log = player ? player->GetComponent<PlayerQuests>() : nullptr;
    // Looked up afresh on each call, because the definition's handler may change the list and
    // leave an earlier pointer dangling; null when there is no log or the index is out of range.
    const auto entry = [&]() -> const Quest* {
        if (!log || questIndex < 0 || static_cast<size_t>(questIndex) >= log->quests.size())
            return nullptr;
        return &log->quests[static_cast<size_t>(questIndex)];
    };
    const int before = entry() ? entry()->field0 : 0;
    d.OnLocation(player, questIndex, location);
    // Progress shows as a changed field0: 0 before and 1 after brings the message, 1 and 1 stays
    // silent, and so does an index that no longer exists.
    if (entry() && entry()->field0 != before && PlayerLook::player)
        chatBox::fm("Found Location!", Color::blue, PlayerLook::player->transform());
}

bool Quest::IsFulfilled(GameObject* player) const {
    return data().IsFulfilled(player, *this);
}

void Quest::OnCompleted(GameObject* player) const {
    data().OnCompleted(player, *this);
}

std::string Quest::ToolTip(GameObject* player) const {
    std::string tip = data().ToolTip(player, *this);
    // Runs after the definition has built its text, so {STATUS} may stand anywhere in it; an
    // unfulfilled quest gets an empty string there.
    ReplaceAll(tip, "{STATUS}", IsFulfilled(player) ? "<i>Complete!</i>" : "");
    return tip;
}
