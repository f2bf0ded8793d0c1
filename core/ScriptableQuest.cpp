#include "core/ScriptableQuest.h"

#include "core/Extensions.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(ScriptableQuest, DataAsset, toolTip, requiredLevel, predecessor, rewardGold,
               rewardExperience, rewardItem);
ROLVEX_REFLECT(Quest, void, name, field0, completed);

void ScriptableQuest::OnKilled(GameObject*, int, GameObject*) {}
void ScriptableQuest::OnLocation(GameObject*, int, Collider*) {}
void ScriptableQuest::OnCompleted(GameObject*, const Quest&) {}

std::string ScriptableQuest::ToolTip(GameObject* /*player*/, const Quest& /*quest*/) const {
    std::string tip = toolTip;
    ReplaceAll(tip, "{NAME}", name());
    ReplaceAll(tip, "{REWARDGOLD}", std::to_string(rewardGold));
    ReplaceAll(tip, "{REWARDEXPERIENCE}", std::to_string(rewardExperience));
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
