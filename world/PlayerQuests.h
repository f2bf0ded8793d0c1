#pragma once

#include <string>
#include <vector>

#include "core/ScriptableQuest.h"
#include "engine/scene/Behaviour.h"

class Health;
class Level;
class Experience;
class PlayerInventory;

/// The player's quest log: entries in the order they were accepted; completed ones
/// stay.
class PlayerQuests : public engine::Behaviour {
public:
    engine::Ref<Health> health;
    engine::Ref<Level> level;
    engine::Ref<Experience> experience;
    engine::Ref<PlayerInventory> inventory;
    std::vector<Quest> quests;

    /// Index of the first entry of that name, or −1.
    int GetQuestIndexByName(const std::string& questName) const;
    /// Every open entry, in list order, hears of the kill.
    void OnKilledEnemy(engine::GameObject* enemy);
};
